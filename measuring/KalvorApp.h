#pragma once
// The measuring program's application object: the settings that every part
// of the program reads, and its main window.

#include "engine/ScaleConversion.h"
#include "platform/settings/RecentFileList.h"
#include "platform/ui/CmdTarget.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class CDocManager;
class CMainFrame;
class CView;
class QWidget;

class CKalvorApp : public CCmdTarget {
public:
    CKalvorApp();
    ~CKalvorApp() override;
    CKalvorApp(const CKalvorApp&) = delete;
    CKalvorApp& operator=(const CKalvorApp&) = delete;

    // ---- Start and exit ---------------------------------------------------

    // The splash, the settings, the document template and the main window;
    // false when the program is to end at once (splash cancelled, no window).
    // A measurement file named by `documentPath` (as the desktop passes a
    // file it opens with the program) is opened once the window is up.
    bool InitInstance(const QString& documentPath = QString());
    // The file the command line names: the arguments after the program's
    // name joined by blanks, surrounding double quotes dropped, made a full
    // path from the current folder; empty without arguments.
    static QString DocumentPathOf(const QStringList& arguments);
    // Writes the settings (when they were read), closes what is still open
    // and destroys the main window and the documents while the Qt
    // application still exists; the exit code.
    int ExitInstance();

    // The template string of the measurement documents (resource 129).
    static constexpr const char* kDocTemplateString =
        "\nMesures \nMesures\nFichier Mesures (*.kvr)\n.kvr\nKalvor.Document\nKalvor Document";

    // Makes the view of each new document window: the image view in the
    // program (set by its entry point), a view of their own in tests.
    std::function<CView*()> m_makeView;
    // What the message loop ended with; ExitInstance returns it.
    int m_nExitCode = 0;
    // Set once InitInstance has read the saved settings: only then are they
    // written back, so a start ended at the splash keeps them as they were.
    bool m_bSettingsLoaded = false;

    // ---- Commands -----------------------------------------------------------

    void OnFileNew();
    // File New for a layer preparation.
    void OnNewLayer();
    void OnFileOpen();
    void OnScaleType();
    void OnScenario();
    void OnExportSettings();
    void OnBlindMeasures();
    void OnRecoverName();
    void OnGraphicsPrefs();
    void OnAppAbout();

    // The templates, the open documents and the recent files of the program;
    // made by InitInstance.
    std::unique_ptr<CDocManager> m_pDocManager;
    // The main window as its own class (m_pMainWnd below is the same window).
    CMainFrame* m_pMainFrame = nullptr;

    // Saved in "Remnants".
    ScaleType m_nScaleType = stComputed;
    int m_nResolution = 100;       // dots per inch, scale type 1
    double m_dFactor = 1.0;        // magnification factor, scale types 1 and 2
    std::string m_strScenarioPath = "Aucun";
    std::string m_strScenarioTitle = "Aucun";
    // For the run only.
    std::string m_strWorkbookPath = "Aucun";
    std::string m_strWorkbookTitle = "Aucun";
    std::string m_strLastPatient = "Personne";
    // Saved in "Remnants".
    std::string m_strLastImagePath = "Aucun";
    // For the run only.
    int m_nLastSide = 2;
    double m_dLastScaleValue = 0.0; // reference length of the last scale phase
    std::string m_strLastLayerName = "Aucun";
    std::string m_strLastLayerSize = "1";
    int m_nLastLayerPoints = 1;
    bool m_bShowResults = true;     // false in blind-measurement mode
    bool m_bRecoverName = false;
    bool m_bNewLayer = false;
    // Saved in "Remnants".
    int m_nPenSize = 1;             // 1, 3 or 5
    bool m_bBigCross = true;

    // The main frame: parent of every panel and message. Null until it exists.
    QWidget* m_pMainWnd = nullptr;

    // The files opened last, kept beside the settings.
    CRecentFileList m_recentFiles{kRecentFileCount};
    // Set by LoadSettings when no factor was ever saved: the start-up then
    // reminds the user to choose a scale and a scenario.
    bool m_bFirstStart = false;

    // Where the settings live: the current user's profile of company
    // "Brenak", application "Kalvor", section "Remnants".
    static constexpr const char* kCompanyKey = "Brenak";
    static constexpr const char* kApplicationKey = "Kalvor";
    static constexpr const char* kSettingsSection = "Remnants";
    static constexpr int kRecentFileCount = 10;

    // Reads the recent-file list and the saved settings. A value that is
    // missing, unreadable or outside what its dialog accepts takes the
    // constructor's default. Returns true (and sets m_bFirstStart) when
    // "Factor" is missing or empty, the mark of a first start.
    bool LoadSettings();
    // Writes the saved settings, then the recent-file list. False when
    // something could not be stored; the program carries on regardless.
    bool SaveSettings();
};

// The one application object of the program.
CKalvorApp& KalvorApp();
