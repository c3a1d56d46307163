#pragma once
// The measurement document's dialogs: the fields of a new measurement
// (template 140), and the image (151) and scale (152) information boxes.
// Controls are named after their ids, so that they can be found in a running
// window.

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

// "Nouvelles mesures (.kvr)": the patient, the date of the radiograph, its
// incidence and side, and, read-only, the radiograph, scenario and scale the
// measurement is made with.
class CNewMeasuresDlg : public CDialog {
public:
    enum { IDD = 140 };
    enum : int {
        IDC_DATE = 1025,
        IDC_PATIENT = 1026,
        IDC_INCIDENCE = 1029,
        IDC_SCENARIO_NAME = 1032,
        IDC_SCALE_TEXT = 1033,
        IDC_SCENARIO_TEXT = 1034,
        IDC_SIDE = 1068,
        IDC_IMAGE_TITLE = 1069,
    };
    static constexpr int kMaxPatientChars = 30;
    static constexpr int kMaxScenarioNameChars = 25;

    explicit CNewMeasuresDlg(QWidget* pParent = nullptr);
    ~CNewMeasuresDlg() override;

    QString m_strPatient = QStringLiteral("Personne");
    int64_t m_date = 0;            // seconds since 1970; the constructor puts now
    int m_nIncidence = 0;          // "Face" ... "Autre n°2"
    int m_nSide = 2;               // "Droit", "Gauche", "Indifférent"
    QString m_strImageTitle;
    QString m_strScenarioName;
    QString m_strScenarioText;
    QString m_strScaleText;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Caractérisques du calque": the name, nominal size and number of
// significant points of a layer template about to be prepared.
class CLayerPropertiesDlg : public CDialog {
public:
    enum { IDD = 182 };
    enum : int {
        IDC_LAYER_NAME = 1071,
        IDC_LAYER_POINTS = 1072,
        IDC_LAYER_SIZE = 1073,
    };
    static constexpr int kMaxNameChars = 20;
    static constexpr int kMaxSizeChars = 10;
    static constexpr int kMinPoints = 1;
    static constexpr int kMaxPoints = 20;

    explicit CLayerPropertiesDlg(QWidget* pParent = nullptr);
    ~CLayerPropertiesDlg() override;

    QString m_strName = QStringLiteral("Calque");
    QString m_strSize = QStringLiteral("1");
    int m_nPoints = 1;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Image Rx": where the radiograph lies, its size, colours and resolution.
class CImageInfoDlg : public CDialog {
public:
    enum { IDD = 151 };
    enum : int {
        IDC_PATH = 1051,
        IDC_HEIGHT = 1053,
        IDC_COLOURS = 1054,
        IDC_RESOLUTION = 1055,
        IDC_WIDTH = 1056,
    };

    explicit CImageInfoDlg(QWidget* pParent = nullptr);
    ~CImageInfoDlg() override;

    QString m_strPath;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dColours = 0.0;
    int m_nResolution = 0;         // dots per inch

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Echelle": the scale type of the measurement.
class CScaleInfoDlg : public CDialog {
public:
    enum { IDD = 152 };
    enum : int { IDC_SCALE_TYPE = 1057 };

    explicit CScaleInfoDlg(QWidget* pParent = nullptr);
    ~CScaleInfoDlg() override;

    QString m_strScaleType;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};
