/*
 * Implements the program's main window and its multi-document variant, which turn command ids into
 * calls. A command is offered first to the active view, then its document, the frame's own map,
 * the registered targets and the document manager. Menus are built from tables; each action
 * carries its id as a property. Just before a popup shows, an update pass enables or checks each
 * action and rebuilds the recent-file entries. The MDI frame tracks the active child, switches to
 * the menu bar of that child's template, and tells every document whether it is the active one.
 * Each child window ties its closing to its document's lifetime.
 */
#include "platform/ui/Frame.h"

#include "platform/settings/RecentFileList.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {
// Each menu action stores its command id under this property. Recent-file entries also carry
// kRecentProperty, which holds their index in the list.
const char* const kIdProperty = "commandId";
const char* const kRecentProperty = "recentEntry";

// Actions without the property, such as separators and submenu actions, give 0, which callers
// treat as "no command".
int ActionId(const QAction* a)
{
    const QVariant v = a->property(kIdProperty);
    return v.isValid() ? v.toInt() : 0;
}
} // namespace

// ---- frame window

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    // Exit goes through close(), so closeEvent still asks to save modified documents.
    MapCommand(ID_APP_EXIT, [this] { close(); });
}

CFrameWnd::~CFrameWnd() = default;

// A null view only clears the pointer; whatever central widget is set stays.
void CFrameWnd::SetView(CView* pView)
{
    m_pView = pView;
    if (!pView)
        return;
    pView->SetHost(this);
    if (centralWidget() != pView)
        setCentralWidget(pView);
}

// The first target that handles the id wins. With pUpdate set this is only an update query; with
// null the command runs.
bool CFrameWnd::RouteCommand(int nID, CCmdUI* pUpdate)
{
    if (CView* view = GetActiveView()) {
        if (view->OnCmdMsg(nID, pUpdate))
            return true;
        if (CDocument* doc = view->GetDocument(); doc && doc->OnCmdMsg(nID, pUpdate))
            return true;
    }
    if (CCmdTarget::OnCmdMsg(nID, pUpdate))
        return true;
    for (CCmdTarget* t : m_targets)
        if (t->OnCmdMsg(nID, pUpdate))
            return true;
    return m_pDocManager && m_pDocManager->OnCmdMsg(nID, pUpdate);
}

// The id is stored in the CCmdUI before routing so that update handlers can tell which command
// they are answering.
bool CFrameWnd::UpdateCommand(int nID, CCmdUI& ui)
{
    ui.m_nID = nID;
    return RouteCommand(nID, &ui);
}

// The command is dropped when no target answers its update query or a handler disables it; only
// then is it routed again for real.
bool CFrameWnd::OnCommand(int nID)
{
    CCmdUI ui;
    if (!UpdateCommand(nID, ui) || !ui.m_bEnabled)
        return false;
    return RouteCommand(nID, nullptr);
}

// Recursive: an item with sub-items becomes a submenu and an id of 0 becomes a separator. Every
// menu is parented to the frame, so it survives a bar being cleared.
QMenu* CFrameWnd::BuildPopup(const MenuItem& item)
{
    auto* menu = new QMenu(item.text, this);
    for (const MenuItem& sub : item.items) {
        if (!sub.items.empty()) {
            menu->addMenu(BuildPopup(sub));
        } else if (sub.id == 0) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(sub.text);
            a->setProperty(kIdProperty, sub.id);
            const int id = sub.id;
            connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    // A submenu gets its own handler here and is also refreshed by its parent's pass, so opening a
    // parent refreshes its whole subtree.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshPopup(menu); });
    return menu;
}

// The bar is only stored. The returned index is what SetMenuBarIndex takes to show it.
int CFrameWnd::AddMenuBar(const MenuTable& table)
{
    MenuBar bar;
    for (const MenuItem& item : table)
        bar.menus.push_back(BuildPopup(item));
    m_menuBars.push_back(std::move(bar));
    return int(m_menuBars.size()) - 1;
}

// An index out of range or already current changes nothing.
void CFrameWnd::SetMenuBarIndex(int index)
{
    if (index < 0 || index >= int(m_menuBars.size()) || index == m_nCurrentBar)
        return;
    // The menus belong to the frame, not to the bar: clearing the bar keeps
    // them, with their check marks.
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* m : m_menuBars[index].menus)
        bar->addMenu(m);
    m_nCurrentBar = index;
}

