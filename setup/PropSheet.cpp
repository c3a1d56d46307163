/*
 * Runs setup's dialog procedures on Qt widgets. A CDlgWindow is filled by BuildDialogTemplate and
 * records its controls by id, and button clicks reach its procedure as WM_COMMAND through Send.
 * The free helpers look controls up by id or forward to the page's sheet. CPropertySheet keeps the
 * pages, creates each page's window the first time it is shown, and drives Back, Next, Finish and
 * Cancel through WM_NOTIFY answers left with SetMsgResult. m_ending stops any further step once
 * done() has been called. DialogBox wraps a single CDlgWindow in a modal QDialog, which EndDialog
 * reaches through m_modal.
 */
#include "setup/PropSheet.h"

#include "resources/desktop/Icons.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

enum : int { kIdCancel = 2 };

} // namespace

// ---- Dialog windows -----------------------------------------------------------

CDlgWindow::CDlgWindow(int templateId, DLGPROC proc, CPropertySheet* sheet, QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_proc(proc), m_sheet(sheet)
{
    setObjectName(QStringLiteral("dialog%1").arg(templateId));
    // The outer row holds the column, and AddIcon later puts the icon to its left. m_column must
    // exist before BuildDialogTemplate runs, because every Add method appends to it. The final
    // stretch keeps the controls at the top.
    auto* row = new QHBoxLayout(this);
    m_column = new QVBoxLayout;
    row->addLayout(m_column, 1);
    BuildDialogTemplate(templateId, *this);
    m_column->addStretch(1);
}

QWidget* CDlgWindow::Item(int id) const
{
    const auto found = m_items.find(id);
    // Gives nullptr for an id that was never added, and also for a widget that was destroyed,
    // since QPointer becomes null then.
    return found == m_items.end() ? nullptr : found->second.data();
}

intptr_t CDlgWindow::Send(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // The answer is reset before each call, so a procedure that never calls SetMsgResult answers 0
    // to WM_NOTIFY. For WM_NOTIFY the answer is that value and not the procedure's return: a
    // procedure that returns 1 after SetMsgResult(-1) gives -1.
    m_msgResult = 0;
    const intptr_t handled = m_proc ? m_proc(this, message, wParam, lParam) : 0;
    return message == WM_NOTIFY ? m_msgResult : handled;
}

// The icon id is ignored: the installer's icon always goes in, at 48 px, as the first item of the
// outer row.
void CDlgWindow::AddIcon(int)
{
    auto* icon = new QLabel(this);
    icon->setPixmap(SetupIconPixmap(48));
    icon->setAlignment(Qt::AlignTop);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, icon, 0, Qt::AlignTop);
}

QLabel* CDlgWindow::AddText(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    m_column->addWidget(label);
    return label;
}

void CDlgWindow::AddControl(int id, QWidget* control)
{
    control->setParent(this);
    control->setObjectName(QString::number(id));
    // A second control with the same id replaces the map entry, but the first one stays in the
    // layout.
    m_items[id] = control;
    m_column->addWidget(control);
    // Check boxes and radio buttons are QAbstractButtons too, so each click sends WM_COMMAND with
    // the id as wParam and 0 as lParam.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { Send(WM_COMMAND, uintptr_t(id), 0); });
}

void CDlgWindow::AddButtonRow(std::initializer_list<std::pair<int, QWidget*>> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [id, button] : buttons) {
        // AddControl registers the button and places it in the column. It is then moved into the
        // row, and the leading stretch pushes the buttons to the right.
        AddControl(id, button);
        m_column->removeWidget(button);
        row->addWidget(button);
    }
    m_column->addLayout(row);
}

void CDlgWindow::AddSpacing(int pixels)
{
    m_column->addSpacing(pixels);
}

QWidget* GetDlgItem(HWND hDlg, int id)
{
    // A null window gives nullptr, so every helper built on this one does nothing or returns
    // empty.
    return hDlg ? hDlg->Item(id) : nullptr;
}

void SetDlgItemText(HWND hDlg, int id, const QString& text)
{
    QWidget* item = GetDlgItem(hDlg, id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(item))
        multi->setPlainText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(text);
}

QString GetDlgItemText(HWND hDlg, int id)
{
    QWidget* item = GetDlgItem(hDlg, id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        return edit->text();
    if (auto* multi = qobject_cast<QPlainTextEdit*>(item))
        return multi->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return button->text();
    // Unknown ids and widgets of other kinds give an empty string.
    return QString();
}

void CheckDlgButton(HWND hDlg, int id, unsigned check)
{
    // Any non-zero check value checks the button.
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(hDlg, id)))
        button->setChecked(check != 0);
}

unsigned IsDlgButtonChecked(HWND hDlg, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(hDlg, id));
    return button && button->isChecked() ? 1 : 0;
}

void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId)
{
    // The range works in either order. Exclusivity is turned off around setChecked because a
    // checked auto-exclusive radio cannot be unchecked. Ids in the range that are not radio
    // buttons are skipped.
    const int low = std::min(firstId, lastId), high = std::max(firstId, lastId);
    for (int id = low; id <= high; ++id)
        if (auto* button = qobject_cast<QRadioButton*>(GetDlgItem(hDlg, id))) {
            button->setAutoExclusive(false);
            button->setChecked(id == checkId);
            button->setAutoExclusive(true);
        }
}

