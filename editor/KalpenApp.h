#pragma once
// The editor's application object: the single-document template, the main
// frame, the recent files of 4 and the commands File Open and About.

#include "platform/settings/RecentFileList.h"
#include "platform/ui/CmdTarget.h"

#include <QString>
#include <QStringList>

#include <memory>

class CDocManager;
class CKalpenDoc;
class CMainFrame;

class CKalpenApp : public CCmdTarget {
public:
    CKalpenApp();
    ~CKalpenApp() override;
    CKalpenApp(const CKalpenApp&) = delete;
    CKalpenApp& operator=(const CKalpenApp&) = delete;

    // The recent files, the template, then the scenario named by the command
    // line (the whole of it, surrounding quotes dropped) or a new one, and the
    // main window shown maximised. True when the main window exists.
    bool InitInstance(const QString& commandLine);
    // Writes the recent-file list and closes the document and the frame;
    // the exit code.
    int ExitInstance();

    // "Ouvrir...": the dialog starts in "Scenarios".
    void OnFileOpen();
    // "Auteur": the about box.
    void OnAppAbout();

    CKalpenDoc* GetDocument() const;

    // The arguments after the program's name joined by blanks, then one pair
    // of surrounding double quotes dropped.
    static QString CommandLineOf(const QStringList& arguments);
    static QString ScenarioPathOf(const QString& commandLine);

    std::unique_ptr<CDocManager> m_pDocManager;
    CMainFrame* m_pMainFrame = nullptr;
    CRecentFileList m_recentFiles{kRecentFileCount};

    // The recent files live in the program's own profile, not under a key.
    static constexpr const char* kProfileName = "Kalpen";
    static constexpr int kRecentFileCount = 4;
    static constexpr const char* kDocString =
        "Kalpen\n\nScenario\nFichiers Kalpen (*.sce)\n.sce\nKalpen.Document\nKalpen Document";

private:
    void Shutdown();
};

// The one application object of the program.
CKalpenApp& KalpenApp();
