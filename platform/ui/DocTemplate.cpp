/*
 * Implements the document templates and the document manager. A template splits its
 * newline-separated template string into fields, makes documents and views through its factories,
 * owns its documents and puts each one in a window. The manager owns the templates, handles File
 * New, File Open and the recent-file commands, and picks a template by file extension. An open
 * goes from the manager, which first looks for a document already open at the cleaned absolute
 * path, to the chosen template. The template creates the document, then the view and its window,
 * runs OnNewDocument or OnOpenDocument, and only on success gives the view its initial update. The
 * multi-document template puts each document in a new child window of the manager's MDI main
 * frame. The single-document template reuses its one document and its one frame, and registers
 * that frame as the manager's main frame the first time it creates it.
 */
#include "platform/ui/DocTemplate.h"

#include "platform/settings/RecentFileList.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"

#include <QDir>
#include <QFileInfo>

// Used as the whole title when the template string gives no document name.
QString UntitledTitle() { return QStringLiteral("Sans titre"); }

// ---- templates

CDocTemplate::CDocTemplate(QString docString, DocumentFactory makeDocument, ViewFactory makeView)
    : m_strDocString(std::move(docString)), m_makeDocument(std::move(makeDocument)), m_makeView(std::move(makeView))
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents go before their views' windows; the views only forget them.
    m_documents.clear();
}

QString CDocTemplate::GetDocString(DocStringIndex index) const
{
    // QList::value returns an empty string for an index past the end, so a template string with
    // only three fields gives empty filter fields.
    return m_strDocString.split(QLatin1Char('\n')).value(int(index));
}

QString CDocTemplate::DefaultExtension() const
{
    QString ext = GetDocString(filterExt).trimmed();
    // Leading dots and surrounding spaces go, so " .kvr" and "..kvr" both give "kvr".
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

QString CDocTemplate::FileDialogFilter() const
{
    const QString name = GetDocString(filterName);
    const QString ext = DefaultExtension();
    if (name.isEmpty() || ext.isEmpty())
        return QString();
    // With name "Fichier Mesures (*.kvr)" and extension "kvr" this gives "Fichier Mesures
    // (*.kvr)|*.kvr||"; the doubled bar ends the list, and callers chop one bar before appending
    // more entries.
    return name + QStringLiteral("|*.") + ext + QStringLiteral("||");
}

bool CDocTemplate::MatchesFile(const QString& path) const
{
    const QString ext = DefaultExtension();
    // QFileInfo::suffix takes the text after the last dot, so "a.b.KVR" matches "kvr"; a template
    // with no extension matches no file.
    return !ext.isEmpty() && QFileInfo(path).suffix().compare(ext, Qt::CaseInsensitive) == 0;
}

std::vector<CDocument*> CDocTemplate::GetDocuments() const
{
    // The pointers stay owned by the template and become invalid once RemoveDocument deletes their
    // document.
    std::vector<CDocument*> docs;
    for (const auto& d : m_documents)
        docs.push_back(d.get());
    return docs;
}

void CDocTemplate::RemoveDocument(CDocument* pDocument)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [pDocument](const auto& d) { return d.get() == pDocument; });
    // A pointer this template does not own is ignored, so a second removal does nothing.
    if (it == m_documents.end())
        return;
    // Out of the list before it is deleted: what its destruction sets off
    // (windows going, another becoming active) finds the list without it.
    const std::unique_ptr<CDocument> gone = std::move(*it);
    m_documents.erase(it);
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // A missing factory, or one that returns null, gives nullptr and adds nothing to the list.
    CDocument* doc = m_makeDocument ? m_makeDocument() : nullptr;
    if (!doc)
        return nullptr;
    // The back pointer is set before the list takes ownership, so the document can already reach
    // its template and manager.
    doc->m_pDocTemplate = this;
    m_documents.emplace_back(doc);
    return doc;
}

CView* CDocTemplate::CreateView(CDocument* pDocument)
{
    CView* view = m_makeView ? m_makeView() : nullptr;
    // AddView links both sides and refreshes the frame titles; the caller still has to give the
    // view a host window.
    if (view)
        pDocument->AddView(view);
    return view;
}

void CDocTemplate::InitialUpdateView(CView* pView)
{
    pView->OnInitialUpdate();
}

