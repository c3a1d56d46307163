/*
 * Maps between image pixels and window pixels for the view's zoomable layouts and works out the
 * figures drawing needs. Zoom, focus and resize calls only record a request and mark the layout
 * due. PrepareForDrawing then runs ComputeVisibleRect, which picks a layout, the visible part of
 * the image and the margin, and stores them. The mappings take the layout as arguments but use the
 * stored half-pixel offset, while the scale, destination, layer and hatching methods read the
 * stored layout. The free functions turn figure points and settings into crosses, arcs, radii, pen
 * widths and colours.
 */
#include "measuring/view/ViewGeometry.h"

#include "engine/Geometry.h"
#include "model/Helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates stay well inside int32 so that sums of two never overflow;
// a value that is not finite lands far outside every image.
constexpr double kPixelLimit = 1073741824.0; // 2^30

int32_t Pixel(double value)
{
    // Infinities and huge values are clamped before rounding, so the int32 cast cannot overflow.
    if (std::isnan(value))
        return int32_t(-kPixelLimit);
    const double rounded = RoundNearest(std::clamp(value, -kPixelLimit, kPixelLimit));
    return int32_t(rounded);
}

bool HasArea(const CRect& r)
{
    return r.Width() > 0 && r.Height() > 0;
}

bool Inside(const CPoint& p, const CRect& r)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

enum class Centring { None, Horizontal, Vertical };

// How a layout places the visible part in the window: the covering layout
// fills it; the others fit the visible part and centre it on one axis.
Centring CentringOf(int layout, const CRect& visible, const CRect& client)
{
    switch (layout) {
    case layoutFullWidth:
        return Centring::Horizontal;
    case layoutFullHeight:
        return Centring::Vertical;
    // An image proportionally narrower than the window has margins left and right, hence
    // horizontal centring.
    case layoutWhole:
        // VW / VH < CW / CH, compared exactly.
        return int64_t(visible.Width()) * client.Height() < int64_t(client.Width()) * visible.Height()
                   ? Centring::Horizontal
                   : Centring::Vertical;
    default:
        return Centring::None;
    }
}

// Left (or top) edge of a visible part of `size` pixels centred on `centre`,
// kept inside an image of `extent` pixels.
int32_t PlaceSpan(int32_t centre, int32_t size, int32_t extent)
{
    // With centre 10, size 100 and extent 500, the start of −40 is raised to 0. With centre 480,
    // the start of 430 is pulled back to 400 so the part ends at 500.
    int32_t start = centre - size / 2;
    if (start < 0)
        start = 0;
    if (start + size > extent)
        start = extent - size;
    return start;
}

} // namespace

double CViewGeometry::Scale() const
{
    return std::pow(1.5, m_dZoomStep);
}

