/*
 * Paints a measurement document and turns mouse clicks and menu commands into calls on the
 * document's scenario runner. OnDraw asks PlanPaint for a layout, hatches the margins (partly on
 * another thread), draws the image band by band, then the layer pictures, then the overlay items
 * from BuildOverlay. The drawing primitives write through m_pPixels, which points at a target only
 * while OnDraw runs. Commands that change the measurement set the document's m_bKeepView before
 * UpdateAllViews so the next paint keeps the current layout, and OnDraw clears it again. The
 * selection frame is drawn by XOR: DrawFrame erases the old outline and draws the new one in one
 * synchronous repaint that paintEvent recognises.
 */
#include "measuring/KalvorView.h"

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/MainFrame.h"
#include "measuring/WindowCapture.h"
#include "measuring/core/MeasurementNames.h"
#include "measuring/view/ImageCommands.h"
#include "measuring/view/PaintPlan.h"
#include "measuring/view/ViewInteraction.h"
#include "measuring/view/ViewOverlay.h"
#include "measuring/view/ViewPixels.h"
#include "model/Helpers.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The image fitted into the window, centred, proportions kept; the layer
// picture stretched over the window with its transparent colour left out.
constexpr uint32_t kImageFlags = CImage::drawRealizePalette | CImage::drawBackgroundPalette |
                                 CImage::drawCentreHorizontally | CImage::drawCentreVertically |
                                 CImage::drawEnlargeWidth | CImage::drawShrinkWidth | CImage::drawEnlargeHeight |
                                 CImage::drawShrinkHeight | CImage::drawKeepProportions;
// Unlike kImageFlags, this leaves out the background palette and adds transparency, so the layer's
// transparent colour lets the image show through.
constexpr uint32_t kLayerFlags = CImage::drawRealizePalette | CImage::drawCentreHorizontally |
                                 CImage::drawCentreVertically | CImage::drawEnlargeWidth | CImage::drawShrinkWidth |
                                 CImage::drawEnlargeHeight | CImage::drawShrinkHeight | CImage::drawKeepProportions |
                                 CImage::drawTransparent;
// Pins the combined values so a change in CImage's flag bits shows up at compile time rather than
// as a different drawing.
static_assert(kImageFlags == 0x1FF && kLayerFlags == 0x9FD);

// The colour in a layer picture that DrawLayers swaps for the group's chosen colour, in the same
// byte order that ToColorRef produces.
constexpr uint32_t kWhite = 0x00FFFFFF;

// A scenario of that name takes no automatic placement.
constexpr const char* kDefaultScenarioName = "Default";

const char* const kMsgNotAvailable = "Traitement non disponible";
const char* const kCaptureTitle = "Enregistrement de la capture de fenêtre :";
const char* const kCaptureFilter = "Images (BMP)|*.bmp||";
const char* const kMsgCaptureNotWritten = "La capture de fenêtre n'a pas pu être enregistrée :";

// Red goes in the low byte, green in the next, blue in the third; for example red 1, green 2, blue
// 3 gives 0x030201.
uint32_t ToColorRef(CRgb c)
{
    return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16;
}

// CRect keeps edges and QRect a size: left 10, right 30 gives a QRect of width 20 whose right() is
// 29.
QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The covering layout stretches the visible part over the whole window,
// each axis at its own scale, as the mappings do; the other layouts fit it
// with its proportions kept.
uint32_t FlagsForLayout(uint32_t flags, int layout)
{
    // Clearing keep-proportions lets each axis take its own scale.
    return layout == layoutCovers ? flags & ~uint32_t(CImage::drawKeepProportions) : flags;
}

} // namespace