void EndDialog(HWND hDlg, intptr_t result)
{
    // Only windows made by DialogBox have m_modal set, so EndDialog on a wizard page does nothing.
    if (hDlg && hDlg->m_modal)
        hDlg->m_modal->done(int(result));
}

void SetMsgResult(HWND hDlg, intptr_t result)
{
    if (hDlg)
        hDlg->m_msgResult = result;
}

void PropSheet_SetWizButtons(HWND hPage, unsigned flags)
{
    // These forward to the page's sheet. Windows made by DialogBox have no sheet, so the calls do
    // nothing and IdToIndex gives -1.
    if (hPage && hPage->Sheet())
        hPage->Sheet()->SetWizButtons(flags);
}

void PropSheet_RemovePage(HWND hPage, int index)
{
    if (hPage && hPage->Sheet())
        hPage->Sheet()->RemovePage(index);
}

int PropSheet_IdToIndex(HWND hPage, int templateId)
{
    return hPage && hPage->Sheet() ? hPage->Sheet()->IdToIndex(templateId) : -1;
}

void PropSheet_PressButton(HWND hPage, int button)
{
    if (hPage && hPage->Sheet())
        hPage->Sheet()->PressButton(button);
}

// ---- Modal dialog box ---------------------------------------------------------------

int DialogBox(const HINSTANCE&, int templateId, QWidget* owner, DLGPROC proc)
{
    // The owner's top-level window becomes the parent, so the box stands over it.
    QDialog box(owner ? owner->window() : nullptr);
    auto* layout = new QVBoxLayout(&box);
    auto* window = new CDlgWindow(templateId, proc, nullptr, &box);
    window->m_modal = &box;
    layout->addWidget(window);
    // The caption is read here because the template built in the constructor has already set it.
    box.setWindowTitle(window->m_caption);
    box.setObjectName(QStringLiteral("dialogbox%1").arg(templateId));
    box.setModal(true);
    // The dialog's own initialisation may end it at once.
    bool endedEarly = false;
    int early = 0;
    // This is connected before WM_INITDIALOG. If the procedure calls EndDialog during
    // initialisation, done() emits finished while the box is not yet running. The result is caught
    // here, and exec is never entered; for example, EndDialog(h, 2) during init returns 2 without
    // showing anything.
    QObject::connect(&box, &QDialog::finished, &box, [&](int r) {
        endedEarly = true;
        early = r;
    });
    window->Send(WM_INITDIALOG, 0, 0);
    if (endedEarly)
        return early;
    box.resize(560, 420);
    // Returns the value the procedure passed to EndDialog.
    return box.exec();
}

// ---- Property sheet in wizard mode ----------------------------------------------------

CPropertySheet::CPropertySheet(const PROPSHEETHEADER& header) : QDialog(header.hwndParent)
{
    setWindowTitle(header.pszCaption);
    setObjectName(QStringLiteral("wizard"));
    // Each page's description is copied into the sheet, and its window stays null until Show
    // creates it.
    for (unsigned i = 0; i < header.nPages; ++i)
        m_pages.push_back({header.ppsp[i], nullptr});

    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Off, so a focused button never becomes the default: keyPressEvent decides what Enter
        // does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_back = button("back", QString::fromUtf8("< &Précédent"));
    m_next = button("next", QStringLiteral("&Suivant >"));
    m_finish = button("finish", QStringLiteral("Terminer"));
    buttons->addSpacing(8);
    m_cancel = button("cancel", QStringLiteral("Annuler"));
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { PressButton(PSBTN_BACK); });
    connect(m_next, &QPushButton::clicked, this, [this] { PressButton(PSBTN_NEXT); });
    connect(m_finish, &QPushButton::clicked, this, [this] { PressButton(PSBTN_FINISH); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PressButton(PSBTN_CANCEL); });
    // Starts with Back and Next disabled and Finish hidden, until a page's PSN_SETACTIVE handler
    // sets the buttons.
    SetWizButtons(0);
    resize(600, 440);
    if (!m_pages.empty())
        Show(int(std::min<size_t>(header.nStartPage, m_pages.size() - 1)));
}

void CPropertySheet::SetWizButtons(unsigned flags)
{
    // Finish takes Next's place rather than standing beside it. With PSWIZB_BACK | PSWIZB_FINISH
    // (0x5), Back is enabled, Next is hidden and disabled, and Finish is shown as the default.
    m_back->setEnabled(flags & PSWIZB_BACK);
    m_next->setEnabled(flags & PSWIZB_NEXT);
    m_next->setVisible(!(flags & PSWIZB_FINISH));
    m_finish->setVisible(flags & PSWIZB_FINISH);
    QPushButton* def = (flags & PSWIZB_FINISH) ? m_finish : m_next;
    m_next->setDefault(def == m_next);
    m_finish->setDefault(def == m_finish);
}