// Searches depth-first through the current bar only and returns the first match. Recent entries
// are skipped because their ids start at ID_FILE_MRU_FILE1, the placeholder's id.
QAction* CFrameWnd::GetMenuItem(int nID) const
{
    if (m_nCurrentBar < 0)
        return nullptr;
    std::vector<QMenu*> pending = m_menuBars[m_nCurrentBar].menus;
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu())
                pending.push_back(a->menu());
            else if (ActionId(a) == nID && !a->property(kRecentProperty).isValid())
                return a;
        }
    }
    return nullptr;
}

// An action becomes checkable the first time it is checked; ids not on the current bar are
// ignored.
void CFrameWnd::CheckMenuItem(int nID, bool bChecked)
{
    if (QAction* a = GetMenuItem(nID)) {
        a->setCheckable(true);
        a->setChecked(bChecked);
    }
}

bool CFrameWnd::IsMenuItemChecked(int nID) const
{
    const QAction* a = GetMenuItem(nID);
    return a && a->isChecked();
}

// An action is enabled only if some target handled its update and left it enabled. Its check state
// changes only when a handler set m_checked. The placeholder is the non-recent action with
// ID_FILE_MRU_FILE1.
void CFrameWnd::RefreshPopup(QMenu* menu)
{
    QAction* placeholder = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            RefreshPopup(a->menu());
            continue;
        }
        const int id = ActionId(a);
        if (id == 0 || a->property(kRecentProperty).isValid())
            continue;
        if (id == ID_FILE_MRU_FILE1) {
            placeholder = a;
            continue;
        }
        CCmdUI ui;
        const bool handled = UpdateCommand(id, ui);
        a->setEnabled(handled && ui.m_bEnabled);
        if (ui.m_checked) {
            a->setCheckable(true);
            a->setChecked(*ui.m_checked);
        }
    }
    if (placeholder)
        RefreshRecentFiles(menu, placeholder);
}

// The placeholder stands greyed while the list is empty; otherwise the
// entries, numbered from 1, take its place.
void CFrameWnd::RefreshRecentFiles(QMenu* menu, QAction* placeholder)
{
    // Entries from the previous opening are removed and deleted before the list is rebuilt.
    for (QAction* a : menu->actions())
        if (a->property(kRecentProperty).isValid()) {
            menu->removeAction(a);
            delete a;
        }
    CRecentFileList* list = m_pDocManager ? m_pDocManager->GetRecentFileList() : nullptr;
    // The count is capped at the number of ids reserved from ID_FILE_MRU_FILE1 to
    // ID_FILE_MRU_LAST.
    const int count = list ? std::min(list->GetCount(), ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1) : 0;
    placeholder->setVisible(count == 0);
    placeholder->setEnabled(false);
    for (int i = 0; i < count; ++i) {
        // The mnemonic goes on the last digit. Index 0 gives "&1", index 9 gives "1&0" and index
        // 11 gives "1&2".
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("%1&%2").arg((i + 1) / 10).arg((i + 1) % 10);
        QString path = QDir::toNativeSeparators((*list)[i]);
        // Doubling each ampersand makes a path's "&" show literally instead of marking a mnemonic.
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(number + QLatin1Char(' ') + path, menu);
        const int id = ID_FILE_MRU_FILE1 + i;
        a->setProperty(kIdProperty, id);
        // The stored index is what marks the action as a recent entry, for removal and for
        // skipping in searches.
        a->setProperty(kRecentProperty, i);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // Inserting before the placeholder keeps the entries in order at its place in the menu.
        menu->insertAction(placeholder, a);
    }
}

// With no bar shown yet there is nothing to refresh.
void CFrameWnd::RefreshMenus()
{
    if (m_nCurrentBar < 0)
        return;
    for (QMenu* m : m_menuBars[m_nCurrentBar].menus)
        RefreshPopup(m);
}