// Each MapCommand ties a command id to one handler of this view; the ids come from the menus and
// accelerators.
CKalvorView::CKalvorView()
{
    // The drawing covers the whole window: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    MapCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    MapCommand(ID_LAYER_LARGER, [this] { OnLayerBigger(); });
    MapCommand(ID_LAYER_SMALLER, [this] { OnLayerSmaller(); });
    MapCommand(ID_LAYER_TURN_ANTICLOCKWISE, [this] { OnLayerTurnLeftFine(); });
    MapCommand(ID_LAYER_TURN_CLOCKWISE, [this] { OnLayerTurnRightFine(); });
    MapCommand(ID_LAYER_FAST_ANTICLOCKWISE, [this] { OnLayerTurnLeftFast(); });
    MapCommand(ID_LAYER_FAST_CLOCKWISE, [this] { OnLayerTurnRightFast(); });
    MapCommand(ID_LAYER_FLIP, [this] { OnLayerMirror(); });
    MapCommand(ID_LAYER_COLOUR, [this] { OnLayerColour(); });
    MapCommand(ID_LAYER_UP, [this] { OnLayerUp(); });
    MapCommand(ID_LAYER_DOWN, [this] { OnLayerDown(); });
    MapCommand(ID_LAYER_LEFT, [this] { OnLayerLeft(); });
    MapCommand(ID_LAYER_RIGHT, [this] { OnLayerRight(); });
    // The selection frame follows the mouse, buttons up or down.
    setMouseTracking(true);
    MapCommand(ID_SELECTION_FRAME, [this] { OnFrameToggle(); });
    MapCommand(ID_FRAME_LARGER, [this] { OnFrameBigger(); });
    MapCommand(ID_FRAME_SMALLER, [this] { OnFrameSmaller(); });
    MapCommand(ID_PROCESS, [this] { EqualizeSelection(); });
    MapCommand(ID_AUTO_PLACE, [this] { AutoPlacePoint(); });
    MapCommand(ID_CLOSE_SHAPE, [this] { OnFinishShape(); });
    MapCommand(ID_NEGATIVE, [this] { OnNegative(); });
    MapCommand(ID_CAPTURE_WINDOW, [this] { CaptureView(); });
}

CKalvorView::~CKalvorView()
{
    // The second-window command works again once a window has gone. While
    // the main window itself is being destroyed it is no CMainFrame any more.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWindow.data()))
        frame->m_bSecondWindow = false;
}

// Null when the view has no document or one of another type.
CKalvorDoc* CKalvorView::GetDocument() const
{
    return dynamic_cast<CKalvorDoc*>(CView::GetDocument());
}

// The frame holding this view's MDI child comes first; the application's main frame is the
// fallback when the view is not hosted that way.
CMainFrame* CKalvorView::MainFrame() const
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetHost()))
        if (auto* frame = dynamic_cast<CMainFrame*>(child->GetMDIFrame()))
            return frame;
    return KalvorApp().GetMainFrame();
}

// The room to fill is the MDI client's viewport when there is one, else the view's own size;
// ViewWindowRect takes it with the document's panel width and whether the rect is for the second
// window.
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

// The maximise button is taken away before the child is moved, and the view's mapping is reset for
// the new rect and the image size, which counts as 0 by 0 without a document.
void CKalvorView::PlaceWindow(const CRect& rect)
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetHost())) {
        child->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        child->setGeometry(ToQRect(rect));
        child->update();
    }
    const CKalvorDoc* doc = GetDocument();
    m_view.InitialUpdate(rect, doc ? doc->GetImageWidth() : 0, doc ? doc->GetImageHeight() : 0);
    update();
}

// The main window is remembered for the destructor; clearing m_bKeepView makes the first paint lay
// the image out afresh.
void CKalvorView::OnInitialUpdate()
{
    CMainFrame* frame = MainFrame();
    m_pMainWindow = frame;
    if (CKalvorDoc* doc = GetDocument())
        doc->m_bKeepView = false;
    PlaceWindow(WindowRectInMainFrame(frame && frame->m_bSecondWindow));
    CView::OnInitialUpdate();
}

// The views listed before opening tell the new view apart from the old ones afterwards.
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
    // The left half is derived from the full window rect's right and bottom edges.
    const CRect half = LeftHalfWindowRect(left.right, left.bottom, 0);
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetHost())) {
        child->setGeometry(ToQRect(half));
        child->update();
    }
    // The view's mapping moves so that the chosen image point stays centred in the narrower
    // window.
    m_view.MadeRoomForSecondWindow(half);
    update();
}

