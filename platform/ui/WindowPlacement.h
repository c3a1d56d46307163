#pragma once
// Where windows really stand on a desktop with a window manager. Showing a
// window only asks for it: the manager maps it, gives it its frame (title
// bar and borders) and applies maximising a little later. What is placed
// against a window (the editor's panels at its view's corner, a dialog in
// the middle of the screen) must wait for that; once a window's frame is
// known, move() places the whole window, frame included. Without a window
// manager (the offscreen platform) a window stands where it was put at once.

class QWidget;

// Processes events until the window is shown with its frame known and, when
// maximised, at its maximised size; gives up after timeoutMs. True when it
// stands placed (a hidden window counts as placed).
bool WaitUntilPlaced(QWidget* window, int timeoutMs = 2000);

