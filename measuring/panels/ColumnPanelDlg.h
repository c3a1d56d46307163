#pragma once
// A panel of the column at the main frame's right edge (the side panels and
// the contrast panel): a modeless dialog that a measurement owns and that
// shows only while that measurement is the active window's. Escape hides it
// for as long as its measurement lives.

#include "platform/ui/Dialog.h"

class CColumnPanelDlg : public CDialog {
public:
    using CDialog::CDialog;

    // Whether the panel's measurement is the active one: its window shows,
    // unless Escape hid it, or hides, where it stands and as it is. A window
    // created later is created so.
    void ShowInColumn(bool bShown);
    // Escape hid the panel: nothing shows it again.
    bool IsDismissed() const { return m_bDismissed; }

    // Escape: the class library's cancel hides the window; it stays hidden.
    void OnCancel() override;

private:
    void ApplyVisibility();

    bool m_bShown = true;
    bool m_bDismissed = false;
};