// ---- Drawing --------------------------------------------------------------

void CKalvorView::DrawCross(QPainter& painter, int x, int y, CRgb colour) const
{
    // CrossLines gives the two strokes of the cross, sized by the big-cross setting and the pen
    // width.
    const CCross cross = CrossLines(x, y, m_bBigCrosses, m_nPenWidth);
    DrawSegment(painter, cross.first.from, cross.first.to, colour);
    DrawSegment(painter, cross.second.from, cross.second.to, colour);
}

void CKalvorView::DrawSegment(QPainter& painter, CPoint from, CPoint to, CRgb colour) const
{
    // m_pPixels is set only inside OnDraw, so these primitives are only for use during a paint.
    CPixelBatch pixels(m_pPixels, painter, rect());
    pixels->Line(from, to, colour, m_nPenWidth);
}

void CKalvorView::DrawCircle(QPainter& painter, CPoint centre, CPoint point, CRgb colour) const
{
    // The radius is the distance from the centre to the second point.
    const int r = CircleRadius(centre, point);
    // Nothing of a circle shows when it runs round the whole window.
    const QRect window = rect();
    // A corner counts as inside only when the whole stroke, pen width plus one pixel, passes
    // beyond it; with a 100 by 100 window, centre (50,50), pen 2 and radius 80, the limit is 77
    // and each corner lies about 70.7 away, so nothing is drawn. The +1 reaches past QRect's
    // right() and bottom(), which are the last pixels.
    const auto inside = [&](int x, int y) { return std::hypot(double(x) - centre.x, double(y) - centre.y) < r - m_nPenWidth - 1; };
    if (inside(window.left(), window.top()) && inside(window.right() + 1, window.top()) &&
        inside(window.left(), window.bottom() + 1) && inside(window.right() + 1, window.bottom() + 1))
        return;
    CPixelBatch pixels(m_pPixels, painter, rect());
    pixels->Circle(centre, r, colour, m_nPenWidth);
}

void CKalvorView::DrawAngleArc(QPainter& painter, CPoint vertex, CPoint p1, CPoint p2, bool f1, bool f2,
                               CRgb colour) const
{
    CPixelBatch pixels(m_pPixels, painter, rect());
    pixels->Arc(AngleArc(vertex, p1, p2, f1, f2), vertex, colour, m_nPenWidth);
}

