#include "measuring/view/ViewPixels.h"

#include "measuring/view/Raster.h"
#include "platform/image/PoolWork.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Rows of one period of the margins' hatch.
constexpr int kHatchPeriod = 8;
// Rows of the hatch copied at once: whole periods.
constexpr int kHatchTileRows = 8 * kHatchPeriod;

QColor ToColor(CRgb c)
{
    return QColor(c.red, c.green, c.blue);
}

// Sets a solid pen unless the painter holds that pen already (a repaint
// draws long runs of shapes in one colour). One pixel wide, a line leaves
// out its last pixel (flat ends); wider pens have round ends.
void UseSolidPen(QPainter& painter, CRgb colour, int width, Qt::PenCapStyle cap)
{
    const QColor wanted = ToColor(colour);
    const QPen& current = painter.pen();
    if (current.style() == Qt::SolidLine && current.width() == width && current.capStyle() == cap &&
        current.joinStyle() == Qt::RoundJoin && current.color() == wanted && current.brush().style() == Qt::SolidPattern)
        return;
    QPen pen(wanted);
    pen.setWidth(width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
}

Qt::PenCapStyle CapFor(int width)
{
    return width <= 1 ? Qt::FlatCap : Qt::RoundCap;
}

// Qt strokes a wide aliased line about its mathematical path and fills the
// pixels whose centres fall inside, so the path runs through pixel centres
// to cover the same pixels as the one-pixel line; that one is drawn on
// whole coordinates, which already name pixels.
double PixelCentreOffset(int penWidth)
{
    return penWidth > 1 ? 0.5 : 0.0;
}

// The rows of an image written into straight, in window coordinates.
struct CImageRows {
    QRgb* bits = nullptr;
    qsizetype stride = 0;
    int offsetX = 0, offsetY = 0;
};

// The hatch written straight into `target` over `fill`, row by row from
// `tile`, which holds the pattern across the window anchored at its origin.
void WriteHatch(const CImageRows& target, const QImage& tile, const QRect& fill)
{
    if (fill.isEmpty())
        return;
    const size_t bytes = sizeof(QRgb) * size_t(fill.width());
    for (int y = fill.top(); y <= fill.bottom(); ++y) {
        const QRgb* pattern = reinterpret_cast<const QRgb*>(tile.constScanLine(y % kHatchPeriod));
        QRgb* row = target.bits + qsizetype(y + target.offsetY) * target.stride + target.offsetX;
        std::memcpy(row + fill.left(), pattern + fill.left(), bytes);
    }
}

} // namespace

// ---- Target ---------------------------------------------------------------

CPixelTarget::CPixelTarget(QPainter& painter, const QRect& window)
    : m_painter(painter)
    , m_window(window)
    , m_clip(window)
{
    // The device the engine really paints on: for a widget's repaint, the
    // window's backing image, the widget's part of it clipped to the
    // region being repainted.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (painter.hasClipping())
        m_clip &= painter.clipBoundingRect().toAlignedRect();
    if (!device || device->devType() != QInternal::Image || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
        return;
    const QRegion system = engine->systemClip();
    if (system.rectCount() > 1)
        return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached())
        return;
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return;
    m_offsetX = int(t.dx());
    m_offsetY = int(t.dy());
    m_clip &= image->rect().translated(-m_offsetX, -m_offsetY);
    if (!system.isEmpty())
        m_clip &= system.boundingRect().translated(-m_offsetX, -m_offsetY);
    m_stride = image->bytesPerLine() / int(sizeof(QRgb));
    m_bits = reinterpret_cast<QRgb*>(image->bits()); // detached: no copy, the painter's own pixels
}

CPixelTarget::~CPixelTarget()
{
    Flush();
}

void CPixelTarget::Use(CRgb c)
{
    const QRgb wanted = qRgb(c.red, c.green, c.blue);
    if (wanted != m_colour)
        Flush();
    m_colour = wanted;
}

void CPixelTarget::Plot(int x, int y)
{
    if (m_bits)
        m_bits[qsizetype(y + m_offsetY) * m_stride + (x + m_offsetX)] = m_colour;
    else
        m_pending.emplace_back(x, y);
}

void CPixelTarget::Flush()
{
    if (m_pending.empty())
        return;
    QPen pen{QColor(m_colour)};
    pen.setWidth(1);
    m_painter.setPen(pen);
    m_painter.drawPoints(m_pending.data(), int(m_pending.size()));
    m_pending.clear();
}

void CPixelTarget::Line(CPoint from, CPoint to, CRgb colour, int penWidth)
{
    if (penWidth > 1) {
        Flush();
        UseSolidPen(m_painter, colour, penWidth, CapFor(penWidth));
        const double d = PixelCentreOffset(penWidth);
        m_painter.drawLine(QLineF(from.x + d, from.y + d, to.x + d, to.y + d));
        return;
    }
    Use(colour);
    raster::Line(from.x, from.y, to.x, to.y, m_clip, [this](int x, int y) { Plot(x, y); });
}

