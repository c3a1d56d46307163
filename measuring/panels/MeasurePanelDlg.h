#pragma once
// The measure panel: the current measure's name, description, result and
// number, and the next and previous point to place.

#include "measuring/panels/SidePanelDlg.h"
#include "platform/ui/Button.h"

#include <QString>

class CMeasurePanelDlg : public CSidePanelDlg {
public:
    enum { IDD = 146 };
    enum : int {
        IDC_RESULT = 1022,
        IDC_MEASURE_NAME = 1040,
        IDC_MEASURE_TEXT = 1041,
        IDC_NEXT_POINT = 1042,
        IDC_PREVIOUS_POINT = 1043,
        IDC_MEASURE_NUMBER = 1058,
    };
    explicit CMeasurePanelDlg(QWidget* pParent = nullptr);
    ~CMeasurePanelDlg() override;

    QString m_strMeasureName;    // 1040
    QString m_strMeasureText;    // 1041
    double m_dResult = 0.0;      // 1022
    int m_nMeasureNumber = 0;    // 1058, 1-based
    CButton m_btnNext;           // 1042 "Suivant"
    CButton m_btnPrevious;       // 1043 "Précédent"

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;   // Enter does nothing
};
