#pragma once
// The measuring program's application object: the settings that every part
// of the program reads, and its main window.

#include "platform/settings/RecentFileList.h"

#include <string>

class QWidget;

class CKalvorApp {
public:
    // Saved in "Remnants".
    int m_nScaleType = 1;          // 0 "Sur mesure", 1 "Calculée", 2 "Prédéfinie"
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