int CViewGeometry::ComputeVisibleRect(CRect& visible, const CRect& client)
{
    const int32_t W = visible.Width();
    const int32_t H = visible.Height();
    const int32_t CW = client.Width();
    const int32_t CH = client.Height();
    // With no image or no window, no layout results and every member, the focus included, stays as
    // it was.
    if (W <= 0 || H <= 0 || CW <= 0 || CH <= 0)
        return layoutNone;

    const double S = Scale();
    // This is half a scaled pixel, rounded. ImageToClient subtracts it and ClientToImage adds it
    // back.
    m_nHalfPixel = Pixel(S / 2.0);
    const double SW = RoundNearest(W * S);
    const double SH = RoundNearest(H * S);

    // The focus is a point of the window it was chosen in; its share of that
    // window picks the image point to centre on.
    const double basisW = m_nFocusBasisW > 0 ? m_nFocusBasisW : CW;
    const double basisH = m_nFocusBasisH > 0 ? m_nFocusBasisH : CH;
    const CRect& prev = m_rcVisible;
    // A focus at (200, 300) chosen in an 800x600 window, with previous visible part (100, 0, 500,
    // 300), picks image point (100 + 400·0.25, 300·0.5) = (200, 150).
    const int32_t cx = Pixel(prev.Width() * (m_ptFocus.x / basisW) + prev.left);
    const int32_t cy = Pixel(prev.Height() * (m_ptFocus.y / basisH) + prev.top);
    // The focus is used up here: it returns to the window centre, so a later layout with no new
    // focus centres on the middle of the new visible part.
    m_ptFocus = CPoint{Pixel(CW / 2.0), Pixel(CH / 2.0)};
    m_nFocusBasisW = CW;
    m_nFocusBasisH = CH;

    // Visible width and height in image pixels: at least one, at most the image.
    const int32_t w = std::clamp(Pixel(CW / S), 1, W);
    const int32_t h = std::clamp(Pixel(CH / S), 1, H);

    int layout;
    // When the scaled image meets or exceeds the window on both axes, a window-sized part around
    // the focus fills it with no margin.
    if (SW >= CW && SH >= CH) {
        layout = layoutCovers;
        const int32_t left = PlaceSpan(cx, w, W);
        const int32_t top = PlaceSpan(cy, h, H);
        visible = CRect{left, top, left + w, top + h};
        m_nMargin = 0;
    } else if (SW < CW && SH < CH) {
        layout = layoutWhole;
        visible = CRect{0, 0, W, H};
        // The zoom step at which the whole image fits is kept, and ZoomOut does not go below it.
        m_dFitStep = m_dZoomStep;
        // The margins are where the fitted image is not: the same proportions
        // as the mappings use.
        if (int64_t(W) * CH <= int64_t(CW) * H) {
            m_nMarginAxis = marginsLeftRight;
            m_nMargin = Pixel((CW - double(W) / H * CH) / 2.0);
        } else {
            // An image of 1000x500 in an 800x600 window gives 1000·600 > 800·500, so margins go
            // top and bottom: (600 − 0.5·800) / 2 = 100.
            m_nMarginAxis = marginsTopBottom;
            m_nMargin = Pixel((CH - double(H) / W * CW) / 2.0);
        }
    } else if (SW >= CW) {
        // The scaled width fills the window but the height does not: w columns at full image
        // height, with margins top and bottom from the height the image takes at scale CW / w.
        layout = layoutFullHeight;
        const int32_t left = PlaceSpan(cx, w, W);
        visible = CRect{left, 0, left + w, H};
        m_nMargin = Pixel((CH - double(CW) / w * H) / 2.0);
    } else {
        layout = layoutFullWidth;
        const int32_t top = PlaceSpan(cy, h, H);
        visible = CRect{0, top, W, top + h};
        m_nMargin = Pixel((CW - double(CH) / h * W) / 2.0);
    }
    // A rounded w or h can make the computed margin negative.
    m_nMargin = std::max(m_nMargin, 0);
    return layout;
}

bool CViewGeometry::ImageToClient(CPoint& pt, const CRect& visible, const CRect& client, int layout) const
{
    if (layout == layoutNone || !HasArea(visible) || !HasArea(client) || !Inside(pt, visible))
        return false;
    const double VW = visible.Width(), VH = visible.Height();
    const double CW = client.Width(), CH = client.Height();
    const int32_t o = m_nHalfPixel;
    const Centring centring = CentringOf(layout, visible, client);

    int32_t X, Y;
    // On the centred axis the other axis's scale k applies, keeping proportions and offsetting by
    // half the leftover window. With VW = 100, VH = 50, CW = 800 and CH = 200, k = 4 and the
    // offset is 200, so x = 25 lands at 300 − o.
    if (centring == Centring::Horizontal) {
        const double k = CH / VH;
        X = Pixel((CW - k * VW) * 0.5 + k * (pt.x - visible.left)) - o;
    } else {
        X = Pixel((pt.x - visible.left) / VW * CW) - o;
    }
    if (centring == Centring::Vertical) {
        const double k = CW / VW;
        Y = Pixel((CH - k * VH) * 0.5 + k * (pt.y - visible.top)) - o;
    } else {
        Y = Pixel((pt.y - visible.top) / VH * CH) - o;
    }
    pt = CPoint{X, Y};
    return true;
}

