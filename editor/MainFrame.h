#pragma once
// The editor's main window: a plain frame titled "Kalpen" whatever document
// is open, without toolbar or status bar, with menu 128 and its accelerators.

#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The menu bar and the accelerators.
    void LoadFrame();

    // "Aide": the help file of the program folder in the desktop's viewer.
    void OnHelp();

    static MenuTable Menu();
    static AcceleratorTable Accelerators();
};
