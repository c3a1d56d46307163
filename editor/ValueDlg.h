#pragma once
// The value dialog: a prompt above one number to type. The caller sets the
// prompt and, where it wants one, the value shown first; OK takes the number
// only when the text is a finite number, else the dialog says so and stays.

#include "platform/ui/Dialog.h"

#include <QString>

class CValueDlg : public CDialog {
public:
    enum { IDD = 140 };
    explicit CValueDlg(QWidget* pParent = nullptr);
    ~CValueDlg() override;

    double m_dValue = 0.0;   // edit 1046
    QString m_strPrompt;     // read-only edit 1049

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};