CView* CMultiDocTemplate::CreateNewWindow(CDocument* pDocument)
{
    // Only an MDI main frame is accepted; any other frame, or none, gives nullptr with nothing
    // created.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(GetDocManager() ? GetDocManager()->GetMainFrame() : nullptr);
    if (!frame || !pDocument)
        return nullptr;
    CView* view = CreateView(pDocument);
    if (!view)
        return nullptr;
    // The child frame takes the view through SetView; OpenDocumentFile later reaches the child
    // through the view's host.
    auto* child = new CMDIChildWnd(frame, this);
    child->SetView(view);
    return view;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString& path)
{
    // The order is document, then window, then contents, so each failure below undoes only what
    // was already built.
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CView* view = CreateNewWindow(doc);
    if (!view) {
        RemoveDocument(doc);
        return nullptr;
    }
    // The comma operator sets the default title first and then keeps OnNewDocument's result.
    const bool ok = path.isEmpty() ? (SetDefaultTitle(doc), doc->OnNewDocument()) : doc->OnOpenDocument(path);
    if (!ok) {
        // The window goes first, then the document, the same order OnCloseDocument uses.
        view->GetHost()->DestroyHost();
        RemoveDocument(doc);
        return nullptr;
    }
    // The counter grows only for a successful new document, so a failed File New uses no number.
    if (path.isEmpty())
        ++m_nUntitledCount;
    else
        doc->SetPathName(path);
    InitialUpdateView(view);
    // The host is the CMDIChildWnd that CreateNewWindow made for this view.
    auto* child = static_cast<CMDIChildWnd*>(view->GetHost());
    child->SetReady();
    child->show();
    // Activating the child lets the MDI frame tell the documents which window is active.
    child->GetMDIFrame()->MDIActivate(child);
    return doc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    const QString name = GetDocString(docName);
    // The count is read before OpenDocumentFile increments it: with docName "Mesures" and a count
    // of 0 the title is "Mesures" followed by "1".
    pDocument->SetTitle(name.isEmpty() ? UntitledTitle() : name + QString::number(m_nUntitledCount + 1));
}

CSingleDocTemplate::CSingleDocTemplate(QString docString, DocumentFactory makeDocument, FrameFactory makeFrame,
                                       ViewFactory makeView)
    : CDocTemplate(std::move(docString), std::move(makeDocument), std::move(makeView)), m_makeFrame(std::move(makeFrame))
{
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path)
{
    std::vector<CDocument*> docs = GetDocuments();
    // Only the first document is used; later opens replace its contents.
    CDocument* doc = docs.empty() ? nullptr : docs.front();
    bool created = false;
    if (doc) {
        // If the user cancels the save question, nothing changes and nullptr is returned.
        if (!doc->SaveModified())
            return nullptr;
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        created = true;
    }
    CView* view = doc->GetViews().empty() ? nullptr : doc->GetViews().front();
    // A frame and view are built when there is no frame yet or the document has lost its view.
    if (!m_pFrame || !view) {
        CFrameWnd* frame = m_pFrame ? m_pFrame : (m_makeFrame ? m_makeFrame() : nullptr);
        view = frame ? CreateView(doc) : nullptr;
        if (!view) {
            // Only a frame made just now is deleted; an existing main frame stays.
            if (!m_pFrame)
                delete frame;
            RemoveDocument(doc);
            return nullptr;
        }
        frame->SetView(view);
        // The first frame gets the window title and becomes the manager's main frame.
        if (!m_pFrame) {
            m_pFrame = frame;
            if (!GetDocString(windowTitle).isEmpty())
                frame->setWindowTitle(GetDocString(windowTitle));
            if (GetDocManager()) {
                frame->SetDocManager(GetDocManager());
                GetDocManager()->SetMainFrame(frame);
            }
        }
    }
    bool ok;
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        if (ok)
            doc->SetPathName(path);
    }
    if (!ok) {
        // The manager's main-frame pointer is cleared before the frame is deleted, so the manager
        // keeps no dangling pointer.
        if (created) {
            CFrameWnd* frame = m_pFrame;
            m_pFrame = nullptr;
            if (GetDocManager() && GetDocManager()->GetMainFrame() == frame)
                GetDocManager()->SetMainFrame(nullptr);
            RemoveDocument(doc);
            delete frame;
            return nullptr;
        }
        if (!path.isEmpty()) {
            // The read may have replaced part of the contents: the document
            // starts afresh, bound to no file, so that no save can write the
            // partial contents over the file that was open before.
            SetDefaultTitle(doc);
            if (doc->OnNewDocument())
                InitialUpdateView(view);
        }
        // The call still fails, even when the document was reset to an empty one.
        return nullptr;
    }
    InitialUpdateView(view);
    return doc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    const QString name = GetDocString(docName);
    pDocument->SetTitle(name.isEmpty() ? UntitledTitle() : name);
}

// ---- document manager

CDocManager::CDocManager() = default;
CDocManager::~CDocManager() = default;

CDocTemplate* CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> pTemplate)
{
    // The template gets its back pointer before the manager takes ownership of it.
    pTemplate->m_pDocManager = this;
    m_templates.push_back(std::move(pTemplate));
    return m_templates.back().get();
}

