#pragma once
// A button of a dialog reached through its id, as a member bound by
// DDX_Control: enabling, text and check state. Unbound (no window), every
// operation does nothing and reads give the defaults.

#include <QAbstractButton>
#include <QPointer>
#include <QString>

class CDataExchange;

class CButton {
public:
    void EnableWindow(bool bEnable = true);
    bool IsWindowEnabled() const;
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    int GetCheck() const;          // 0, 1, or 2 for an indeterminate check box
    void SetCheck(int nCheck);
    QAbstractButton* GetButton() const { return m_pButton; }

private:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CButton& control);
    QPointer<QAbstractButton> m_pButton;
};

// Binds the member to the dialog's button with that id (at every exchange,
// so it follows a window created again).
void DDX_Control(CDataExchange* pDX, int nIDC, CButton& control);