bool CViewGeometry::ClientToImage(CPoint& pt, const CRect& visible, const CRect& client, int layout) const
{
    if (layout == layoutNone || !HasArea(visible) || !HasArea(client))
        return false;
    const double VW = visible.Width(), VH = visible.Height();
    const double CW = client.Width(), CH = client.Height();
    // Adding the half pixel undoes ImageToClient's subtraction, so a mapped point returns to
    // itself up to rounding.
    const double Xs = double(pt.x) + m_nHalfPixel;
    const double Ys = double(pt.y) + m_nHalfPixel;
    const Centring centring = CentringOf(layout, visible, client);

    CPoint result;
    if (centring == Centring::Horizontal) {
        const double k = CH / VH;
        result.x = Pixel((Xs - (CW - k * VW) * 0.5) / k) + visible.left;
    } else {
        result.x = Pixel(Xs / CW * VW + visible.left);
    }
    if (centring == Centring::Vertical) {
        const double k = CW / VW;
        result.y = Pixel((Ys - (CH - k * VH) * 0.5) / k) + visible.top;
    } else {
        result.y = Pixel(Ys / CH * VH + visible.top);
    }

    if (centring == Centring::None) {
        // Every window pixel shows the image; a half pixel beyond the last
        // column or row of a tiny window stays on the visible part.
        result.x = std::clamp(result.x, visible.left, visible.right);
        result.y = std::clamp(result.y, visible.top, visible.bottom);
    } else if (!Inside(result, visible)) {
        return false; // a click in a margin
    }
    pt = result;
    return true;
}

bool CViewGeometry::ClipLineToImage(CPoint& origin, CPoint& direction, const CRect& visible, const CRect& client,
                                    int layout) const
{
    if (layout == layoutNone || !HasArea(visible) || !HasArea(client))
        return false;
    // The visible part's left, top, right and bottom edges are a, b, c, d, and the line runs
    // through origin along direction, all in image pixels. On success both arguments are replaced
    // by the client positions of the line's two ends, not by a direction.
    const int32_t a = visible.left, b = visible.top, c = visible.right, d = visible.bottom;
    const int32_t x0 = origin.x, y0 = origin.y;
    const int32_t dx = direction.x, dy = direction.y;
    if (dx == 0 && dy == 0)
        return false; // no direction: no line

    CPoint end1, end2;
    if (dx == 0) {
        if (x0 < a || x0 > c)
            return false;
        end1 = CPoint{x0, b + 1};
        end2 = CPoint{x0, d - 1};
    } else if (dy == 0) {
        if (y0 < b || y0 > d)
            return false;
        end1 = CPoint{a + 1, y0};
        end2 = CPoint{c - 1, y0};
    } else {
        // xt and xb are where the line meets the top and bottom edges, and yl and yr where it
        // meets the left and right. For visible (0, 0, 100, 100), origin (50, 50) and direction
        // (1, 1), xt = 0 and xb = 100, so the ends are (0, 1) and (100, 99), one pixel inside.
        const double r = double(dx) / double(dy);
        const int32_t xt = Pixel(x0 + RoundNearest((double(b) - y0) * r));
        const int32_t yl = Pixel(y0 + RoundNearest((double(a) - x0) / r));
        const int32_t xb = Pixel(x0 + RoundNearest((double(d) - y0) * r));
        const int32_t yr = Pixel(y0 + RoundNearest((double(c) - x0) / r));
        const bool xtIn = a <= xt && xt <= c;
        const bool xbIn = a <= xb && xb <= c;
        const bool ylIn = b <= yl && yl <= d;
        const bool yrIn = b <= yr && yr <= d;
        if (xtIn && xbIn) {
            end1 = CPoint{xt, b + 1};
            end2 = CPoint{xb, d - 1};
        } else if (xtIn && ylIn) {
            end1 = CPoint{xt, b + 1};
            end2 = CPoint{a + 1, yl};
        } else if (xtIn && yrIn) {
            end1 = CPoint{xt, b + 1};
            end2 = CPoint{c - 1, yr};
        } else if (!xbIn) {
            if (!ylIn || !yrIn)
                return false;
            end1 = CPoint{a + 1, yl};
            end2 = CPoint{c - 1, yr};
        } else if (!ylIn) {
            if (!yrIn)
                return false;
            end1 = CPoint{xb, d - 1};
            end2 = CPoint{c - 1, yr};
        } else {
            end1 = CPoint{xb, d - 1};
            end2 = CPoint{a + 1, yl};
        }
    }
    if (!ImageToClient(end1, visible, client, layout) || !ImageToClient(end2, visible, client, layout))
        return false;
    origin = end1;
    direction = end2;
    return true;
}