void CKalvorView::DrawLayers(QPainter& painter, const QRect& client)
{
    CKalvorDoc* doc = GetDocument();
    CScenarioRunner& runner = doc->m_runner;
    // No layers are shown while the scale is being set.
    if (runner.IsScalePhase())
        return;
    for (const auto& group : doc->m_scenario.m_layerLists) {
        if (group->m_nState == stateNone)
            continue;
        // When several loaded layers share the key, the last one listed is drawn.
        const int key = LayerKey(group->m_nId, group->m_nSelected);
        const CLayer* layer = nullptr;
        for (const auto& loaded : runner.Layers())
            if (loaded->m_nKey == key)
                layer = loaded.get();
        // A layer needs an anchor point and a picture to be placed.
        if (!layer || layer->m_points.empty() || layer->m_picture.IsEmpty())
            continue;

        // A turned, recoloured copy; the loaded layer itself never changes.
        CImage picture;
        picture.Copy(layer->m_picture);
        const int w = picture.GetWidth(), h = picture.GetHeight();
        const bool mirror = group->m_nMirror != 0;
        // The group's rotation is in degrees and turned the opposite way for Rotate; a failed
        // rotation skips this layer only.
        if (!picture.Rotate(-group->m_dRotation / kDegreesPerRadian, mirror))
            continue;
        // The anchor's spot is worked out in the turned, possibly mirrored picture, whose size
        // differs from the original w by h.
        const CPictureSpot spot = AnchorInTurnedPicture(w, h, layer->m_points.front()->m_pt, mirror,
                                                        group->m_dRotation, picture.GetWidth(), picture.GetHeight());
        picture.ReplaceColor(kWhite, ToColorRef(LayerColour(group->m_nColour)));

        // ComputeLayerRect narrows source to the part that lands in the window and returns false
        // when none of it does.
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
    // The repaint wipes the selection frame, so it counts as not drawn; paintEvent draws it again
    // afterwards.
    m_bNoFrameDrawn = true;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const CScenarioRunner& runner = doc->m_runner;
    // Where this repaint's own pixels go; the primitives use it meanwhile.
    CPixelTarget pixels(painter, rect());
    m_pPixels = &pixels;
    // The guard clears m_pPixels on every way out of OnDraw, early returns included, so no
    // primitive keeps a pointer to this finished target.
    struct Detach {
        CPixelTarget*& target;
        ~Detach() { target = nullptr; }
    } detach{m_pPixels};

    const CPaintPlan plan = PlanPaint(m_view, CPaintRequest{CRect{0, 0, width(), height()}, doc->GetImageWidth(),
                                                            doc->GetImageHeight(), doc->m_bKeepView,
                                                            runner.IsImageLoaded(), pixels.WritesStraight()});
    // The keep-layout request is used up by this one paint.
    doc->m_bKeepView = false;
    if (plan.layout == layoutNone)
        return;
    const QRect clientRect = ToQRect(m_view.m_rcClient);

    // Margins: a cross-hatch on black, partly on another thread while the
    // image is drawn.
    for (const CRect& area : plan.hatchFirst)
        m_hatch.Fill(pixels, ToQRect(area));
    // These margins are hatched on another thread while the image is drawn; Wait below must come
    // before anything else paints over them.
    std::vector<QRect> aside;
    for (const CRect& area : plan.hatchAside)
        aside.push_back(ToQRect(area));
    CAsideWork asideHatch = m_hatch.FillAside(pixels, std::move(aside));

    const uint32_t flags = FlagsForLayout(kImageFlags, plan.layout);
    const QRect source = ToQRect(m_view.m_rcVisible);
    // Without bands the image is drawn in one go; with bands each draw is clipped to its band.
    if (plan.imageBands.empty())
        doc->m_image.Draw(painter, clientRect, flags, source);
    for (const CRect& band : plan.imageBands) {
        painter.save();
        painter.setClipRect(ToQRect(band), Qt::IntersectClip);
        doc->m_image.Draw(painter, clientRect, flags, source);
        painter.restore();
    }
    asideHatch.Wait();
    DrawLayers(painter, clientRect);

    // Pen width and cross size are read on every paint, so new graphics preferences show at the
    // next repaint.
    m_nPenWidth = PenWidthFromSize(KalvorApp().GetPenSize());
    m_bBigCrosses = KalvorApp().UsesBigCross();

    const COverlayInput input = runner.Drawing();
    painter.setBrush(Qt::NoBrush);
    // Carries the last outline point from one OutlineStep to the next.
    QPoint position;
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

// ---- Layer planning ---------------------------------------------------------------

void CKalvorView::LayerPlanned(bool changed)
{
    CKalvorDoc* doc = GetDocument();
    // An unchanged plan neither repaints nor marks the document modified.
    if (!doc || !changed)
        return;
    doc->m_bKeepView = true;
    doc->UpdateAllViews();
    doc->SetModifiedFlag(true);
}

void CKalvorView::MoveLayer(int dx, int dy)
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    // The step is a fixed distance in millimetres turned into image pixels by the document's
    // scale.
    const int step = LayerMoveStep(doc->MmToPixels(kLayerMoveMm));
    const CRect& visible = m_view.m_rcVisible;
    // The runner also receives the visible part of the image along with the move.
    LayerPlanned(doc->m_runner.MoveLayerAnchor(dx * step, dy * step,
                                               CVisiblePart{visible.left, visible.top, visible.right, visible.bottom}));
}

void CKalvorView::OnLayerBigger()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.StepLayerFile(true));
}

