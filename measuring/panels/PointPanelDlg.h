#pragma once
// The point panel: the current point's name, description and position in
// image pixels. Docked at the bottom of the column.

#include "measuring/panels/SidePanelDlg.h"

#include <QString>

class CPointPanelDlg : public CSidePanelDlg {
public:
    enum { IDD = 148 };
    enum : int {
        IDC_POINT_NAME = 1045,
        IDC_POINT_TEXT = 1046,
        IDC_X = 1047,
        IDC_Y = 1048,
    };
    explicit CPointPanelDlg(QWidget* pParent = nullptr);
    ~CPointPanelDlg() override;

    QString m_strPointName;      // 1045, shown in capitals
    QString m_strPointText;      // 1046
    int m_nX = 0;                // 1047
    int m_nY = 0;                // 1048

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;   // Enter does nothing
};
