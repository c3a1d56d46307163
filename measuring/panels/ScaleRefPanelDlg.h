#pragma once
// The scale panel of the scale phase: the reference length typed in
// millimetres, "Autre point" to go to the next scale point, and
// "Validation" to end the scale phase.

#include "measuring/panels/SidePanelDlg.h"
#include "platform/ui/Button.h"

class CScaleRefPanelDlg : public CSidePanelDlg {
public:
    enum { IDD = 149 };
    enum : int {
        IDC_VALUE = 1046,
        IDC_OTHER_POINT = 1047,
    };
    explicit CScaleRefPanelDlg(QWidget* pParent = nullptr);
    ~CScaleRefPanelDlg() override;

    // "Validation" (also Enter): the runner's ValidateScale, which reads
    // the value typed here.
    void OnOK() override;
    // "Autre point": the runner's next scale point.
    void OnOtherPoint();

    double m_dValue = 0.0;       // 1046, 0 to 1000 mm
    CButton m_btnOtherPoint;     // 1047 "Autre point"

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
