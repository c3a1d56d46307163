/*
 * Runs the application object. It maps File Open and About to its own handlers. At start it builds
 * the document manager with one single-document template, then opens the scenario named on the
 * command line or a new one. On exit it writes the recent-file list, then closes the documents and
 * deletes the frame. Shutdown runs from both ExitInstance and the destructor and leaves the
 * members null, so a second call does nothing more.
 */
#include "editor/KalpenApp.h"

#include "editor/AboutDlg.h"
#include "editor/KalpenDoc.h"
#include "editor/KalpenView.h"
#include "editor/MainFrame.h"
#include "editor/ProgramIcon.h"
#include "model/Helpers.h"
#include "platform/settings/Profile.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

namespace {

CProfile DefaultProfile()
{
    // Every read and write of the recent-file list goes through this profile: kProfileName, with
    // an empty first argument.
    return CProfile(QString(), QString::fromLatin1(CKalpenApp::kProfileName));
}

} // namespace

CKalpenApp::CKalpenApp()
{
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
}

CKalpenApp::~CKalpenApp() { Shutdown(); }

void CKalpenApp::Shutdown()
{
    // The documents and their panels go before the frame that holds the view.
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments();
    m_pDocManager.reset();
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
}

CKalpenApp& KalpenApp()
{
    // The object is created on the first call and destroyed at program exit. Its destructor then
    // runs Shutdown.
    static CKalpenApp theApp;
    return theApp;
}

QString CKalpenApp::CommandLineOf(const QStringList& arguments)
{
    // Example: the arguments {prog, "a", "b.sce"} give "a b.sce". A list holding only the
    // program's name gives an empty string.
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString CKalpenApp::ScenarioPathOf(const QString& commandLine)
{
    QString path = commandLine.trimmed();
    // A quote is dropped only as part of a pair at both ends. "\"x.sce\"" gives x.sce, while a
    // lone "\"" (size 1) is kept as it is.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return path;
}

bool CKalpenApp::InitInstance(const QString& commandLine)
{
    // The program's title on its message boxes, its icon on every window.
    SetMessageBoxTitle(QStringLiteral("Kalpen"));
    QApplication::setWindowIcon(KalpenIcon());
    m_recentFiles.ReadList(DefaultProfile());
    m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->SetRecentFileList(&m_recentFiles);
    m_pDocManager->AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        QString::fromUtf8(kDocString), [] { return new CKalpenDoc; },
        [this] {
            auto* frame = new CMainFrame;
            frame->LoadFrame();
            frame->AddCommandTarget(this);
            return frame;
        },
        [] { return new CKalpenView; }));

    const QString path = ScenarioPathOf(commandLine);
    CDocument* doc = nullptr;
    if (!path.isEmpty())
        doc = m_pDocManager->OpenDocumentFile(path);
    // A file that cannot be read has been reported; the editor then starts
    // with a new scenario rather than without a window.
    if (!doc)
        doc = m_pDocManager->OnFileNew();
    m_pMainFrame = static_cast<CMainFrame*>(m_pDocManager->GetMainFrame());
    if (!doc || !m_pMainFrame)
        return false;
    // The frame is shown maximised before the panels are placed, because PlacePanels returns at
    // once while the frame is hidden.
    m_pMainFrame->showMaximized();
    if (auto* view = dynamic_cast<CKalpenView*>(m_pMainFrame->GetActiveView()))
        view->PlacePanels();
    m_pMainFrame->repaint();
    return true;
}

int CKalpenApp::ExitInstance()
{
    CProfile profile = DefaultProfile();
    m_recentFiles.WriteList(profile);
    Shutdown();
    return 0;
}

CKalpenDoc* CKalpenApp::GetDocument() const
{
    if (!m_pDocManager)
        return nullptr;
    const std::vector<CDocument*> docs = m_pDocManager->GetDocuments();
    // Only the first document is considered. The result is null when there is no document or the
    // first one is not a CKalpenDoc.
    return docs.empty() ? nullptr : dynamic_cast<CKalpenDoc*>(docs.front());
}

void CKalpenApp::OnFileOpen()
{
    // The working folder is set before the manager's open dialog, which is how that dialog starts
    // in the scenarios folder.
    SetWorkingFolder(kFolderScenarios);
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

void CKalpenApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainFrame);
    dlg.DoModal();
}
