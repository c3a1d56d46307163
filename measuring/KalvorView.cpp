#include "measuring/KalvorView.h"

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/MainFrame.h"
#include "measuring/Raster.h"
#include "measuring/ViewInteraction.h"
#include "measuring/ViewOverlay.h"
#include "platform/ui/Frame.h"

#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <memory>
#include <vector>

namespace {

// The image fitted into the window, centred, proportions kept; the layer
// picture stretched over the window with its transparent colour left out.
constexpr uint32_t kImageFlags = CImage::drawRealizePalette | CImage::drawBackgroundPalette |
                                 CImage::drawCentreHorizontally | CImage::drawCentreVertically |
                                 CImage::drawEnlargeWidth | CImage::drawShrinkWidth | CImage::drawEnlargeHeight |
                                 CImage::drawShrinkHeight | CImage::drawKeepProportions;
constexpr uint32_t kLayerFlags = CImage::drawRealizePalette | CImage::drawCentreHorizontally |
                                 CImage::drawCentreVertically | CImage::drawEnlargeWidth | CImage::drawShrinkWidth |
                                 CImage::drawEnlargeHeight | CImage::drawShrinkHeight | CImage::drawKeepProportions |
                                 CImage::drawTransparent;
static_assert(kImageFlags == 0x1FF && kLayerFlags == 0x9FD);

constexpr uint32_t kWhite = 0x00FFFFFF;

// The image is drawn in bands of window rows, so that the block each
// drawing converts stays within this size whatever the window's size: a
// full-HD window in one block, larger ones in several.
constexpr int64_t kImageBandBytes = int64_t(9) << 20;
// Rows of one period of the margins' hatch.
constexpr int kHatchPeriod = 8;
// Rows of the hatch copied at once: whole periods.
constexpr int kHatchTileRows = 8 * kHatchPeriod;

QColor ToColor(CRgb c)
{
    return QColor(c.red, c.green, c.blue);
}

uint32_t ToColorRef(CRgb c)
{
    return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16;
}

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The covering layout stretches the visible part over the whole window,
// each axis at its own scale, as the mappings do; the other layouts fit it
// with its proportions kept.
uint32_t FlagsForLayout(uint32_t flags, int layout)
{
    return layout == layoutCovers ? flags & ~uint32_t(CImage::drawKeepProportions) : flags;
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

} // namespace

// The rows of an image a repaint writes into straight, in window
// coordinates: pixel (x, y) is bits[(y + offsetY) * stride + x + offsetX].
struct CImageRows {
    QRgb* bits = nullptr;
    qsizetype stride = 0;
    int offsetX = 0, offsetY = 0;
};

// The pixels of the shapes worked out here. Painting on a 32-bit image
// without transform, clip or blending (a repaint into an image, or a
// widget's repaint into its window's backing image), they are written
// straight into it; otherwise they are gathered by colour and handed to the
// painter in one call, in drawing order.
struct CPixelTarget {
    CPixelTarget(QPainter& p, const QRect& window) : painter(p), clip(window)
    {
        // The device the engine really paints on: for a widget's repaint, the
        // window's backing image, the widget's part of it clipped to the
        // region being repainted.
        QPaintEngine* engine = painter.paintEngine();
        QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
        if (painter.hasClipping())
            clip &= painter.clipBoundingRect().toAlignedRect();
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
        offsetX = int(t.dx());
        offsetY = int(t.dy());
        clip &= image->rect().translated(-offsetX, -offsetY);
        if (!system.isEmpty())
            clip &= system.boundingRect().translated(-offsetX, -offsetY);
        stride = image->bytesPerLine() / int(sizeof(QRgb));
        bits = reinterpret_cast<QRgb*>(image->bits()); // detached: no copy, the painter's own pixels
    }
    ~CPixelTarget() { Flush(); }
    CImageRows Rows() const { return {bits, stride, offsetX, offsetY}; }
    CPixelTarget(const CPixelTarget&) = delete;
    CPixelTarget& operator=(const CPixelTarget&) = delete;

