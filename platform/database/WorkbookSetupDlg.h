#pragma once
// The workbook driver's connection dialog: the workbook a connection is
// about to open (or create), confirmed with OK or given up with Cancel.

#include "platform/database/Database.h"
#include "platform/ui/Dialog.h"

#include <QString>

class CWorkbookSetupDlg : public CDialog {
public:
    enum { IDD = 30001 };
    enum : int { IDC_DRIVER = 30002, IDC_WORKBOOK = 30003 };

    explicit CWorkbookSetupDlg(const CConnectionPrompt& prompt, QWidget* pParent = nullptr);
    ~CWorkbookSetupDlg() override;

    QString m_strDriver;
    QString m_strWorkbook;

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool m_bCreating;
};

// The dialog as a connection's m_connectionDialog: modal over `parent`,
// true on OK.
bool RunWorkbookSetupDialog(const CConnectionPrompt& prompt, QWidget* parent);
