#pragma once
// The one-line wait message, shown centred on the screen while an image or
// the layer files load: set the text, Create, do the work, DestroyWindow.

#include "platform/ui/Dialog.h"

#include <QString>

class CWaitDlg : public CDialog {
public:
    enum { IDD = 173 };
    enum : int {
        IDC_TEXT = 1070,
    };
    explicit CWaitDlg(QWidget* pParent = nullptr);
    ~CWaitDlg() override;

    QString m_strText;           // 1070

protected:
    void BuildControls(QDialog* pWnd) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The wait message on a window (the main frame), up for as long as the
// object lives.
class CWaitMessage {
public:
    CWaitMessage(const QString& text, QWidget* parent);
    ~CWaitMessage();
    CWaitMessage(const CWaitMessage&) = delete;
    CWaitMessage& operator=(const CWaitMessage&) = delete;

private:
    CWaitDlg m_dialog;
};