    void Use(CRgb c)
    {
        const QRgb wanted = qRgb(c.red, c.green, c.blue);
        if (wanted != colour)
            Flush();
        colour = wanted;
    }
    void Plot(int x, int y)
    {
        if (bits)
            bits[qsizetype(y + offsetY) * stride + (x + offsetX)] = colour;
        else
            pending.emplace_back(x, y);
    }
    // Before the painter itself draws, so that later shapes stay on top.
    void Flush()
    {
        if (pending.empty())
            return;
        QPen pen{QColor(colour)};
        pen.setWidth(1);
        painter.setPen(pen);
        painter.drawPoints(pending.data(), int(pending.size()));
        pending.clear();
    }

    QPainter& painter;
    QRect clip;
    QRgb* bits = nullptr;
    qsizetype stride = 0;
    int offsetX = 0, offsetY = 0;
    QRgb colour = 0;
    std::vector<QPoint> pending;
};

// The repaint's target when the primitive draws on the repaint's painter,
// else a target of its own for this one shape.
struct CPixelBatch {
    CPixelBatch(const CKalvorView& view, QPainter& painter)
    {
        if (view.m_pPixels && &view.m_pPixels->painter == &painter) {
            target = view.m_pPixels;
        } else {
            own = std::make_unique<CPixelTarget>(painter, view.rect());
            target = own.get();
        }
    }
    CPixelTarget* operator->() const { return target; }
    CPixelTarget* target = nullptr;
    std::unique_ptr<CPixelTarget> own;
};

CKalvorView::CKalvorView()
{
    // The drawing covers the whole window: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    MapCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
}

CKalvorView::~CKalvorView()
{
    // The second-window command works again once a window has gone. While
    // the main window itself is being destroyed it is no CMainFrame any more.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWindow.data()))
        frame->m_bSecondWindow = false;
}

CKalvorDoc* CKalvorView::GetDocument() const
{
    return dynamic_cast<CKalvorDoc*>(CView::GetDocument());
}

CMainFrame* CKalvorView::MainFrame() const
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetHost()))
        if (auto* frame = dynamic_cast<CMainFrame*>(child->GetMDIFrame()))
            return frame;
    return KalvorApp().m_pMainFrame;
}

CRect CKalvorView::WindowRectInMainFrame(bool secondWindow) const
{
    const CKalvorDoc* doc = GetDocument();
    const CMainFrame* frame = MainFrame();
    const int panelWidth = doc ? doc->m_runner.PanelWidth() : 0;
    QSize area = size();
    if (frame && frame->GetMDIClient())
        area = frame->GetMDIClient()->viewport()->size();
    return ViewWindowRect(area.width(), area.height(), panelWidth, secondWindow);
}

void CKalvorView::PlaceWindow(const CRect& rect)
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetHost())) {
        child->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        child->setGeometry(ToQRect(rect));
        child->update();
    }
    const CKalvorDoc* doc = GetDocument();
    m_view.InitialUpdate(rect, doc ? doc->m_nImageWidth : 0, doc ? doc->m_nImageHeight : 0);
    update();
}

void CKalvorView::OnInitialUpdate()
{
    CMainFrame* frame = MainFrame();
    m_pMainWindow = frame;
    if (CKalvorDoc* doc = GetDocument())
        doc->m_bKeepView = false;
    PlaceWindow(WindowRectInMainFrame(frame && frame->m_bSecondWindow));
    CView::OnInitialUpdate();
}

void CKalvorView::OnWindowNew()
{
    CMainFrame* frame = MainFrame();
    CKalvorDoc* doc = GetDocument();
    if (!frame || !doc)
        return;
    const std::vector<CView*> before = doc->GetViews();
    if (!frame->OpenSecondWindow())
        return;
    // The new window goes to the right half. The frame raises its flag once
    // the window is open, after the window's first update, so it is placed
    // again here.
    for (CView* view : doc->GetViews()) {
        auto* added = dynamic_cast<CKalvorView*>(view);
        if (added && std::find(before.begin(), before.end(), view) == before.end())
            added->PlaceWindow(added->WindowRectInMainFrame(true));
    }
    // This window takes the left half and centres on the image point a
    // quarter of the way across what it showed.
    const CRect left = WindowRectInMainFrame(false);
    const CRect half = LeftHalfWindowRect(left.right, left.bottom, 0);
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetHost())) {
        child->setGeometry(ToQRect(half));
        child->update();
    }
    m_view.MadeRoomForSecondWindow(half);
    update();
}

