#pragma once
// The two settings dialogs of the measuring program: the scale type of new
// measurements (dialog 139) and the graphics preferences of the view
// (dialog 184), with the mappings between their choices and the
// application's settings.

#include "platform/ui/Dialog.h"

class CKalvorApp;

// Dialog 139 "Echelle  (nouvelles mesures)".
class CScaleTypeDlg : public CDialog {
public:
    enum {
        IDD = 139,
        IDC_RESOLUTION = 1020,
        IDC_FACTOR = 1021,
        IDC_ON_IMAGE = 1022, // first of the three choices
        IDC_COMPUTED = 1023,
        IDC_PREDEFINED = 1024,
    };
    explicit CScaleTypeDlg(QWidget* pParent = nullptr);
    ~CScaleTypeDlg() override;

    int m_nResolution = 0;    // dots per inch
    int m_nScaleType = -1;    // 0, 1, 2; -1 none checked
    double m_dFactor = 0.0;   // magnification factor

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// Dialog 184 "Préférences des graphismes".
class CGraphicsPrefsDlg : public CDialog {
public:
    enum {
        IDD = 184,
        IDC_SMALL_CROSSES = 1074,   // first of the cross sizes
        IDC_BIG_CROSSES = 1075,
        IDC_THIN = 1076,            // first of the line widths
        IDC_MEDIUM = 1078,
        IDC_THICK = 1079,
    };

    explicit CGraphicsPrefsDlg(QWidget* pParent = nullptr);
    ~CGraphicsPrefsDlg() override;

    int m_nLineWidth = -1;   // 0 thin, 1 medium, 2 thick; -1 none checked
    int m_nCrossSize = -1;   // 0 small, 1 big; -1 none checked

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The line-width choice that shows a pen size: 1 thin, 3 medium, anything
// else thick.
int LineWidthChoiceOf(int penSize);
// The pen size of a line-width choice (1, 3, 5); `penSize` for no choice.
int PenSizeOfChoice(int choice, int penSize);

// The dialogs filled from the application's settings, and their values
// stored back on OK. A dialog closed with nothing checked in a group leaves
// that setting as it was.
void FillScaleTypeDlg(CScaleTypeDlg& dlg, const CKalvorApp& app);
void TakeScaleTypeDlg(const CScaleTypeDlg& dlg, CKalvorApp& app);
void FillGraphicsPrefsDlg(CGraphicsPrefsDlg& dlg, const CKalvorApp& app);
void TakeGraphicsPrefsDlg(const CGraphicsPrefsDlg& dlg, CKalvorApp& app);
