#pragma once
// The view's thin lines, circles and arcs, and the rings of its wider pens,
// as pixels. A repaint puts whole shapes on its target at once instead of
// having the painter stroke each shape as a path.
//
// Every shape hands its pixels to plot(x, y), only those inside `clip`
// (inclusive QRect), in no particular order; a pixel may come twice.

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace raster {

inline bool Inside(const QRect& clip, int64_t x, int64_t y)
{
    return x >= clip.left() && x <= clip.right() && y >= clip.top() && y <= clip.bottom();
}

// A line from (x0, y0) to (x1, y1): its first pixel included, its last left
// out, one pixel for each step along its longer axis (Bresenham).
template <class Plot>
void Line(int x0, int y0, int x1, int y1, const QRect& clip, Plot&& plot)
{
    if (std::max(x0, x1) < clip.left() || std::min(x0, x1) > clip.right() || std::max(y0, y1) < clip.top() ||
        std::min(y0, y1) > clip.bottom())
        return;
    int64_t x = x0, y = y0;
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = -std::llabs(int64_t(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    while (x != x1 || y != y1) {
        if (Inside(clip, x, y))
            plot(int(x), int(y));
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Whether the pixel at offset (dx, dy) from an arc's centre (window
// coordinates, y downward) lies between the ray towards `start` and the ray
// towards `end`, counter-clockwise on the screen from the first to the
// second. The same ray both ways takes the whole turn; a ray of no length
// points to the right.
class CSector {
public:
    CSector(int64_t startX, int64_t startY, int64_t endX, int64_t endY)
    {
        if (startX == 0 && startY == 0)
            startX = 1;
        if (endX == 0 && endY == 0)
            endX = 1;
        // Upward y, so that a positive cross product turns counter-clockwise.
        m_sx = startX;
        m_sy = -startY;
        m_ex = endX;
        m_ey = -endY;
        const int64_t c = Cross(m_sx, m_sy, m_ex, m_ey);
        const int64_t dot = m_sx * m_ex + m_sy * m_ey;
        m_kind = c > 0 ? Narrow : c < 0 ? Wide : dot > 0 ? Full : Half;
    }

    bool Contains(int64_t dx, int64_t dy) const
    {
        const int64_t px = dx, py = -dy;
        switch (m_kind) {
        case Full:
            return true;
        case Half:
            return Cross(m_sx, m_sy, px, py) >= 0;
        case Narrow:
            return Cross(m_sx, m_sy, px, py) >= 0 && Cross(px, py, m_ex, m_ey) >= 0;
        case Wide:
            return !(Cross(m_ex, m_ey, px, py) > 0 && Cross(px, py, m_sx, m_sy) > 0);
        }
        return true;
    }

private:
    static int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }
    enum Kind { Full, Half, Narrow, Wide };
    int64_t m_sx, m_sy, m_ex, m_ey;
    Kind m_kind;
};

// The one-pixel circle of radius r about (cx, cy) (midpoint rule): in each
// octant one pixel per step along its longer axis, the nearest to the
// circle, so that neighbouring pixels touch at least at a corner. `keep`
// filters the pixels by their offset from the centre.
template <class Keep, class Plot>
void CircleWhere(int cx, int cy, int r, const QRect& clip, Keep&& keep, Plot&& plot)
{
    if (r <= 0 || int64_t(cx) + r < clip.left() || int64_t(cx) - r > clip.right() || int64_t(cy) + r < clip.top() ||
        int64_t(cy) - r > clip.bottom())
        return;
    const int64_t rr4 = 4 * int64_t(r) * r;
    const auto put = [&](int64_t dx, int64_t dy) {
        if (Inside(clip, cx + dx, cy + dy) && keep(dx, dy))
            plot(int(cx + dx), int(cy + dy));
    };
    int64_t y = r;
    for (int64_t x = 0; x <= y; ++x) {
        // y is the nearest whole number to sqrt(r² − x²): lowered while
        // (y − ½)² exceeds r² − x², and no further once it is below x (the
        // octant ends there).
        while (y >= x && (2 * y - 1) * (2 * y - 1) > rr4 - 4 * x * x)
            --y;
        if (x > y)
            break;
        put(x, y), put(-x, y), put(x, -y), put(-x, -y);
        put(y, x), put(-y, x), put(y, -x), put(-y, -x);
    }
}

template <class Plot>
void Circle(int cx, int cy, int r, const QRect& clip, Plot&& plot)
{
    CircleWhere(cx, cy, r, clip, [](int64_t, int64_t) { return true; }, plot);
}

template <class Plot>
void Arc(int cx, int cy, int r, const CSector& sector, const QRect& clip, Plot&& plot)
{
    CircleWhere(cx, cy, r, clip, [&](int64_t dx, int64_t dy) { return sector.Contains(dx, dy); }, plot);
}

// A circle stroked with a pen `width` pixels wide: the pixels whose centres
// lie within width/2 of the circle of radius r (r − w/2 ≤ d < r + w/2),
// filtered by `keep` as above. Worked out row by row within the clip.
template <class Keep, class Plot>
void RingWhere(int cx, int cy, int r, int width, const QRect& clip, Keep&& keep, Plot&& plot)
{
    if (r < 0 || width < 1)
        return;
    // In quarter units: (2r − w)² ≤ 4d² < (2r + w)².
    const int64_t outer = (2 * int64_t(r) + width) * (2 * int64_t(r) + width);
    const int64_t innerRoot = 2 * int64_t(r) - width;
    const int64_t inner = innerRoot > 0 ? innerRoot * innerRoot : 0;
    const int64_t reach = (2 * int64_t(r) + width) / 2 + 1;
    const int64_t top = std::max<int64_t>(-reach, int64_t(clip.top()) - cy);
    const int64_t bottom = std::min<int64_t>(reach, int64_t(clip.bottom()) - cy);
    const int64_t left = int64_t(clip.left()) - cx, right = int64_t(clip.right()) - cx;
    for (int64_t dy = top; dy <= bottom; ++dy) {
        const int64_t room = outer - 4 * dy * dy; // 4x² < room
        if (room <= 0)
            continue;
        int64_t xo = int64_t(std::sqrt(double(room) / 4.0));
        while (4 * xo * xo >= room)
            --xo;
        while (4 * (xo + 1) * (xo + 1) < room)
            ++xo;
        if (xo < 0)
            continue;
        const int64_t need = inner - 4 * dy * dy; // 4x² ≥ need
        int64_t xi = 0;
        if (need > 0) {
            xi = int64_t(std::sqrt(double(need) / 4.0));
            while (xi > 0 && 4 * (xi - 1) * (xi - 1) >= need)
                --xi;
            while (4 * xi * xi < need)
                ++xi;
        }
        if (xi > xo)
            continue;
        const auto span = [&](int64_t from, int64_t to) {
            for (int64_t dx = std::max(from, left); dx <= std::min(to, right); ++dx)
                if (keep(dx, dy))
                    plot(int(cx + dx), int(cy + dy));
        };
        if (xi == 0) {
            span(-xo, xo);
        } else {
            span(-xo, -xi);
            span(xi, xo);
        }
    }
}

template <class Plot>
void Ring(int cx, int cy, int r, int width, const QRect& clip, Plot&& plot)
{
    RingWhere(cx, cy, r, width, clip, [](int64_t, int64_t) { return true; }, plot);
}

template <class Plot>
void RingArc(int cx, int cy, int r, int width, const CSector& sector, const QRect& clip, Plot&& plot)
{
    RingWhere(cx, cy, r, width, clip, [&](int64_t dx, int64_t dy) { return sector.Contains(dx, dy); }, plot);
}

} // namespace raster
