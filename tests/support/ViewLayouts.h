#pragma once
// Tests of the image view's geometry: client rectangles, a new window laid
// out on an image at a zoom step, and rectangles and points written out
// readably in failure messages.

#include "measuring/view/ViewGeometry.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const CRect& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline std::ostream& operator<<(std::ostream& os, const CPoint& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

namespace kalvor::test {

inline CRect Client(int w, int h)
{
    return CRect{0, 0, w, h};
}

// A new window of clientW x clientH on an image of imageW x imageH, laid out
// once at `step`.
inline CViewGeometry LaidOut(int imageW, int imageH, int clientW, int clientH, double step)
{
    CViewGeometry view;
    view.InitialUpdate(Client(clientW, clientH), imageW, imageH);
    view.m_dZoomStep = step;
    view.PrepareForDrawing(Client(clientW, clientH), imageW, imageH);
    return view;
}

} // namespace kalvor::test
