#pragma once
// The scenario panel: the scenario's name, the measures done out of the
// total, and the next and previous measure. The first panel of the column.

#include "measuring/panels/SidePanelDlg.h"
#include "platform/ui/Button.h"

#include <QString>

class CScenarioPanelDlg : public CSidePanelDlg {
public:
    enum { IDD = 145 };
    enum : int {
        IDC_SCENARIO_NAME = 1033,
        IDC_NEXT_MEASURE = 1034,
        IDC_PREVIOUS_MEASURE = 1035,
        IDC_DONE = 1036,
        IDC_MEASURE_TOTAL = 1037,
    };
    explicit CScenarioPanelDlg(QWidget* pParent = nullptr);
    ~CScenarioPanelDlg() override;

    QString m_strScenarioName;   // 1033
    int m_nDone = 0;             // 1036
    int m_nMeasureTotal = 0;     // 1037
    CButton m_btnNext;           // 1034 "Suivante"
    CButton m_btnPrevious;       // 1035 "Précedente"

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;   // Enter does nothing
};