// ---- Drawing --------------------------------------------------------------

void CKalvorView::DrawCross(QPainter& painter, int x, int y, CRgb colour) const
{
    const CCross cross = CrossLines(x, y, m_bBigCrosses, m_nPenWidth);
    DrawSegment(painter, cross.first.from, cross.first.to, colour);
    DrawSegment(painter, cross.second.from, cross.second.to, colour);
}

void CKalvorView::DrawSegment(QPainter& painter, CPoint from, CPoint to, CRgb colour) const
{
    CPixelBatch pixels(*this, painter);
    if (m_nPenWidth > 1) {
        pixels->Flush();
        UseSolidPen(painter, colour, m_nPenWidth, CapFor(m_nPenWidth));
        const double d = PixelCentreOffset(m_nPenWidth);
        painter.drawLine(QLineF(from.x + d, from.y + d, to.x + d, to.y + d));
        return;
    }
    pixels->Use(colour);
    CPixelTarget* target = pixels.target;
    raster::Line(from.x, from.y, to.x, to.y, target->clip, [target](int x, int y) { target->Plot(x, y); });
}

void CKalvorView::DrawCircle(QPainter& painter, CPoint centre, CPoint point, CRgb colour) const
{
    const int r = CircleRadius(centre, point);
    // Nothing of a circle shows when it runs round the whole window.
    const QRect window = rect();
    const auto inside = [&](int x, int y) { return std::hypot(double(x) - centre.x, double(y) - centre.y) < r - m_nPenWidth - 1; };
    if (inside(window.left(), window.top()) && inside(window.right() + 1, window.top()) &&
        inside(window.left(), window.bottom() + 1) && inside(window.right() + 1, window.bottom() + 1))
        return;
    CPixelBatch pixels(*this, painter);
    pixels->Use(colour);
    CPixelTarget* target = pixels.target;
    const auto plot = [target](int x, int y) { target->Plot(x, y); };
    if (m_nPenWidth > 1)
        raster::Ring(centre.x, centre.y, r, m_nPenWidth, target->clip, plot);
    else
        raster::Circle(centre.x, centre.y, r, target->clip, plot);
}

void CKalvorView::DrawAngleArc(QPainter& painter, CPoint vertex, CPoint p1, CPoint p2, bool f1, bool f2,
                               CRgb colour) const
{
    const CArcShape arc = AngleArc(vertex, p1, p2, f1, f2);
    // A circle: the square is centred on the vertex.
    const int r = arc.square.Width() / 2;
    const raster::CSector sector(int64_t(arc.start.x) - vertex.x, int64_t(arc.start.y) - vertex.y,
                                 int64_t(arc.end.x) - vertex.x, int64_t(arc.end.y) - vertex.y);
    CPixelBatch pixels(*this, painter);
    pixels->Use(colour);
    CPixelTarget* target = pixels.target;
    const auto plot = [target](int x, int y) { target->Plot(x, y); };
    const int cx = (arc.square.left + arc.square.right) / 2, cy = (arc.square.top + arc.square.bottom) / 2;
    if (m_nPenWidth > 1)
        raster::RingArc(cx, cy, r, m_nPenWidth, sector, target->clip, plot);
    else
        raster::Arc(cx, cy, r, sector, target->clip, plot);
}