int CPropertySheet::CurrentTemplate() const
{
    // 0 while no page has been shown, since m_current is still -1.
    return m_current >= 0 ? m_pages[size_t(m_current)].psp.pszTemplate : 0;
}

HWND CPropertySheet::CurrentPage() const
{
    return m_current >= 0 ? m_pages[size_t(m_current)].window : nullptr;
}

void CPropertySheet::Show(int index)
{
    // Callers keep index in range: the constructor clamps it and Move checks it.
    Page& page = m_pages[size_t(index)];
    // A page's window is made the first time it is shown.
    const bool made = !page.window;
    if (made) {
        page.window = new CDlgWindow(page.psp.pszTemplate, page.psp.pfnDlgProc, this, m_stack);
        m_stack->addWidget(page.window);
    }
    m_current = index;
    m_stack->setCurrentWidget(page.window);
    m_heading->setText(page.window->m_caption);
    // WM_INITDIALOG is sent only on the first show, after the page has become current, so its
    // procedure already sees itself as the page shown.
    if (made)
        page.window->Send(WM_INITDIALOG, 0, page.psp.lParam);
    // If initialisation ended the sheet, for example by pressing Cancel, no PSN_SETACTIVE follows.
    if (m_ending)
        return;
    page.window->Send(WM_NOTIFY, 0, PSN_SETACTIVE);
}

void CPropertySheet::RemovePage(int index)
{
    // The page shown is never removed, so m_current always names a live page.
    if (index < 0 || index >= int(m_pages.size()) || index == m_current)
        return;
    if (CDlgWindow* window = m_pages[size_t(index)].window) {
        m_stack->removeWidget(window);
        // deleteLater waits for the event loop, so the widget is not destroyed while the calling
        // procedure still runs.
        window->deleteLater();
    }
    m_pages.erase(m_pages.begin() + index);
    // Keeps m_current on the same page: with page 3 shown, removing page 1 makes it index 2.
    if (index < m_current)
        --m_current;
}

int CPropertySheet::IdToIndex(int templateId) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].psp.pszTemplate == templateId)
            return int(i);
    return -1;
}

void CPropertySheet::Move(intptr_t notification, int step)
{
    CDlgWindow* page = CurrentPage();
    if (!page)
        return;
    const int from = m_current;
    const intptr_t answer = page->Send(WM_NOTIFY, 0, notification);
    // -1 keeps the page. The step also stops if the procedure ended the sheet or already moved it
    // itself.
    if (m_ending || answer == -1 || m_current != from)
        return;
    int to = m_current + step;
    // A non-zero answer that is a page's template id jumps to that page. Any other answer takes
    // the plain step: with page 2 shown, Next with answer 0 shows page 3. A target past either end
    // does nothing.
    if (answer != 0 && IdToIndex(int(answer)) >= 0)
        to = IdToIndex(int(answer));
    if (to < 0 || to >= int(m_pages.size()))
        return;
    Show(to);
}

void CPropertySheet::Finish()
{
    CDlgWindow* page = CurrentPage();
    // A non-zero answer keeps the wizard open. m_ending is checked afterwards because the
    // procedure may have ended the sheet itself.
    if (page && page->Send(WM_NOTIFY, 0, PSN_WIZFINISH) != 0)
        return;
    if (m_ending)
        return;
    m_ending = true;
    done(1);
}

void CPropertySheet::PressButton(int button)
{
    // Once the sheet is ending, further presses such as Enter or queued clicks are ignored.
    if (m_ending)
        return;
    switch (button) {
    case PSBTN_BACK:
        // Presses from procedures obey the same enabled and visible state as the buttons.
        if (m_back->isEnabled())
            Move(PSN_WIZBACK, -1);
        break;
    case PSBTN_NEXT:
        if (m_next->isEnabled() && m_next->isVisible())
            Move(PSN_WIZNEXT, +1);
        break;
    case PSBTN_FINISH:
        if (m_finish->isVisible())
            Finish();
        break;
    case PSBTN_CANCEL:
        // A cancelled page allows it.
        if (CDlgWindow* page = CurrentPage())
            page->Send(WM_NOTIFY, 0, PSN_RESET);
        // Whatever the page answers to PSN_RESET, Cancel always ends the sheet with 0.
        m_ending = true;
        done(0);
        break;
    default:
        break;
    }
}

void CPropertySheet::reject()
{
    // Escape and closing the window take the Cancel path, so the page still gets PSN_RESET.
    PressButton(PSBTN_CANCEL);
}

void CPropertySheet::keyPressEvent(QKeyEvent* event)
{
    // Return and keypad Enter are both handled here and never reach QDialog's default-button
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in a multi-line text goes to the text; elsewhere it is the default button.
        PressButton(m_finish->isVisible() ? PSBTN_FINISH : PSBTN_NEXT);
        return;
    }
    QDialog::keyPressEvent(event);
}

int PropertySheet(const PROPSHEETHEADER& header)
{
    if (!header.ppsp || header.nPages == 0)
        return -1;
    CPropertySheet sheet(header);
    // Only Finish calls done(1); Cancel gives 0.
    return sheet.exec() == 1 ? 1 : 0;
}