// Replaces the previous table's shortcuts. The window context makes them fire only while this
// frame's window is active.
void CFrameWnd::LoadAccelTable(const AcceleratorTable& table)
{
    for (QShortcut* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    m_accelerators = table;
    for (const Accelerator& acc : table) {
        auto* s = new QShortcut(acc.keys, this);
        s->setContext(Qt::WindowShortcut);
        const int id = acc.id;
        connect(s, &QShortcut::activated, this, [this, id] { OnCommand(id); });
        m_shortcuts.push_back(s);
    }
}

void CFrameWnd::DestroyHost()
{
    // The main frame outlives its documents: only the view goes.
    if (m_pView)
        m_pView->DetachFromDocument();
}

// If saving is refused or cancelled, the window stays open. Otherwise every document is closed
// before the frame accepts the close. Without a document manager, the frame simply closes.
void CFrameWnd::closeEvent(QCloseEvent* event)
{
    if (m_pDocManager) {
        if (!m_pDocManager->SaveAllModified()) {
            event->ignore();
            return;
        }
        m_pDocManager->CloseAllDocuments();
    }
    event->accept();
}

// ---- MDI child

CMDIChildWnd::CMDIChildWnd(CMDIFrameWnd* pFrame, CDocTemplate* pTemplate)
    : m_pFrame(pFrame), m_pTemplate(pTemplate)
{
    // The child joins the area hidden. OnWindowNew shows it only after SetReady.
    m_pFrame->GetMDIClient()->addSubWindow(this);
    hide();
    // A window being made is not active yet: its document learns so before
    // anything of it shows.
    m_pFrame->OnChildChanged();
}

// The view is detached from its document even when the window goes without DestroyHost.
CMDIChildWnd::~CMDIChildWnd()
{
    if (m_pView)
        m_pView->DetachFromDocument();
}

// Unlike the main frame's SetView, this one needs a non-null view.
void CMDIChildWnd::SetView(CView* pView)
{
    m_pView = pView;
    pView->SetHost(this);
    setWidget(pView);
    UpdateHostTitle();
}

// With several views, the window is numbered by the view's position plus one. The second view of
// "Plan" is titled "Plan:2".
void CMDIChildWnd::UpdateHostTitle()
{
    CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc)
        return;
    const std::vector<CView*>& views = doc->GetViews();
    QString title = doc->GetTitle();
    if (views.size() > 1) {
        const auto it = std::find(views.begin(), views.end(), m_pView.data());
        title += QStringLiteral(":%1").arg(it - views.begin() + 1);
    }
    setWindowTitle(title);
}

// The flag makes a second call do nothing. Clearing m_bReady hides the window from GetChildren and
// MDIGetActive before the deferred deletion. The final call recomputes the menu bar and the active
// document without it.
void CMDIChildWnd::DestroyHost()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_bReady = false;
    if (m_pView)
        m_pView->DetachFromDocument();
    m_pFrame->GetMDIClient()->removeSubWindow(this);
    hide();
    deleteLater();
    m_pFrame->OnChildChanged();
}

// Only the document's last window saves and closes the document. Refusing the save keeps the
// window open; any other window just goes.
void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (doc && doc->GetViews().size() == 1) {
        // The document's last window: the document goes with it.
        if (!doc->SaveModified()) {
            event->ignore();
            return;
        }
        doc->OnCloseDocument();
    } else {
        DestroyHost();
    }
    event->accept();
}

// ---- MDI frame

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : CFrameWnd(parent), m_pArea(new QMdiArea(this))
{
    setCentralWidget(m_pArea);
    m_pArea->setBackground(QBrush(QColor(128, 128, 128)));
    // Only CMDIChildWnd subwindows become active; a null activation leaves the remembered child as
    // it is.
    connect(m_pArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(w)) {
            m_pActive = child;
            OnChildChanged();
        }
    });
    MapCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(); });
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The area outlives this part of the frame while the window goes: its
    // activations must not reach the frame any more.
    disconnect(m_pArea, nullptr, this, nullptr);
}

// This bar is shown whenever no child is active or the child's template has no menu.
void CMDIFrameWnd::SetDefaultMenuBar(int index)
{
    m_nDefaultBar = index;
    OnChildChanged();
}

// Only children marked ready count, in the area's creation order.
std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildren() const
{
    std::vector<CMDIChildWnd*> children;
    for (QMdiSubWindow* w : m_pArea->subWindowList())
        if (auto* child = dynamic_cast<CMDIChildWnd*>(w); child && child->IsReady())
            children.push_back(child);
    return children;
}

// When the remembered child is not ready, the last ready child stands in; with none, the result is
// null.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    if (m_pActive && m_pActive->IsReady())
        return m_pActive;
    const std::vector<CMDIChildWnd*> children = GetChildren();
    return children.empty() ? nullptr : children.back();
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* pChild)
{
    m_pActive = pChild;
    m_pArea->setActiveSubWindow(pChild);
    OnChildChanged();
}