namespace {

// The hatch written straight into a target's image over `fill` (inside the
// target's clip), row by row from `tile`, which holds the pattern across the
// window anchored at its origin.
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

// Work handed to Qt's thread pool while this thread goes on, waited for
// when it goes out of scope at the latest; done here at once when the pool
// has no thread free.
class CAsideWork {
public:
    explicit CAsideWork(std::function<void()> work) : m_work(std::move(work))
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        if (!pool || pool->contains(QThread::currentThread()) || !pool->tryStart([this] {
                m_work();
                const std::lock_guard lock(m_mutex);
                m_done = true;
                m_finished.notify_one();
            })) {
            m_work();
            m_done = true;
        }
    }
    ~CAsideWork() { Wait(); }
    CAsideWork(const CAsideWork&) = delete;
    CAsideWork& operator=(const CAsideWork&) = delete;

    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_done; });
    }

private:
    std::function<void()> m_work;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
};

} // namespace

void CKalvorView::EnsureHatchTile(int width)
{
    // One period of the pattern across the window, anchored at its origin.
    if (m_hatchTile.width() >= width)
        return;
    m_hatchTile = QImage(width, kHatchTileRows, QImage::Format_RGB32);
    QPainter tile(&m_hatchTile);
    tile.fillRect(m_hatchTile.rect(), ToColor(ViewColourOf(ViewColour::HatchBackground)));
    tile.fillRect(m_hatchTile.rect(), QBrush(ToColor(ViewColourOf(ViewColour::Hatch)), Qt::CrossPattern));
}

void CKalvorView::DrawHatch(QPainter& painter, const QRect& area)
{
    if (area.isEmpty())
        return;
    EnsureHatchTile(std::max(this->width(), area.right() + 1));
    const CPixelTarget target(painter, rect());
    if (target.bits) {
        WriteHatch(target.Rows(), m_hatchTile, area & target.clip);
        return;
    }
    // Copied down the area from the tile.
    const int first = area.top() - ((area.top() % kHatchPeriod) + kHatchPeriod) % kHatchPeriod;
    for (int y = first; y <= area.bottom(); y += kHatchTileRows) {
        const int from = std::max(y, area.top()), to = std::min(y + kHatchTileRows - 1, area.bottom());
        painter.drawImage(QPoint(area.left(), from), m_hatchTile,
                          QRect(area.left(), from - y, area.width(), to - from + 1));
    }
}

void CKalvorView::DrawLayers(QPainter& painter, const QRect& client)
{
    CKalvorDoc* doc = GetDocument();
    CScenarioRunner& runner = doc->m_runner;
    if (runner.IsScalePhase())
        return;
    for (const auto& group : doc->m_scenario.m_layerLists) {
        if (group->m_nState == stateNone)
            continue;
        const int key = LayerKey(group->m_nId, group->m_nSelected);
        const CLayer* layer = nullptr;
        for (const auto& loaded : runner.Layers())
            if (loaded->m_nKey == key)
                layer = loaded.get();
        if (!layer || layer->m_points.empty() || layer->m_picture.IsEmpty())
            continue;

        // A turned, recoloured copy; the loaded layer itself never changes.
        CImage picture;
        picture.Copy(layer->m_picture);
        const int w = picture.GetWidth(), h = picture.GetHeight();
        const bool mirror = group->m_nMirror != 0;
        if (!picture.Rotate(-group->m_dRotation / kDegreesPerRadian, mirror))
            continue;
        const CPictureSpot spot = AnchorInTurnedPicture(w, h, layer->m_points.front()->m_pt, mirror,
                                                        group->m_dRotation, picture.GetWidth(), picture.GetHeight());
        picture.ReplaceColor(kWhite, ToColorRef(LayerColour(group->m_nColour)));

        CRect source{0, 0, picture.GetWidth(), picture.GetHeight()};
        const CPoint anchor = runner.GetPointPosition(group->m_nAnchorId);
        if (m_view.ComputeLayerRect(source, anchor, spot.x, spot.y, doc->PixelsToMm(layer->m_dPixelsPerMm)))
            picture.Draw(painter, client, FlagsForLayout(kLayerFlags, m_view.m_nFitMode), ToQRect(source));
    }
}