void CKalvorView::OnLayerSmaller()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.StepLayerFile(false));
}

// Positive turns are anticlockwise, negative ones clockwise, as in the four turning handlers.
void CKalvorView::OnLayerTurnLeftFine()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.TurnLayer(kLayerFineTurn));
}

void CKalvorView::OnLayerTurnRightFine()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.TurnLayer(-kLayerFineTurn));
}

void CKalvorView::OnLayerTurnLeftFast()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.TurnLayer(kLayerFastTurn));
}

void CKalvorView::OnLayerTurnRightFast()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.TurnLayer(-kLayerFastTurn));
}

void CKalvorView::OnLayerMirror()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.MirrorLayer());
}

void CKalvorView::OnLayerColour()
{
    if (CKalvorDoc* doc = GetDocument())
        LayerPlanned(doc->m_runner.StepLayerColour());
}

void CKalvorView::OnLayerUp()
{
    MoveLayer(0, -1);
}

void CKalvorView::OnLayerDown()
{
    MoveLayer(0, 1);
}

void CKalvorView::OnLayerLeft()
{
    MoveLayer(-1, 0);
}

void CKalvorView::OnLayerRight()
{
    MoveLayer(1, 0);
}

// ---- Mouse and window -----------------------------------------------------------

void CKalvorView::OnLButtonDown(bool shift, bool ctrl, QPoint point)
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    const CScenarioRunner& runner = doc->m_runner;
    // A snapshot of the runner and zoom for DispatchMouse; imagePoint is set only when the click
    // maps onto the image.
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

// The right button needs no image point, current point or scale phase, so those fields stay at
// their defaults.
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

// Zooming and stepping finish here; only the three point actions go on below.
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
    // The position is shown for each of the three point actions before any point is placed.
    runner.ShowPosition(at);
    if (action.kind == ViewActionKind::ShowPosition)
        return;
    // PlacePoint places the current measurement point; the other case places a scale point.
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
    // Other buttons do nothing but are accepted all the same.
    event->accept();
}

void CKalvorView::resizeEvent(QResizeEvent* event)
{
    // The view's mapping learns of the new size before the base class handles the event.
    m_view.Resized();
    CView::resizeEvent(event);
}

void CKalvorView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
    CView::mouseMoveEvent(event);
}

// ---- The selection frame ------------------------------------------------------

std::optional<QPoint> CKalvorView::CursorInClient() const
{
    // Without a primary screen there is no cursor position to map.
    if (!QGuiApplication::primaryScreen())
        return std::nullopt;
    return mapFromGlobal(QCursor::pos());
}

// The pending outlines and the flag tell paintEvent to XOR only; repaint paints at once, so both
// can be cleared right after.
void CKalvorView::XorOnScreen(const std::vector<CRect>& outlines)
{
    if (outlines.empty())
        return;
    QRegion region;
    for (const CRect& r : outlines)
        region += ToQRect(r);
    m_pendingXor = outlines;
    m_bXorPaint = true;
    repaint(region);
    m_bXorPaint = false;
    m_pendingXor.clear();
}

void CKalvorView::paintEvent(QPaintEvent* event)
{
    const QColor frameColour(100, 200, 100);
    const auto xorOutlines = [&](QPainter& painter, const std::vector<CRect>& outlines) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (const CRect& r : outlines)
            painter.fillRect(ToQRect(r), frameColour);
    };
    if (m_bXorPaint && !m_pendingXor.empty()) {
        QRegion asked;
        for (const CRect& r : m_pendingXor)
            asked += ToQRect(r);
        // Only the frame changes: the rest of the window stays as painted.
        if (event->region().subtracted(asked).isEmpty()) {
            QPainter painter(this);
            xorOutlines(painter, m_pendingXor);
            m_pendingXor.clear();
            return;
        }
    }
    m_pendingXor.clear();
    // Read before the base paint, because OnDraw sets m_bNoFrameDrawn.
    const bool frameWasDrawn = m_bFrameShown && !m_bNoFrameDrawn;
    CView::paintEvent(event); // the repaint wipes the frame where it paints
    if (!frameWasDrawn)
        return;
    // A repaint of part of the window leaves the frame outside it on the
    // screen: the part inside is drawn again, so the frame stays whole.
    QRegion outline;
    for (const CRect& r : FrameOutline(m_ptFrame, m_nFrameHalfClient))
        outline += ToQRect(r);
    // When the whole outline lies inside the repainted region it is gone entirely and stays
    // erased; the next DrawFrame draws it without erasing first. Otherwise the painter is clipped
    // to the event's region, so XOR puts back only the wiped part.
    if (outline.subtracted(event->region()).isEmpty())
        return;
    QPainter painter(this);
    xorOutlines(painter, FrameOutline(m_ptFrame, m_nFrameHalfClient));
    m_bNoFrameDrawn = false;
}

