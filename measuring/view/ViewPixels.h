#pragma once
// The image view's pixel path. The pixels a repaint works out itself (its
// one-pixel shapes, the rings of its wider pens and the margins' hatch) go
// straight into the painted image when the painter stands on a 32-bit image
// without transform, clip or blending: a repaint into an image, or a
// widget's repaint into its window's backing image. Any other painter gets
// them through its own calls, gathered by colour, in drawing order. Work
// that can go on while the image is drawn runs on Qt's thread pool.

#include "measuring/view/ViewGeometry.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// Where the shapes of one repaint go.
class CPixelTarget {
public:
    // `window` is the view's rectangle in the painter's coordinates.
    CPixelTarget(QPainter& painter, const QRect& window);
    ~CPixelTarget();
    CPixelTarget(const CPixelTarget&) = delete;
    CPixelTarget& operator=(const CPixelTarget&) = delete;

    QPainter& Painter() const { return m_painter; }
    const QRect& Window() const { return m_window; }
    // Whether the pixels go straight into the painted image.
    bool WritesStraight() const { return m_bits != nullptr; }

    // Shapes in client coordinates, with a solid pen of `penWidth`. Lines
    // include their first pixel and leave out their last.
    void Line(CPoint from, CPoint to, CRgb colour, int penWidth);
    void Circle(CPoint centre, int radius, CRgb colour, int penWidth);
    // An angle mark's arc on the circle inscribed in arc.square, counter-
    // clockwise from the ray from `vertex` towards arc.start to the ray
    // towards arc.end.
    void Arc(const CArcShape& arc, CPoint vertex, CRgb colour, int penWidth);

    // Hands the pixels gathered so far to the painter. Done before the
    // painter itself draws, so that later shapes stay on top.
    void Flush();

private:
    friend class CViewHatch;
    void Use(CRgb colour);
    void Plot(int x, int y);

    QPainter& m_painter;
    QRect m_window;
    QRect m_clip; // the pixels that may be written
    // The painted image's rows when written straight: pixel (x, y) of the
    // window is m_bits[(y + m_offsetY) * m_stride + x + m_offsetX].
    QRgb* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_offsetX = 0, m_offsetY = 0;
    QRgb m_colour = 0;
    std::vector<QPoint> m_pending;
};

// The target of a primitive: the repaint's own when the primitive draws on
// the repaint's painter, else one made for this one shape.
class CPixelBatch {
public:
    CPixelBatch(CPixelTarget* repaint, QPainter& painter, const QRect& window);
    CPixelTarget* operator->() const { return m_target; }

private:
    std::unique_ptr<CPixelTarget> m_own;
    CPixelTarget* m_target = nullptr;
};

// Work handed to Qt's thread pool while this thread goes on, waited for by
// Wait, or when it goes at the latest; done here at once when the pool has
// no thread free. A default one has nothing to wait for.
class CAsideWork {
public:
    CAsideWork();
    explicit CAsideWork(std::function<void()> work);
    CAsideWork(CAsideWork&& other) noexcept;
    CAsideWork& operator=(CAsideWork&&) = delete;
    ~CAsideWork();

    void Wait();

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

// The margins' cross-hatch on black, anchored at the window's origin. One
// period of it across the window is kept from one repaint to the next.
class CViewHatch {
public:
    // Hatches `area` (client coordinates) now.
    void Fill(CPixelTarget& target, const QRect& area);
    // Hatches `areas` on another thread while this one goes on, when the
    // target writes straight (else here, now). The areas must keep clear of
    // whatever this thread paints meanwhile.
    CAsideWork FillAside(CPixelTarget& target, std::vector<QRect> areas);

private:
    void EnsureTile(int width);

    QImage m_tile;
};