void CKalvorView::OnDraw(QPainter& painter)
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    m_bNoFrameDrawn = true;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const CScenarioRunner& runner = doc->m_runner;

    // The layout stands unless a zoom, a resize, a first update or a second
    // window asked for a new one; after a point command it stands whatever
    // happens, as long as the window kept its size.
    const CRect client{0, 0, width(), height()};
    int layout;
    if (doc->m_bKeepView && m_view.m_nFitMode != layoutNone && m_view.m_rcClient == client)
        layout = m_view.m_nFitMode;
    else
        layout = m_view.PrepareForDrawing(client, doc->m_nImageWidth, doc->m_nImageHeight);
    doc->m_bKeepView = false;
    if (layout == layoutNone)
        return;
    const QRect clientRect = ToQRect(m_view.m_rcClient);

    // The part of the window the image covers: the window less its margins
    // (and a pixel of rounding each side).
    QRect imageArea = clientRect;
    const int margin = m_view.m_nMargin;
    if (layout == layoutFullWidth || (layout == layoutWhole && m_view.m_nMarginAxis == marginsLeftRight))
        imageArea.adjust(margin - 1, 0, 1 - margin, 0);
    else if (layout == layoutFullHeight || (layout == layoutWhole && m_view.m_nMarginAxis == marginsTopBottom))
        imageArea.adjust(0, margin - 1, 0, 1 - margin);
    imageArea &= clientRect;

    // Margins: a cross-hatch on black, reaching one pixel under the image
    // so that no rounding seam between them keeps old pixels. Written
    // straight into an image, the margins away from the image are hatched
    // on another thread while the image is drawn; the pixels near it come
    // first, here, so that the image lies over them.
    std::unique_ptr<CAsideWork> asideHatch;
    if (layout != layoutCovers || !runner.IsImageLoaded()) {
        std::vector<QRect> areas;
        for (const CRect& area : m_view.HatchedAreas(runner.IsImageLoaded()))
            areas.push_back(ToQRect(area).adjusted(-1, -1, 1, 1) & clientRect);
        const CPixelTarget target(painter, rect());
        if (target.bits && runner.IsImageLoaded()) {
            EnsureHatchTile(width());
            const QRect nearImage = imageArea.adjusted(-3, -3, 3, 3);
            QRegion away;
            for (const QRect& area : areas) {
                DrawHatch(painter, area & nearImage);
                away += QRegion(area) - QRegion(nearImage);
            }
            const QImage& tile = m_hatchTile;
            asideHatch = std::make_unique<CAsideWork>([rows = target.Rows(), clip = target.clip, &tile, away] {
                for (const QRect& part : away)
                    WriteHatch(rows, tile, part & clip);
            });
        } else {
            for (const QRect& area : areas)
                DrawHatch(painter, area);
        }
    }

    const uint32_t flags = FlagsForLayout(kImageFlags, layout);
    const QRect source = ToQRect(m_view.m_rcVisible);
    // The bands count the pixels the image covers; one band when that block
    // is small enough, without a clip.
    const int64_t rowBytes = 4 * int64_t(std::max(imageArea.width(), 1));
    if (rowBytes * imageArea.height() <= kImageBandBytes) {
        doc->m_image.Draw(painter, clientRect, flags, source);
    } else {
        const int bandRows = int(std::max<int64_t>(64, kImageBandBytes / rowBytes));
        for (int top = clientRect.top(); top <= clientRect.bottom(); top += bandRows) {
            painter.save();
            painter.setClipRect(QRect(clientRect.left(), top, clientRect.width(), bandRows), Qt::IntersectClip);
            doc->m_image.Draw(painter, clientRect, flags, source);
            painter.restore();
        }
    }
    if (asideHatch)
        asideHatch->Wait();
    DrawLayers(painter, clientRect);

    m_nPenWidth = PenWidthFromSize(KalvorApp().m_nPenSize);
    m_bBigCrosses = KalvorApp().m_bBigCross;

    const COverlayInput input = runner.Drawing();
    painter.setBrush(Qt::NoBrush);
    QPoint position;
    CPixelTarget pixels(painter, rect());
    m_pPixels = &pixels;
    struct Detach {
        CPixelTarget*& target;
        ~Detach() { target = nullptr; }
    } detach{m_pPixels};
    for (const COverlayItem& item : BuildOverlay(m_view, input)) {
        const CRgb colour = ViewColourOf(item.colour);
        switch (item.shape) {
        case OverlayShape::Cross:
            DrawCross(painter, item.a.x, item.a.y, colour);
            break;
        case OverlayShape::Line:
            DrawSegment(painter, item.a, item.b, colour);
            break;
        case OverlayShape::Circle:
            DrawCircle(painter, item.a, item.b, colour);
            break;
        case OverlayShape::Arc:
            DrawAngleArc(painter, item.a, item.b, item.c, item.f1, item.f2, colour);
            break;
        case OverlayShape::OutlineStart:
            position = QPoint(item.a.x, item.a.y);
            break;
        case OverlayShape::OutlineStep:
            DrawSegment(painter, CPoint{position.x(), position.y()}, item.a, colour);
            position = QPoint(item.a.x, item.a.y);
            break;
        }
    }
}