std::vector<CDocument*> CDocManager::GetDocuments() const
{
    std::vector<CDocument*> docs;
    // Documents are listed template by template, each in its creation order.
    for (const auto& t : m_templates)
        for (CDocument* d : t->GetDocuments())
            docs.push_back(d);
    return docs;
}

void CDocManager::AddToRecentFileList(const QString& path)
{
    // With no list, or an empty path, nothing is added.
    if (m_pRecentFiles && !path.isEmpty())
        m_pRecentFiles->Add(path);
}

CDocument* CDocManager::OpenDocumentFile(const QString& path)
{
    if (path.isEmpty() || m_templates.empty())
        return nullptr;
    // The same normalisation as CDocument::SetPathName, so the exact string comparison below finds
    // a document opened through a relative or "dir/../file" path.
    const QString full = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    for (CDocument* d : GetDocuments()) {
        if (d->GetPathName() != full)
            continue;
        // Only MDI child hosts are activated; a single-document frame's document is simply
        // returned.
        if (!d->GetViews().empty()) {
            CView* v = d->GetViews().front();
            if (auto* child = dynamic_cast<CMDIChildWnd*>(v->GetHost()))
                child->GetMDIFrame()->MDIActivate(child);
        }
        return d;
    }
    // When no extension matches, the first template opens the file.
    CDocTemplate* chosen = m_templates.front().get();
    for (const auto& t : m_templates)
        if (t->MatchesFile(full)) {
            chosen = t.get();
            break;
        }
    return chosen->OpenDocumentFile(full);
}

CDocument* CDocManager::OnFileNew()
{
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(QString());
}

void CDocManager::OnFileOpen()
{
    QString filter;
    QString ext;
    for (const auto& t : m_templates) {
        QString f = t->FileDialogFilter();
        if (f.isEmpty())
            continue;
        // Chopping one bar joins the filters: "A|*.a||" and "B|*.b||" become "A|*.a|B|*.b|"
        // followed by the all-files entry, which ends the list.
        f.chop(1);
        filter += f;
        // The dialog's default extension comes from the first template that has a filter.
        if (ext.isEmpty())
            ext = t->DefaultExtension();
    }
    filter += QStringLiteral("Tous les fichiers (*.*)|*.*||");
    CFileDialog dlg(true, ext, QString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter);
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

QString CDocManager::MissingRecentFileMessage(const QString& path)
{
    return QStringLiteral("Le fichier %1 est introuvable.\nIl est retiré de la liste des fichiers récents.")
        .arg(QDir::toNativeSeparators(path));
}

void CDocManager::OnOpenRecentFile(int index)
{
    if (!m_pRecentFiles || index < 0 || index >= m_pRecentFiles->GetCount())
        return;
    const QString path = (*m_pRecentFiles)[index];
    // isFile is false for a missing path and for a directory; the entry is removed before the
    // message is shown.
    if (!QFileInfo(path).isFile()) {
        m_pRecentFiles->Remove(index);
        AfxMessageBox(MissingRecentFileMessage(path), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    OpenDocumentFile(path);
}

bool CDocManager::SaveAllModified()
{
    // The loop stops at the first refusal; documents asked before it may already have been saved.
    for (CDocument* d : GetDocuments())
        if (!d->SaveModified())
            return false;
    return true;
}

void CDocManager::CloseAllDocuments()
{
    // GetDocuments returns a copy, which is needed because each close deletes its document and
    // removes it from its template's list.
    for (CDocument* d : GetDocuments())
        d->OnCloseDocument();
}

bool CDocManager::OnCmdMsg(int nID, CCmdUI* pUpdate)
{
    // The base table is checked first, so a handler mapped there overrides the built-in File
    // commands.
    if (CCmdTarget::OnCmdMsg(nID, pUpdate))
        return true;
    const int entries = m_pRecentFiles ? m_pRecentFiles->GetCount() : 0;
    // With 3 entries, ID_FILE_MRU_FILE1 + 2 is enabled and ID_FILE_MRU_FILE1 + 3 is disabled;
    // running a disabled one returns false.
    if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST) {
        const int index = nID - ID_FILE_MRU_FILE1;
        if (pUpdate) {
            pUpdate->Enable(index < entries);
            return true;
        }
        if (index >= entries)
            return false;
        OnOpenRecentFile(index);
        return true;
    }
    switch (nID) {
    // An update request for New or Open returns true without calling Enable on pUpdate.
    case ID_FILE_NEW:
        if (!pUpdate)
            OnFileNew();
        return true;
    case ID_FILE_OPEN:
        if (!pUpdate)
            OnFileOpen();
        return true;
    default:
        return false;
    }
}
