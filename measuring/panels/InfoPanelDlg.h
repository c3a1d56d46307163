#pragma once
// The information panel: the construction the current point belongs to
// (a name, then a description or a prompt).

#include "measuring/panels/SidePanelDlg.h"

#include <QString>

class CInfoPanelDlg : public CSidePanelDlg {
public:
    enum { IDD = 147 };
    enum : int {
        IDC_INFO_NAME = 1043,
        IDC_INFO_TEXT = 1044,
    };
    explicit CInfoPanelDlg(QWidget* pParent = nullptr);
    ~CInfoPanelDlg() override;

    QString m_strInfoName;       // 1043, shown in capitals
    QString m_strInfoText;       // 1044

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;   // Enter does nothing
};
