#pragma once
// The scale panel of the scale phase: the reference length typed in
// millimetres, "Autre point" to go to the next scale point, and
// "Validation" to end the scale phase.

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

class CScenarioRunner;

class CScaleRefPanelDlg : public CDialog {
public:
    enum { IDD = 149 };
    explicit CScaleRefPanelDlg(QWidget* pParent = nullptr);
    ~CScaleRefPanelDlg() override;

    // "Validation" (also Enter, and the runner's next or previous measure
    // during the scale phase): checks the value and the scale points, stores
    // the value in the scenario's scale, destroys the panel's window and
    // starts the measures.
    void OnOK() override;
    // "Autre point": the next scale point becomes the current point.
    void OnOtherPoint();

    double m_dValue = 0.0;       // 1046, 0 to 1000 mm
    CButton m_btnOtherPoint;     // 1047 "Autre point"
    CScenarioRunner* m_pRunner = nullptr;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