double CViewGeometry::DrawnScaleX() const
{
    if (m_nFitMode == layoutNone || !HasArea(m_rcVisible) || !HasArea(m_rcClient))
        return 0.0;
    // A horizontally centred image is scaled by the height ratio on both axes; elsewhere the
    // visible width stretches over the window.
    if (CentringOf(m_nFitMode, m_rcVisible, m_rcClient) == Centring::Horizontal)
        return double(m_rcClient.Height()) / m_rcVisible.Height();
    return double(m_rcClient.Width()) / m_rcVisible.Width();
}

double CViewGeometry::DrawnScaleY() const
{
    if (m_nFitMode == layoutNone || !HasArea(m_rcVisible) || !HasArea(m_rcClient))
        return 0.0;
    if (CentringOf(m_nFitMode, m_rcVisible, m_rcClient) == Centring::Vertical)
        return double(m_rcClient.Width()) / m_rcVisible.Width();
    return double(m_rcClient.Height()) / m_rcVisible.Height();
}

CRect CViewGeometry::ImageDestination() const
{
    const double kx = DrawnScaleX(), ky = DrawnScaleY();
    if (kx == 0.0 || ky == 0.0)
        return CRect{};
    const double CW = m_rcClient.Width(), CH = m_rcClient.Height();
    const double dw = kx * m_rcVisible.Width(), dh = ky * m_rcVisible.Height();
    // On a stretched axis dw equals CW, so the image starts at 0. With CW = 800 and dw = 400 it
    // spans columns 200 to 600.
    const int32_t left = Pixel((CW - dw) * 0.5);
    const int32_t top = Pixel((CH - dh) * 0.5);
    return CRect{left, top, Pixel((CW - dw) * 0.5 + dw), Pixel((CH - dh) * 0.5 + dh)};
}

bool CViewGeometry::ComputeLayerRect(CRect& source, CPoint anchor, double x, double y,
                                     double picturePerImagePixel) const
{
    const int32_t w = source.Width(), h = source.Height();
    if (w <= 0 || h <= 0 || !HasArea(m_rcClient) || m_nFitMode == layoutNone)
        return false;
    const double s = picturePerImagePixel;
    if (!std::isfinite(s) || s <= 0.0 || !std::isfinite(x) || !std::isfinite(y))
        return false;
    // The layer is drawn at the scales the image is drawn at.
    const double kx = DrawnScaleX(), ky = DrawnScaleY();
    CPoint mapped = anchor;
    if (kx <= 0.0 || ky <= 0.0 || !ImageToClient(mapped))
        return false;
    // This finds the picture rectangle, rows counted from the bottom, that covers the window when
    // picture point (x, y), with y from the top, lies over the anchor. With kx = ky = 2, s = 1,
    // the anchor at (100, 300) in an 800x400 window, x = 500, y = 200 and h = 1000, the result is
    // (450, 750, 850, 950).
    const double CW = m_rcClient.Width(), CH = m_rcClient.Height();
    const double fromBottom = CH - mapped.y;   // anchor to the window's bottom edge
    const double aboveBottom = h - y;          // anchor above the picture's bottom row
    const double left = x - mapped.x / kx * s;
    const double bottom = aboveBottom - fromBottom / ky * s;
    const double width = CW / kx * s;
    const double height = CH / ky * s;
    source = CRect{Pixel(left), Pixel(bottom), Pixel(left + width), Pixel(bottom + height)};
    return true;
}

