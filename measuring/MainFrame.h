#pragma once
// The measuring program's main window: a multiple-document frame titled
// "Kalvor", without toolbar or status bar, whose menu bar is menu 128 while
// no document is open and menu 129 while one is.

#include "platform/ui/Frame.h"

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The title, menu bar 128 (menu 129 comes with the document template)
    // and the accelerators; false when the window cannot be made.
    bool LoadFrame();

    // A second window on the active document unless one is open already;
    // true when it opened one.
    bool OpenSecondWindow();

    // "Aide": the help file in the system's viewer.
    void OnHelp();

    bool m_bSecondWindow = false;

protected:
    // "Maximale" tiles the document windows in the width left of the side
    // panels' column, where new windows are placed, so that none lies under
    // the column whichever measurement is active.
    QRect MDITileArea() const override;
};
