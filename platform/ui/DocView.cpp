/*
 * Implements the command tables, the menu-text helpers, and the base behaviour of documents and
 * views. Commands are dispatched by id through two maps, one of handlers and one of update
 * callbacks, and each document maps Save, Save As and Close into its own table when it is built. A
 * document and its views keep their links in step: AddView and RemoveView change both sides, and
 * either destructor clears the other side's link. Saving goes from SaveModified to DoFileSave,
 * then DoSave, which may ask for a name through DoPromptFileName, then OnSaveDocument and finally
 * SetPathName. Closing destroys the views' windows, empties the contents, and then has the
 * template delete the document.
 */
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FileErrors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

// ---- command tables

bool CCmdTarget::OnCmdMsg(int nID, CCmdUI* pUpdate)
{
    // For an update request, an update callback wins; a command that has a handler but no update
    // callback is enabled, and any other id is not handled.
    if (pUpdate) {
        if (auto u = m_updates.find(nID); u != m_updates.end()) {
            // Copied for the same reason as the handler below.
            const auto update = u->second;
            update(*pUpdate);
            return true;
        }
        if (m_commands.count(nID)) {
            pUpdate->Enable(true);
            return true;
        }
        return false;
    }
    auto c = m_commands.find(nID);
    if (c == m_commands.end())
        return false;
    // A copy: the handler may destroy this target, its table with it.
    const auto handler = c->second;
    handler();
    return true;
}

void CCmdTarget::MapCommand(int nID, std::function<void()> handler)
{
    // An empty function removes the mapping instead of storing it.
    if (handler)
        m_commands[nID] = std::move(handler);
    else
        m_commands.erase(nID);
}

void CCmdTarget::MapUpdate(int nID, std::function<void(CCmdUI&)> update)
{
    if (update)
        m_updates[nID] = std::move(update);
    else
        m_updates.erase(nID);
}

// ---- menu text

QString MenuItemLabel(const QString& text)
{
    // "&Ouvrir...\tCtrl+O" gives the label "&Ouvrir..." and, below, the accelerator "Ctrl+O".
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

QString MenuItemAccelerator(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : text.mid(tab + 1).trimmed();
}

QChar MenuMnemonic(const QString& label)
{
    // The loop stops before the last character, so a trailing '&' yields nothing; "Save &As" gives
    // 'A', and "&&Fichier" gives a null QChar.
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != QLatin1Char('&'))
            continue;
        if (label[i + 1] != QLatin1Char('&'))
            return label[i + 1];
        ++i; // "&&": the character itself
    }
    return QChar();
}

// ---- document

