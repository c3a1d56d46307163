// The measuring program's start, exit and application commands.

#include "measuring/AppDialogs.h"
#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorMenus.h"
#include "measuring/MainFrame.h"
#include "measuring/ProgramIcon.h"
#include "measuring/SettingsDialogs.h"
#include "model/Helpers.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr const char* kNone = "Aucun";

} // namespace

QString CKalvorApp::DocumentPathOf(const QStringList& arguments)
{
    QString path = arguments.mid(1).join(QLatin1Char(' ')).trimmed();
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

bool CKalvorApp::InitInstance(const QString& documentPath)
{
    // The program's title on its message boxes, its icon on every window.
    SetMessageBoxTitle(QString::fromLatin1(kApplicationKey));
    QApplication::setWindowIcon(KalvorIcon());

    // 1. The splash: anything but OK ends the program.
    {
        CSplashDlg splash;
        if (splash.DoModal() != IDOK)
            return false;
    }

    // 2. The settings live in the current user's profile of "Brenak",
    // "Kalvor"; they and the recent files are read once the main window is
    // up (LoadSettings below).

    // 3. The one document template, its menu, and the commands of the program.
    auto docTemplate = std::make_unique<CMultiDocTemplate>(
        QString::fromUtf8(kDocTemplateString), [] { return new CKalvorDoc; },
        [this]() -> CView* { return m_makeView ? m_makeView() : nullptr; });
    docTemplate->m_menu = KalvorMenu129();
    m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(std::move(docTemplate));
    m_pDocManager->SetRecentFileList(&m_recentFiles);

    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_NEW_LAYER, [this] { OnNewLayer(); });
    MapCommand(ID_SCALE_TYPE, [this] { OnScaleType(); });
    MapCommand(ID_SCENARIO, [this] { OnScenario(); });
    MapCommand(ID_EXPORT_SETTINGS, [this] { OnExportSettings(); });
    MapCommand(ID_BLIND_MEASURES, [this] { OnBlindMeasures(); });
    MapCommand(ID_RECOVER_NAME, [this] { OnRecoverName(); });
    MapCommand(ID_GRAPHICS_PREFS, [this] { OnGraphicsPrefs(); });
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });

    // 4. The main window, maximised and painted at once.
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame()) {
        m_pDocManager.reset();
        return false;
    }
    frame->SetDocManager(m_pDocManager.get());
    frame->AddCommandTarget(this);
    m_pDocManager->SetMainFrame(frame.get());
    m_pMainFrame = frame.release();
    m_pMainWnd = m_pMainFrame;
    m_pMainFrame->showMaximized();
    // The window manager maps and maximises it before the reminder opens
    // over it (and the panels of the first document stand against it).
    WaitUntilPlaced(m_pMainFrame);
    m_pMainFrame->repaint();

    // 5. The saved settings; a first start reminds the user what to choose.
    if (LoadSettings()) {
        CReminderDlg reminder(m_pMainWnd);
        reminder.DoModal();
        m_dFactor = 1.0;
    }
    m_bSettingsLoaded = true;

    // 6. The program folder becomes current.
    SetWorkingFolder("");

    // 7. The file the desktop asked to open, reported by the document's own
    // reading when it cannot be.
    if (!documentPath.isEmpty())
        m_pDocManager->OpenDocumentFile(documentPath);
    return true;
}

int CKalvorApp::ExitInstance()
{
    if (m_bSettingsLoaded)
        SaveSettings();
    m_bSettingsLoaded = false;

    // Whatever is still open goes now, while the Qt application exists.
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments();
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    m_pMainWnd = nullptr;
    m_pDocManager.reset();
    return m_nExitCode;
}

// ---- Commands -----------------------------------------------------------------

void CKalvorApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CKalvorApp::OnNewLayer()
{
    m_bNewLayer = true;
    OnFileNew();
    // The new document takes the request; one that never came to ask
    // leaves no layer preparation pending for the next File New.
    m_bNewLayer = false;
}

void CKalvorApp::OnFileOpen()
{
    SetWorkingFolder("Mesures");
    CFileDialog dlg(true, QString(), QString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    QStringLiteral("Mesure (KVR)|*.kvr||"), m_pMainWnd);
    dlg.m_strTitle = QStringLiteral("Choisissez un fichier de mesure :");
    if (dlg.DoModal() != IDOK || !m_pDocManager)
        return;
    m_pDocManager->OpenDocumentFile(dlg.GetPathName());
}

void CKalvorApp::OnScaleType()
{
    // Measurements already open keep their own copies.
    CScaleTypeDlg dlg(m_pMainWnd);
    FillScaleTypeDlg(dlg, *this);
    if (dlg.DoModal() == IDOK)
        TakeScaleTypeDlg(dlg, *this);
}

void CKalvorApp::OnScenario()
{
    SetWorkingFolder("Scenarios");
    // Cancel leaves the program without a scenario.
    m_strScenarioPath = kNone;
    m_strScenarioTitle = kNone;
    CFileDialog dlg(true, QString(), QString(), OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST,
                    QString::fromUtf8("Fichiers scénario (*.sce)|*.sce||"), m_pMainWnd);
    dlg.m_strTitle = QString::fromUtf8("Choix du Scénario :");
    if (dlg.DoModal() != IDOK)
        return;
    // The settings keep paths in code page 1252; a path it cannot hold would
    // not lead back to the file.
    const std::optional<std::string> path = ToCp1252(dlg.GetPathName());
    const std::optional<std::string> title = ToCp1252(dlg.GetFileTitle());
    if (!path || !title) {
        AfxMessageBox(QString::fromUtf8("Le chemin du scénario contient un caractère que les réglages ne peuvent "
                                        "pas enregistrer :\n%1")
                          .arg(QDir::toNativeSeparators(dlg.GetPathName())),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_strScenarioTitle = *title;
    m_strScenarioPath = *path;
}

void CKalvorApp::OnBlindMeasures()
{
    m_bShowResults = !m_bShowResults;
    if (m_pMainFrame)
        m_pMainFrame->CheckMenuItem(ID_BLIND_MEASURES, !m_bShowResults);
}

void CKalvorApp::OnRecoverName()
{
    m_bRecoverName = !m_bRecoverName;
    if (m_pMainFrame)
        m_pMainFrame->CheckMenuItem(ID_RECOVER_NAME, m_bRecoverName);
}

void CKalvorApp::OnGraphicsPrefs()
{
    CGraphicsPrefsDlg dlg(m_pMainWnd);
    FillGraphicsPrefsDlg(dlg, *this);
    if (dlg.DoModal() != IDOK)
        return;
    TakeGraphicsPrefsDlg(dlg, *this);
    // The views draw with the new pens and crosses.
    if (m_pDocManager)
        for (CDocument* doc : m_pDocManager->GetDocuments())
            doc->UpdateAllViews(nullptr);
}

void CKalvorApp::OnAppAbout()
{
    CAboutDlg about(m_pMainWnd);
    about.DoModal();
}
