#pragma once
// The image view's geometry, kept apart from the widget so that it is tested
// without a window: zoom steps, the four layouts of the visible part of the
// image, the mappings between image and client pixels, the clipping of
// construction lines, the part of a layer picture to draw, and the shapes the
// drawing computes before it paints (margins, crosses, arcs, pens, colours).
//
// Image coordinates are whole pixels of the radiograph, client coordinates
// whole pixels of the view's window; both have y downwards.

#include "model/Element.h"

#include <cstdint>
#include <vector>

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    friend bool operator==(const CRect&, const CRect&) = default;
};

// Layouts of the visible part (the view's fit mode).
enum ViewLayout : int {
    layoutNone = 0,     // the image or the window has no area
    layoutCovers = 1,   // the zoomed image covers the window both ways
    layoutFullWidth = 2, // narrower than the window: margins left and right
    layoutFullHeight = 3, // shorter than the window: margins top and bottom
    layoutWhole = 4,    // smaller both ways: the whole image, fitted
};

// Axis of the margins in the whole-image layout.
enum MarginAxis : int {
    marginsLeftRight = 2,
    marginsTopBottom = 3,
};

inline constexpr double kLargestZoomStep = 8.0;
inline constexpr double kNoFitStep = -20.0;

class CViewGeometry {
public:
    double m_dZoomStep = 0.0;      // display scale 1.5 ^ step
    double m_dFitStep = kNoFitStep; // step at which the whole image last fitted
    int32_t m_nHalfPixel = 0;       // half an image pixel in client pixels
    CRect m_rcVisible;              // image pixels shown
    CRect m_rcClient;               // client rectangle of the last layout
    int32_t m_nFitMode = layoutNone;
    CPoint m_ptFocus;               // client point the next layout centres on
    int32_t m_nMargin = 0;          // width of each margin, client pixels
    int32_t m_nMarginAxis = marginsLeftRight;

    // 1.5 to the power of the current step.
    double Scale() const;

    // Lays the image out for the current step and focus. `visible` comes in
    // as (0, 0, W, H) and goes out as the visible part; the result is the
    // layout, layoutNone when the image or the window has no area. The visible
    // part is at least one pixel each way and lies inside the image.
    int ComputeVisibleRect(CRect& visible, const CRect& client);

    // Maps an image point to client coordinates in place; false (point
    // unchanged) when it lies outside the visible part.
    bool ImageToClient(CPoint& pt, const CRect& visible, const CRect& client, int layout) const;
    // Maps a client point to image coordinates in place; false (point
    // unchanged) when it falls in a margin.
    bool ClientToImage(CPoint& pt, const CRect& visible, const CRect& client, int layout) const;
    // Turns the endless line through `origin` with `direction` (image
    // coordinates) into the two client points where it crosses the visible
    // part, stored in `origin` and `direction`; false when it does not cross.
    bool ClipLineToImage(CPoint& origin, CPoint& direction, const CRect& visible, const CRect& client,
                         int layout) const;

    // The same, with the stored layout.
    bool ImageToClient(CPoint& pt) const { return ImageToClient(pt, m_rcVisible, m_rcClient, m_nFitMode); }
    bool ClientToImage(CPoint& pt) const { return ClientToImage(pt, m_rcVisible, m_rcClient, m_nFitMode); }
    bool ClipLineToImage(CPoint& origin, CPoint& direction) const
    {
        return ClipLineToImage(origin, direction, m_rcVisible, m_rcClient, m_nFitMode);
    }

    // Client pixels per image pixel of the drawn image, horizontally and
    // vertically, in the stored layout (0 when there is none). The image, the
    // points and the layers are all drawn at these scales.
    double DrawnScaleX() const;
    double DrawnScaleY() const;
    // Where the visible part is drawn in the window (fitted and centred).
    CRect ImageDestination() const;

    // The part of a layer picture to stretch over the whole window. `source`
    // comes in as (0, 0, w, h), the picture's size; (x, y) is the anchor's
    // position in the picture counted from its top; `anchor` is the anchor
    // point's image position; `picturePerImagePixel` the layer's pixels per
    // image pixel. The vertical coordinates of the result count from the
    // picture's bottom row. False when the layer is not to be drawn.
    bool ComputeLayerRect(CRect& source, CPoint anchor, double x, double y, double picturePerImagePixel) const;

    // --- When the layout is computed ---------------------------------------
    // A new window: the client rectangle, the whole image visible, focus on
    // the client's centre.
    void InitialUpdate(const CRect& client, int32_t imageWidth, int32_t imageHeight);
    // One step in (left click) or out (right click) on a client point; false
    // when the zoom limit refuses it.
    bool ZoomIn(CPoint clientPoint);
    bool ZoomOut(CPoint clientPoint);
    // The window was resized: one more zoom-out is allowed.
    void Resized();
    // This window gives its right half to a second window: the next layout
    // centres on the image point a quarter of the way across.
    void MadeRoomForSecondWindow(const CRect& client);

    // Before a repaint: lays the image out again only when a zoom, a resize,
    // a first update or a second window asked for it, or when the window or
    // the image changed size; otherwise the stored layout stands, so that the
    // view never moves by itself. Returns the layout to draw with.
    int PrepareForDrawing(const CRect& client, int32_t imageWidth, int32_t imageHeight);

    // Rectangles to hatch: the whole window without an image, else the
    // margins of the stored layout (none in the covering layout).
    std::vector<CRect> HatchedAreas(bool imageLoaded) const;

private:
    void FocusOn(CPoint clientPoint);

    bool m_bLayoutDue = true;
    int32_t m_nFocusBasisW = 0;   // size of the window the focus was chosen in
    int32_t m_nFocusBasisH = 0;
    int32_t m_nLaidOutWidth = 0;  // image size the stored layout was made for
    int32_t m_nLaidOutHeight = 0;
};

// --- Drawing shapes ---------------------------------------------------------

struct CLineSegment {
    CPoint from; // first pixel drawn
    CPoint to;   // end, not drawn
    friend bool operator==(const CLineSegment&, const CLineSegment&) = default;
};

struct CCross {
    CLineSegment first;
    CLineSegment second;
};

// Half-size of the point crosses: 5 with big crosses, else 3.
int CrossHalfSize(bool bigCrosses);
// The two diagonals of a point cross at (x, y) for a pen width.
CCross CrossLines(int x, int y, bool bigCrosses, int penWidth);
// Pen width of the constructions from the pen-size setting (1, 3 or 5; any
// other value draws 1 pixel wide).
int PenWidthFromSize(int penSize);
// Radius of a circle through `point` around `centre`.
int CircleRadius(CPoint centre, CPoint point);

struct CArcShape {
    CRect square;  // the arc runs on the ellipse inscribed in this square
    CPoint start;  // counter-clockwise from the ray towards start
    CPoint end;    // to the ray towards end
};
// The arc of an angle mark at `vertex` between p1 and p2.
CArcShape AngleArc(CPoint vertex, CPoint p1, CPoint p2, bool f1, bool f2);

// --- Colours ----------------------------------------------------------------

struct CRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

enum class ViewColour {
    Hatch,
    HatchBackground,
    CurrentPoint,
    OtherPoint,
    ConstructionLine,
    Circle,
    Segment,
    AngleMark,
    MarkedPoint,
    Outline,
    SelectionFrame,
};

CRgb ViewColourOf(ViewColour what);
// Colour of a layer group by its colour number 1 to 5; other numbers white.
CRgb LayerColour(int colourNumber);