void CPixelTarget::Circle(CPoint centre, int radius, CRgb colour, int penWidth)
{
    Use(colour);
    const auto plot = [this](int x, int y) { Plot(x, y); };
    if (penWidth > 1)
        raster::Ring(centre.x, centre.y, radius, penWidth, m_clip, plot);
    else
        raster::Circle(centre.x, centre.y, radius, m_clip, plot);
}

void CPixelTarget::Arc(const CArcShape& arc, CPoint vertex, CRgb colour, int penWidth)
{
    // A circle: the square is centred on the vertex.
    const int r = arc.square.Width() / 2;
    const raster::CSector sector(int64_t(arc.start.x) - vertex.x, int64_t(arc.start.y) - vertex.y,
                                 int64_t(arc.end.x) - vertex.x, int64_t(arc.end.y) - vertex.y);
    Use(colour);
    const auto plot = [this](int x, int y) { Plot(x, y); };
    const int cx = (arc.square.left + arc.square.right) / 2, cy = (arc.square.top + arc.square.bottom) / 2;
    if (penWidth > 1)
        raster::RingArc(cx, cy, r, penWidth, sector, m_clip, plot);
    else
        raster::Arc(cx, cy, r, sector, m_clip, plot);
}

CPixelBatch::CPixelBatch(CPixelTarget* repaint, QPainter& painter, const QRect& window)
{
    if (repaint && &repaint->Painter() == &painter) {
        m_target = repaint;
    } else {
        m_own = std::make_unique<CPixelTarget>(painter, window);
        m_target = m_own.get();
    }
}

// ---- Work aside -------------------------------------------------------------

struct CAsideWork::CState {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

CAsideWork::CAsideWork(std::function<void()> work) : m_state(std::make_unique<CState>())
{
    m_state->work = std::move(work);
    CState* state = m_state.get();
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto aside = [state] {
        state->work();
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->finished.notify_one();
    };
    if (!pool || pool->contains(QThread::currentThread()) || !StartOnPool(*pool, aside, true)) {
        state->work();
        state->done = true;
    }
}

CAsideWork::CAsideWork() = default;
CAsideWork::CAsideWork(CAsideWork&& other) noexcept = default;

CAsideWork::~CAsideWork()
{
    Wait();
}

void CAsideWork::Wait()
{
    if (!m_state)
        return;
    std::unique_lock lock(m_state->mutex);
    m_state->finished.wait(lock, [this] { return m_state->done; });
}

// ---- Hatch ------------------------------------------------------------------

void CViewHatch::EnsureTile(int width)
{
    // One period of the pattern across the window, anchored at its origin.
    if (m_tile.width() >= width)
        return;
    m_tile = QImage(width, kHatchTileRows, QImage::Format_RGB32);
    QPainter tile(&m_tile);
    tile.fillRect(m_tile.rect(), ToColor(ViewColourOf(ViewColour::HatchBackground)));
    tile.fillRect(m_tile.rect(), QBrush(ToColor(ViewColourOf(ViewColour::Hatch)), Qt::CrossPattern));
}

void CViewHatch::Fill(CPixelTarget& target, const QRect& area)
{
    if (area.isEmpty())
        return;
    EnsureTile(std::max(target.Window().right() + 1, area.right() + 1));
    if (target.WritesStraight()) {
        WriteHatch({target.m_bits, target.m_stride, target.m_offsetX, target.m_offsetY}, m_tile, area & target.m_clip);
        return;
    }
    // Copied down the area from the tile.
    target.Flush();
    QPainter& painter = target.Painter();
    const int first = area.top() - ((area.top() % kHatchPeriod) + kHatchPeriod) % kHatchPeriod;
    for (int y = first; y <= area.bottom(); y += kHatchTileRows) {
        const int from = std::max(y, area.top()), to = std::min(y + kHatchTileRows - 1, area.bottom());
        painter.drawImage(QPoint(area.left(), from), m_tile, QRect(area.left(), from - y, area.width(), to - from + 1));
    }
}

CAsideWork CViewHatch::FillAside(CPixelTarget& target, std::vector<QRect> areas)
{
    if (!target.WritesStraight()) {
        for (const QRect& area : areas)
            Fill(target, area);
        return {};
    }
    if (areas.empty())
        return {};
    EnsureTile(target.Window().right() + 1);
    return CAsideWork([rows = CImageRows{target.m_bits, target.m_stride, target.m_offsetX, target.m_offsetY},
                       clip = target.m_clip, &tile = m_tile, areas = std::move(areas)] {
        for (const QRect& part : areas)
            WriteHatch(rows, tile, part & clip);
    });
}
