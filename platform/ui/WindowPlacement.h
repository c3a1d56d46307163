#pragma once
// Where windows really stand on a desktop with a window manager. Showing a
// window only asks for it: the manager maps it, gives it its frame (title
// bar and borders) and applies maximising a little later. What is placed
// against a window (the editor's panels at its view's corner, a dialog in
// the middle of the screen) must wait for that; once a window's frame is
// known, move() places the whole window, frame included. Without a window
// manager (the offscreen platform) a window stands where it was put at once.

#include <Qt>

class QWidget;

// The window that a dialog asked without an owner of its own stands over:
// the active window, or when that is a panel, the window the panel stands
// over. A dialog centred over a panel at the screen's edge would leave the
// screen.
QWidget* DialogOwner();

// Centres the whole window on its owner's screen (the primary screen
// without an owner), frame included when it has one. A window the manager
// has not framed yet takes its owner's frame for its own: one program's
// windows are framed alike.
void CentreOnScreen(QWidget* window, const QWidget* owner, bool framed = true);

// Processes events until the window is shown with its frame known and, when
// maximised, at its maximised size; gives up after timeoutMs. True when it
// stands placed (a hidden window counts as placed).
bool WaitUntilPlaced(QWidget* window, int timeoutMs = 2000);

// Panels: small windows that stand over their owner (transient for it) for
// as long as the program keeps them, with a title bar or without one. The
// user moves them but neither minimises, maximises, resizes nor closes them;
// minimising a window that stands over another would take that one away with
// it. The window manager is told so three ways: the flags of a tool window
// whose title bar has no button (what the Motif hints say), a fixed size,
// and a toolbar's window type ahead of the utility window's, since a
// manager may let a utility window be minimised and maximised (openbox
// does) but lets a toolbar do neither. A manager that still offers to close
// a panel is not obeyed: the panel stays.
Qt::WindowFlags PanelWindowFlags(bool bTitleBar);
// Gives a panel's window, not created yet, its window type and its refusal
// to be closed by the window manager (closing from the program still works).
void SetUpPanelWindow(QWidget* window);