CDocument::CDocument()
{
    // The lambdas capture this; OnCmdMsg calls a copy, so Close can delete the document during the
    // call.
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

CDocument::~CDocument()
{
    // Views that outlive the document are left with a null document rather than a dangling one.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
}

void CDocument::SetPathName(const QString& path, bool bAddToMRU)
{
    m_strPathName = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    // completeBaseName drops only the last suffix: "/d/m.v1.kvr" gives the title "m.v1".
    SetTitle(QFileInfo(m_strPathName).completeBaseName());
    if (bAddToMRU && m_pDocTemplate && m_pDocTemplate->GetDocManager())
        m_pDocTemplate->GetDocManager()->AddToRecentFileList(m_strPathName);
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    UpdateFrameTitles();
}

void CDocument::AddView(CView* pView)
{
    // A null view, or one already on this document, is ignored; a view on another document moves
    // to this one.
    if (!pView || pView->m_pDocument == this)
        return;
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
    UpdateFrameTitles();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    // While closing, title refreshes are skipped, since the windows are being destroyed.
    if (!m_bClosing)
        UpdateFrameTitles();
}

void CDocument::UpdateAllViews(CView* pSender, long lHint, void* pHint)
{
    // A copy, because an OnUpdate may add or remove views during the loop.
    const std::vector<CView*> views = m_views;
    for (CView* v : views)
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

void CDocument::UpdateFrameTitles()
{
    for (CView* v : m_views)
        if (v->GetHost())
            v->GetHost()->UpdateHostTitle();
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path)
{
    DeleteContents();
    SetModifiedFlag(true); // whatever the reading leaves is not the file
    try {
        // The archive is loaded from the whole file before Serialize reads it.
        CArchive ar = CArchive::FromFile(QFile::encodeName(path).toStdString());
        Serialize(ar);
    } catch (const std::exception& e) {
        ReportSaveLoadError(false, path, FileErrorText(e));
        // A partial read is emptied; the flag stays set, so that content is never taken for the
        // file.
        DeleteContents();
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path)
{
    try {
        // The document is serialized into an archive first, so a Serialize failure leaves the file
        // untouched.
        CArchive ar;
        Serialize(ar);
        ar.SaveToFile(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        ReportSaveLoadError(true, path, FileErrorText(e, true));
        return false;
    }
    // The flag is cleared only after the write succeeded.
    SetModifiedFlag(false);
    return true;
}

void CDocument::Serialize(CArchive&) {}

void CDocument::ReportSaveLoadError(bool bSaving, const QString& path, const QString& cause)
{
    const QString what = bSaving ? QStringLiteral("Impossible d'enregistrer le document") : QStringLiteral("Impossible d'ouvrir le document");
    AfxMessageBox(QStringLiteral("%1 %2.\n%3").arg(what, QDir::toNativeSeparators(path), cause),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
    // A copy of the views, because destroying a host removes its view from m_views.
    m_bClosing = true;
    const std::vector<CView*> views = m_views;
    for (CView* v : views) {
        if (v->GetHost())
            v->GetHost()->DestroyHost();
        else
            v->DetachFromDocument();
    }
    DeleteContents();
    // After RemoveDocument no member may be touched; a document without a template stays alive and
    // leaves its closing state.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this); // deletes this document
    else
        m_bClosing = false;
}

QString CDocument::SaveChangesQuestion(const QString& name)
{
    return QStringLiteral("Enregistrer les modifications apportées à %1 ?").arg(name);
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    // The question names the native path, else the title, else the untitled title.
    QString name = m_strPathName.isEmpty() ? m_strTitle : QDir::toNativeSeparators(m_strPathName);
    if (name.isEmpty())
        name = UntitledTitle();
    // Any answer other than yes or no, Cancel included, keeps the document.
    switch (AfxMessageBox(SaveChangesQuestion(name), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CDocument::DoFileSave()
{
    // A file the save would refuse as read-only goes to "Enregistrer sous"
    // at once, by the same test as the save itself.
    if (m_strPathName.isEmpty() || !QFileInfo(m_strPathName).isFile() ||
        IsReadOnlyFile(QFile::encodeName(m_strPathName).toStdString()))
        return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CDocument::DoSave(const QString& path, bool bReplace)
{
    QString name = path;
    if (name.isEmpty()) {
        name = m_strPathName;
        if (name.isEmpty()) {
            // The title up to its first character that a file name cannot hold.
            name = m_strTitle;
            // A title "Mesures: 3" is cut to "Mesures" and becomes "Mesures.kvr"; a name left
            // empty gets no extension.
            const qsizetype bad = name.indexOf(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|#%;]")));
            if (bad >= 0)
                name.truncate(bad);
            name = name.trimmed();
            if (m_pDocTemplate && !m_pDocTemplate->DefaultExtension().isEmpty() && !name.isEmpty())
                name += QLatin1Char('.') + m_pDocTemplate->DefaultExtension();
        }
        if (!DoPromptFileName(name))
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    // Without bReplace a copy is written and the document keeps its path and title.
    if (bReplace)
        SetPathName(name);
    return true;
}

bool CDocument::DoPromptFileName(QString& fileName)
{
    QString filter;
    QString ext;
    if (m_pDocTemplate) {
        filter = m_pDocTemplate->FileDialogFilter();
        ext = m_pDocTemplate->DefaultExtension();
    }
    // One bar is chopped so that the all-files entry follows the template's entry.
    if (filter.endsWith(QStringLiteral("||")))
        filter.chop(1);
    filter += QStringLiteral("Tous les fichiers (*.*)|*.*||");
    CFileDialog dlg(false, ext, fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    dlg.m_strTitle = QStringLiteral("Enregistrer sous");
    if (dlg.DoModal() != IDOK)
        return false;
    fileName = dlg.GetPathName();
    return true;
}

void CDocument::OnFileClose()
{
    // The document closes only once the user allowed it.
    if (!SaveModified())
        return;
    OnCloseDocument();
}

// ---- view

CView::CView(QWidget* parent) : QWidget(parent) {}

// A destroyed view leaves its document's list.
CView::~CView() { DetachFromDocument(); }

void CView::DetachFromDocument()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// The first update has no sender and no hint.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, long, void*) { update(); }

void CView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painting is left to the derived view's OnDraw.
    OnDraw(painter);
}