// ---- Mouse and window -----------------------------------------------------------

void CKalvorView::OnLButtonDown(bool shift, bool ctrl, QPoint point)
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    const CScenarioRunner& runner = doc->m_runner;
    CMouseState state;
    state.imageLoaded = runner.IsImageLoaded();
    state.measures = runner.MeasureCount();
    state.hasCurrentPoint = runner.CurrentPoint() != nullptr;
    state.scalePhase = runner.IsScalePhase();
    state.zoomStep = m_view.m_dZoomStep;
    state.fitStep = m_view.m_dFitStep;
    CPoint image{point.x(), point.y()};
    if (m_view.ClientToImage(image))
        state.imagePoint = image;
    CarryOut(DispatchMouse(MouseButton::Left, CModifiers{shift, ctrl, false}, CPoint{point.x(), point.y()}, state));
}

void CKalvorView::OnRButtonDown(bool shift, bool ctrl, QPoint point)
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    CMouseState state;
    state.imageLoaded = doc->m_runner.IsImageLoaded();
    state.measures = doc->m_runner.MeasureCount();
    state.zoomStep = m_view.m_dZoomStep;
    state.fitStep = m_view.m_dFitStep;
    CarryOut(DispatchMouse(MouseButton::Right, CModifiers{shift, ctrl, false}, CPoint{point.x(), point.y()}, state));
}

void CKalvorView::CarryOut(const CViewAction& action)
{
    CKalvorDoc* doc = GetDocument();
    CScenarioRunner& runner = doc->m_runner;
    switch (action.kind) {
    case ViewActionKind::None:
        return;
    case ViewActionKind::ZoomIn:
        if (m_view.ZoomIn(action.clientPoint))
            update();
        return;
    case ViewActionKind::ZoomOut:
        if (m_view.ZoomOut(action.clientPoint))
            update();
        return;
    case ViewActionKind::StepPoint:
        runner.StepPoint(true);
        return;
    case ViewActionKind::StepMeasure:
        runner.StepMeasure(true);
        return;
    case ViewActionKind::ShowPosition:
    case ViewActionKind::PlacePoint:
    case ViewActionKind::PlaceScalePoint:
        break;
    }

    const CPoint at = action.imagePoint;
    runner.ShowPosition(at);
    if (action.kind == ViewActionKind::ShowPosition)
        return;
    const bool placed = action.kind == ViewActionKind::PlacePoint ? runner.PlaceCurrentPoint(at)
                                                                  : runner.PlaceScalePoint(at);
    if (!placed)
        return;
    // The layout does not move for a placed point.
    doc->m_bKeepView = true;
    doc->UpdateAllViews();
    doc->SetModifiedFlag(true);
}

void CKalvorView::mousePressEvent(QMouseEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(shift, ctrl, point);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(shift, ctrl, point);
    event->accept();
}

void CKalvorView::resizeEvent(QResizeEvent* event)
{
    m_view.Resized();
    CView::resizeEvent(event);
}