void CKalvorView::DrawFrame(QPoint point)
{
    // Drawing the old outline again by XOR erases it; old and new outlines go out in one repaint.
    std::vector<CRect> outlines;
    if (!m_bNoFrameDrawn) {
        outlines = FrameOutline(m_ptFrame, m_nFrameHalfClient);
        m_bNoFrameDrawn = true;
    }
    if (!m_bFrameEraseOnly) {
        std::optional<QPoint> at = point;
        // At-cursor drawing uses the actual cursor position in place of the given point, and draws
        // nothing when there is none.
        if (m_bFrameAtCursor)
            at = CursorInClient();
        if (at) {
            // The frame's half size is converted to window pixels at each draw, so it follows zoom
            // changes.
            m_nFrameHalfClient = FrameHalfInClient(m_nFrameHalf, m_view);
            m_ptFrame = CPoint{at->x(), at->y()};
            const std::vector<CRect> drawn = FrameOutline(m_ptFrame, m_nFrameHalfClient);
            outlines.insert(outlines.end(), drawn.begin(), drawn.end());
            m_bNoFrameDrawn = false;
        }
    }
    XorOnScreen(outlines);
}

void CKalvorView::OnMouseMove(QPoint point)
{
    if (m_bFrameShown)
        DrawFrame(point);
}

void CKalvorView::OnFrameToggle()
{
    // Showing starts with nothing to erase; hiding runs DrawFrame in erase-only mode so the old
    // outline goes and no new one is drawn.
    if (!m_bFrameShown) {
        m_bFrameShown = true;
        m_bFrameEraseOnly = false;
        m_bNoFrameDrawn = true;
        DrawFrameAtCursor();
    } else {
        m_bFrameEraseOnly = true;
        DrawFrame(QPoint());
        m_bFrameEraseOnly = false;
        m_bFrameShown = false;
    }
    if (CMainFrame* frame = MainFrame())
        frame->CheckMenuItem(ID_SELECTION_FRAME, m_bFrameShown);
}

void CKalvorView::DrawFrameAtCursor()
{
    m_bFrameAtCursor = true;
    DrawFrame(QPoint());
    m_bFrameAtCursor = false;
}

void CKalvorView::OnFrameBigger()
{
    // The frame is redrawn only when GrowFrame reports a change; ShrinkFrame below works the same
    // way.
    if (m_bFrameShown && GrowFrame(m_nFrameHalf))
        DrawFrameAtCursor();
}

void CKalvorView::OnFrameSmaller()
{
    if (m_bFrameShown && ShrinkFrame(m_nFrameHalf))
        DrawFrameAtCursor();
}

// ---- Picture commands -------------------------------------------------------------

