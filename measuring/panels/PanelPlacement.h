#pragma once
// Where the side panels stand: a column at the main frame's right edge,
// 4 pixels in, in screen coordinates.

#include <QRect>

class CDialog;

struct MainFrameGeometry {
    QRect window;          // the frame's window rectangle, its own frame included
    int clientHeight = 0;  // the height of its client area (without title, borders and menu bar)
};

class QWidget;

// The geometry of the main frame; a zero rectangle when there is none.
MainFrameGeometry FrameGeometry(const QWidget* frame);

// Moves a panel so that its right edge is 4 pixels inside the frame's right
// edge and its top at that screen ordinate.
void PlaceAtRightEdge(CDialog& panel, const MainFrameGeometry& frame, int top);

// The panel's own window size (width and height as placed).
QSize PanelSize(const CDialog& panel);