void CViewGeometry::InitialUpdate(const CRect& client, int32_t imageWidth, int32_t imageHeight)
{
    m_rcClient = CRect{0, 0, std::max(client.Width(), 0), std::max(client.Height(), 0)};
    m_ptFocus = CPoint{m_rcClient.Width() / 2, m_rcClient.Height() / 2};
    m_nFocusBasisW = m_rcClient.Width();
    m_nFocusBasisH = m_rcClient.Height();
    // The whole image serves as the previous visible part, so the first layout's central focus
    // picks the image centre.
    m_rcVisible = CRect{0, 0, std::max(imageWidth, 0), std::max(imageHeight, 0)};
    m_bLayoutDue = true;
}

bool CViewGeometry::ZoomIn(CPoint clientPoint)
{
    if (!(m_dZoomStep < kLargestZoomStep))
        return false;
    m_dZoomStep += 1.0;
    // The clicked point becomes the focus that the next layout centres on.
    FocusOn(clientPoint);
    return true;
}

bool CViewGeometry::ZoomOut(CPoint clientPoint)
{
    // Zooming out stops at the step at which the whole image last fitted.
    if (!(m_dFitStep < m_dZoomStep))
        return false;
    m_dZoomStep -= 1.0;
    FocusOn(clientPoint);
    return true;
}

void CViewGeometry::FocusOn(CPoint clientPoint)
{
    m_ptFocus = clientPoint;
    m_nFocusBasisW = m_rcClient.Width();
    m_nFocusBasisH = m_rcClient.Height();
    m_bLayoutDue = true;
}

void CViewGeometry::Resized()
{
    // A resize replaces the remembered fit step with kNoFitStep until a later whole-image layout
    // records a new one.
    m_dFitStep = kNoFitStep;
    m_bLayoutDue = true;
}

void CViewGeometry::MadeRoomForSecondWindow(const CRect& client)
{
    const int32_t cw = std::max(client.Width(), 0), ch = std::max(client.Height(), 0);
    // A focus at a quarter of the width centres the image point that was a quarter of the way
    // across; a window 1200 wide gives x = 300.
    m_ptFocus = CPoint{cw / 4, ch / 2};
    m_nFocusBasisW = cw;
    m_nFocusBasisH = ch;
    m_bLayoutDue = true;
}

int CViewGeometry::PrepareForDrawing(const CRect& client, int32_t imageWidth, int32_t imageHeight)
{
    const CRect fresh{0, 0, client.Width(), client.Height()};
    // The layout is skipped only when nothing asked for one, a layout exists, and neither the
    // window nor the image size changed.
    const bool unchanged = !m_bLayoutDue && m_nFitMode != layoutNone && fresh == m_rcClient &&
                           imageWidth == m_nLaidOutWidth && imageHeight == m_nLaidOutHeight;
    if (unchanged)
        return m_nFitMode;

    CRect visible{0, 0, imageWidth, imageHeight};
    const int layout = ComputeVisibleRect(visible, fresh);
    m_nFitMode = layout;
    // From here m_nFitMode is none, which alone forces the next call to lay out again, while the
    // visible part and window keep their old values.
    if (layout == layoutNone)
        return layoutNone; // laid out again once there is an area
    m_rcVisible = visible;
    m_rcClient = fresh;
    m_nLaidOutWidth = imageWidth;
    m_nLaidOutHeight = imageHeight;
    m_bLayoutDue = false;
    return layout;
}