void CKalvorView::EqualizeSelection()
{
    CKalvorDoc* doc = GetDocument();
    // Needs the frame shown and an image; the cursor must lie in the window and on the image.
    if (!doc || !m_bFrameShown || !doc->m_runner.IsImageLoaded())
        return;
    const std::optional<QPoint> cursor = CursorInClient();
    if (!cursor || !rect().contains(*cursor))
        return;
    CPoint at{cursor->x(), cursor->y()};
    if (!m_view.ClientToImage(at))
        return;
    // An Unavailable result still repaints after its message; Outside leaves everything as it was.
    switch (EqualizeSquare(doc->m_image, doc->GetOriginalImage().GetColorType(), at, m_nFrameHalf, doc->GetImageWidth(),
                           doc->GetImageHeight())) {
    case SpreadResult::Outside:
        return;
    case SpreadResult::Unavailable:
        AfxMessageBox(QString::fromUtf8(kMsgNotAvailable));
        break;
    case SpreadResult::Spread:
        break;
    }
    // The picture changed, not the measurement.
    doc->m_bKeepView = true;
    doc->UpdateAllViews();
}

void CKalvorView::AutoPlacePoint()
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    CScenarioRunner& runner = doc->m_runner;
    // No automatic placement without an image, with the default scenario, or without a current
    // point.
    if (!runner.IsImageLoaded() || doc->m_scenario.m_strName == kDefaultScenarioName || !runner.CurrentPoint())
        return;
    CPoint at = runner.CurrentPoint()->m_pt;
    // While a shape's vertices are being placed, the search starts from the current vertex and
    // needs one.
    if (runner.IsVertexStarted()) {
        if (!runner.CurrentVertex())
            return;
        at = runner.CurrentVertex()->m_pt;
    }
    // The edges of the unprocessed picture, whatever was done to the one shown.
    const std::optional<CPoint> found = FindEdgePoint(doc->GetOriginalImage(), at, doc->GetImageWidth(),
                                                      doc->GetImageHeight());
    // Nothing changes when no edge point is found or the runner refuses it.
    if (!found || !runner.PlaceAutomatically(*found))
        return;
    doc->m_bKeepView = true;
    doc->UpdateAllViews();
    doc->SetModifiedFlag(true);
}

void CKalvorView::OnFinishShape()
{
    CKalvorDoc* doc = GetDocument();
    // Only a shape whose vertices have started can be finished.
    if (!doc || !doc->m_runner.IsVertexStarted())
        return;
    doc->m_runner.FinishShape();
    doc->m_bKeepView = true;
    doc->UpdateAllViews();
    doc->SetModifiedFlag(true);
}

void CKalvorView::OnNegative()
{
    CKalvorDoc* doc = GetDocument();
    // Only in layer mode.
    if (!doc || !doc->IsLayerMode())
        return;
    // Held by the document, so that a later move of the contrast bars
    // keeps the negative.
    doc->ToggleNegative();
    doc->m_bKeepView = true;
    doc->UpdateAllViews();
}

void CKalvorView::CaptureView()
{
    CKalvorDoc* doc = GetDocument();
    if (!doc)
        return;
    // The window as it stands on the screen, before any dialog covers it.
    std::optional<std::vector<uint8_t>> dib;
    // A failed capture leaves dib empty; the dialog still opens and the failure is reported after
    // it.
    if (std::optional<QImage> shown = CaptureWindowClient(this))
        dib = BitmapToDib(*shown);

    SetWorkingFolder("");
    // The file name is built from the current measurement and whether results are shown.
    const std::string name = CaptureFileName(doc->m_runner.CurrentMeasure(), KalvorApp().ShowsResults());
    CFileDialog dlg(false, QStringLiteral("bmp"), QString::fromStdString(name),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, QString::fromUtf8(kCaptureFilter), this);
    dlg.m_strTitle = QString::fromUtf8(kCaptureTitle);
    dlg.m_strInitialDir = QDir::currentPath();
    if (dlg.DoModal() != IDOK)
        return;
    const QString path = dlg.GetPathName();
    CImage capture;
    // A failed capture, attach or save all lead to the same message naming the chosen path.
    const bool written = dib && capture.Attach(*dib, CImage::ctFromBitmap) &&
                         capture.Save(path.toStdString(), CImage::fmtBmp, 0);
    if (!written)
        AfxMessageBox(QString::fromUtf8(kMsgCaptureNotWritten) + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                      MB_OK | MB_ICONEXCLAMATION);
}