CView* CMDIFrameWnd::GetActiveView() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetView() : nullptr;
}

// A template's menu bar is built the first time one of its children is active, then reused from
// m_templateBars. Every document is told its state, and only the active view's document gets true.
void CMDIFrameWnd::OnChildChanged()
{
    CMDIChildWnd* child = MDIGetActive();
    int bar = m_nDefaultBar;
    if (child && child->GetDocTemplate() && !child->GetDocTemplate()->m_menu.empty()) {
        const CDocTemplate* t = child->GetDocTemplate();
        auto it = m_templateBars.find(t);
        if (it == m_templateBars.end())
            it = m_templateBars.emplace(t, AddMenuBar(t->m_menu)).first;
        bar = it->second;
    }
    SetMenuBarIndex(bar);

    // Only the active window's document is active.
    CView* view = child ? child->GetView() : nullptr;
    const CDocument* active = view ? view->GetDocument() : nullptr;
    if (CDocManager* manager = GetDocManager())
        for (CDocument* doc : manager->GetDocuments())
            doc->OnActivateDocument(doc == active);
}

// Goes through the active child's view, its document and the child itself, then the frame's own
// map. The base routing that follows adds the registered targets and the document manager.
bool CMDIFrameWnd::RouteCommand(int nID, CCmdUI* pUpdate)
{
    if (CMDIChildWnd* child = MDIGetActive()) {
        if (CView* view = child->GetView()) {
            if (view->OnCmdMsg(nID, pUpdate))
                return true;
            if (CDocument* doc = view->GetDocument(); doc && doc->OnCmdMsg(nID, pUpdate))
                return true;
        }
        if (child->OnCmdMsg(nID, pUpdate))
            return true;
    }
    // For window commands, this overrides whatever enabled state the handler set.
    if (CCmdTarget::OnCmdMsg(nID, pUpdate)) {
        // Window commands need a document window.
        if (pUpdate && (nID == ID_WINDOW_NEW || nID == ID_WINDOW_TILE_HORZ))
            pUpdate->Enable(MDIGetActive() != nullptr);
        return true;
    }
    return CFrameWnd::RouteCommand(nID, pUpdate);
}

// Works only when the active document's template is a CMultiDocTemplate; otherwise it returns
// null. The new view's host is treated as a CMDIChildWnd.
CMDIChildWnd* CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* active = MDIGetActive();
    CView* activeView = active ? active->GetView() : nullptr;
    CDocument* doc = activeView ? activeView->GetDocument() : nullptr;
    auto* tmpl = doc ? dynamic_cast<CMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
    if (!tmpl)
        return nullptr;
    CView* view = tmpl->CreateNewWindow(doc);
    if (!view)
        return nullptr;
    view->OnInitialUpdate();
    auto* child = static_cast<CMDIChildWnd*>(view->GetHost());
    child->SetReady();
    child->show();
    // Every view's title is redone because the count changed. "Plan" becomes "Plan:1" and the new
    // window becomes "Plan:2".
    for (CView* v : doc->GetViews())
        if (v->GetHost())
            v->GetHost()->UpdateHostTitle();
    MDIActivate(child);
    return child;
}

// Minimized children are left out. The rest are stacked full width, in creation order.
void CMDIFrameWnd::MDITile()
{
    std::vector<CMDIChildWnd*> shown;
    for (CMDIChildWnd* c : GetChildren())
        if (!c->isMinimized())
            shown.push_back(c);
    if (shown.empty())
        return;
    const QRect area = MDITileArea();
    const int n = int(shown.size());
    int top = area.top();
    for (int i = 0; i < n; ++i) {
        // Bottoms come from integer division, so the rows fill the area exactly. A height of 100
        // with 3 windows gives bottoms 33, 66 and 100, so heights 33, 33 and 34.
        const int bottom = area.top() + area.height() * (i + 1) / n;
        CMDIChildWnd* c = shown[i];
        c->showNormal();
        // The minimum of 1 keeps each window a real size when the area is very small.
        c->setGeometry(area.left(), top, std::max(1, area.width()), std::max(1, bottom - top));
        top = bottom;
    }
}

// The viewport's own rectangle, with its origin at 0,0.
QRect CMDIFrameWnd::MDITileArea() const
{
    return m_pArea->viewport()->rect();
}