std::vector<CRect> CViewGeometry::HatchedAreas(bool imageLoaded) const
{
    std::vector<CRect> areas;
    if (m_nFitMode == layoutNone || !HasArea(m_rcClient))
        return areas;
    const CRect& r = m_rcClient;
    if (!imageLoaded) {
        areas.push_back(r);
        return areas;
    }
    const bool leftRight =
        m_nFitMode == layoutFullWidth || (m_nFitMode == layoutWhole && m_nMarginAxis == marginsLeftRight);
    const bool topBottom =
        m_nFitMode == layoutFullHeight || (m_nFitMode == layoutWhole && m_nMarginAxis == marginsTopBottom);
    // The covering layout sets the margin to 0, so it hatches nothing.
    if (m_nMargin <= 0)
        return areas;
    if (leftRight) {
        areas.push_back(CRect{r.left, r.top, r.left + m_nMargin, r.bottom});
        areas.push_back(CRect{r.right - m_nMargin, r.top, r.right, r.bottom});
    } else if (topBottom) {
        areas.push_back(CRect{r.left, r.top, r.right, r.top + m_nMargin});
        areas.push_back(CRect{r.left, r.bottom - m_nMargin, r.right, r.bottom});
    }
    return areas;
}

int CrossHalfSize(bool bigCrosses)
{
    return bigCrosses ? 5 : 3;
}

CCross CrossLines(int x, int y, bool bigCrosses, int penWidth)
{
    const int s = CrossHalfSize(bigCrosses);
    // With a one-pixel pen the second diagonal sits one row higher. For s = 3 it runs (x − 3, y +
    // 2) to (x + 3, y − 4) instead of (x − 3, y + 3) to (x + 3, y − 3).
    const int y0 = penWidth == 1 ? y + s - 1 : y + s;
    return CCross{CLineSegment{CPoint{x - s, y - s}, CPoint{x + s, y + s}},
                  CLineSegment{CPoint{x - s, y0}, CPoint{x + s, y0 - 2 * s}}};
}

int PenWidthFromSize(int penSize)
{
    // Every size except 3 and 5, zero and negatives included, gives width 1.
    return penSize == 3 || penSize == 5 ? penSize : 1;
}

int CircleRadius(CPoint centre, CPoint point)
{
    return Pixel(PointDistance(centre.x, centre.y, point.x, point.y));
}

CArcShape AngleArc(CPoint vertex, CPoint p1, CPoint p2, bool f1, bool f2)
{
    int32_t half;
    // With f2 the square is 100 pixels across. Otherwise it is the shorter arm, each arm truncated
    // and capped for the cast: arms of 37.9 and 80 give 37, so half is 18.
    if (f2) {
        half = 50;
    } else {
        const double r1 = std::trunc(PointDistance(vertex.x, vertex.y, p1.x, p1.y));
        const double r2 = std::trunc(PointDistance(vertex.x, vertex.y, p2.x, p2.y));
        const double r = std::min(std::min(r1, r2), kPixelLimit);
        half = int32_t(r) / 2;
    }
    CArcShape arc;
    arc.square = CRect{vertex.x - half, vertex.y - half, vertex.x + half, vertex.y + half};
    arc.start = f1 ? p1 : p2;
    arc.end = f1 ? p2 : p1;
    return arc;
}

CRgb ViewColourOf(ViewColour what)
{
    switch (what) {
    case ViewColour::Hatch: return {70, 70, 70};
    case ViewColour::HatchBackground: return {0, 0, 0};
    case ViewColour::CurrentPoint: return {0, 255, 0};
    case ViewColour::OtherPoint: return {0, 200, 255};
    case ViewColour::ConstructionLine: return {255, 200, 0};
    case ViewColour::Circle: return {200, 0, 200};
    case ViewColour::Segment: return {255, 0, 0};
    case ViewColour::AngleMark: return {255, 0, 255};
    case ViewColour::MarkedPoint: return {255, 200, 0};
    case ViewColour::Outline: return {200, 0, 200};
    case ViewColour::SelectionFrame: return {100, 200, 100};
    }
    return {0, 0, 0};
}

CRgb LayerColour(int colourNumber)
{
    switch (colourNumber) {
    case 2: return {255, 0, 255};
    case 3: return {255, 255, 0};
    case 4: return {0, 255, 255};
    case 5: return {0, 0, 0};
    default: return {255, 255, 255};
    }
}
