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
    // What the message loop ended with (set by the entry point);
    // ExitInstance returns it.
    int m_nExitCode = 0;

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

    // ---- What the rest of the program reads ---------------------------------

    // The templates, the open documents and the recent files of the program;
    // made by InitInstance, null before and after the run.
    CDocManager* GetDocManager() const { return m_pDocManager.get(); }
    // The main window as its own class (GetMainWnd is the same window).
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    // The main frame: parent of every panel and message. Null until it exists.
    QWidget* GetMainWnd() const { return m_pMainWnd; }

    // The scale settings of new measurements (saved).
    ScaleType GetScaleType() const { return m_nScaleType; }
    int GetResolution() const { return m_nResolution; }
    double GetFactor() const { return m_dFactor; }
    // OK in the scale-type dialog: the three settings together. Measurements
    // already open keep their own copies.
    void SetScaleSettings(ScaleType scaleType, int resolution, double factor);

    // The scenario new measurements read, "Aucun" for none (saved).
    const std::string& GetScenarioPath() const { return m_strScenarioPath; }
    const std::string& GetScenarioTitle() const { return m_strScenarioTitle; }

    // The pen size (1, 3 or 5) and the cross size of the view (saved).
    int GetPenSize() const { return m_nPenSize; }
    bool UsesBigCross() const { return m_bBigCross; }
    // OK in the graphics dialog: both at once; the views use them at their
    // next drawing.
    void SetGraphicsPrefs(int penSize, bool bigCross);

    // Results are shown; false in blind-measurement mode (OnBlindMeasures).
    bool ShowsResults() const { return m_bShowResults; }
    // New measurements take the patient and the date from the radiograph's
    // file name (OnRecoverName).
    bool RecoversName() const { return m_bRecoverName; }
    // OnNewLayer asked for a layer preparation that no document has taken yet.
    bool IsNewLayerPending() const { return m_bNewLayer; }
    // The new document takes the request of OnNewLayer: true when there was
    // one, which is then cleared.
    bool TakeNewLayerRequest();
    // LoadSettings found no factor ever saved: the start-up then reminds the
    // user to choose a scale and a scenario.
    bool IsFirstStart() const { return m_bFirstStart; }

    // The current workbook, which the export dialog creates or chooses; for
    // the run only.
    std::string m_strWorkbookPath = "Aucun";
    std::string m_strWorkbookTitle = "Aucun";
    // What the documents remember for the next new measurement or layer
    // preparation, for the run only, except the last radiograph's path,
    // saved in "Remnants".
    std::string m_strLastPatient = "Personne";
    std::string m_strLastImagePath = "Aucun";
    int m_nLastSide = 2;
    double m_dLastScaleValue = 0.0; // reference length of the last scale phase
    std::string m_strLastLayerName = "Aucun";
    std::string m_strLastLayerSize = "1";
    int m_nLastLayerPoints = 1;

    // The files opened last, kept beside the settings; the document manager
    // adds to it.
    CRecentFileList m_recentFiles{kRecentFileCount};

    // Where the settings live: the current user's profile of company
    // "Brenak", application "Kalvor", section "Remnants".
    static constexpr const char* kCompanyKey = "Brenak";
    static constexpr const char* kApplicationKey = "Kalvor";
    static constexpr const char* kSettingsSection = "Remnants";
    static constexpr int kRecentFileCount = 10;

    // Reads the recent-file list and the saved settings. A value that is
    // missing, unreadable or outside what its dialog accepts takes the
    // constructor's default. Returns true (and IsFirstStart) when "Factor"
    // is missing or empty, the mark of a first start.
    bool LoadSettings();
    // Writes the saved settings, then the recent-file list. False when
    // something could not be stored; the program carries on regardless.
    bool SaveSettings();

    // Tests and benchmarks that make documents without starting the program
    // give them a main window of their own here.
    void SetMainWndHook(QWidget* window) { m_pMainWnd = window; }

private:
    std::unique_ptr<CDocManager> m_pDocManager;
    CMainFrame* m_pMainFrame = nullptr;
    // Set once InitInstance has read the saved settings: only then are they
    // written back, so a start ended at the splash keeps them as they were.
    bool m_bSettingsLoaded = false;

    // Saved in "Remnants".
    ScaleType m_nScaleType = stComputed;
    int m_nResolution = 100; // dots per inch, scale type 1
    double m_dFactor = 1.0;  // magnification factor, scale types 1 and 2
    std::string m_strScenarioPath = "Aucun";
    std::string m_strScenarioTitle = "Aucun";
    int m_nPenSize = 1; // 1, 3 or 5
    bool m_bBigCross = true;
    // For the run only.
    bool m_bShowResults = true;
    bool m_bRecoverName = false;
    bool m_bNewLayer = false;

    QWidget* m_pMainWnd = nullptr;
    bool m_bFirstStart = false;
};

// The one application object of the program.
CKalvorApp& KalvorApp();
