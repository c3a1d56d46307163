#pragma once
// What the image view's picture commands decide, apart from the widget: the
// selection frame's size and outline, the grey-level spreading inside it and
// the automatic placement of a point on the nearest strong edge.
//
// Pixels are named here by column (from the left) and row (from the top);
// CImage addresses its rows from the bottom, and the functions below turn
// one into the other.

#include "measuring/view/ViewGeometry.h"

#include <optional>
#include <vector>

class CImage;

// ---- The selection frame -----------------------------------------------------

// Half-size of the frame in image pixels: where it starts, its limits and
// the step of the grow and shrink keys.
inline constexpr int kFrameHalfStart = 20;
inline constexpr int kFrameHalfMin = 10;
inline constexpr int kFrameHalfMax = 200;
inline constexpr int kFrameHalfStep = 10;

// One step larger or smaller; false, and the size unchanged, at the limit.
bool GrowFrame(int& half);
bool ShrinkFrame(int& half);

// The frame's half-size in client pixels under the stored layout of `view`:
// scaled by the zoom in the covering layout, else by the ratio of the window
// to the visible part along the axis the image fills.
int FrameHalfInClient(int half, const CViewGeometry& view);

// The outline of the square centred on `centre` reaching `half` pixels each
// way, as one-pixel-thick rectangles that cover each outline pixel exactly
// once (so that an exclusive-or drawn twice leaves nothing).
std::vector<CRect> FrameOutline(CPoint centre, int half);

// ---- Grey-level spreading ------------------------------------------------------

enum class SpreadResult {
    Spread,      // the square was processed
    Outside,     // the square does not lie wholly inside the picture: nothing done
    Unavailable, // the colour type cannot be processed
};

// Spreads the grey levels of the square of columns x - half .. x + half and
// rows y - 1 - half .. y - 1 + half of `work` over the whole range: its
// distinct values, in increasing order, become 0, step, 2 step ... with step
// the number of levels of the picture divided by their count. `colourType`
// (CImage::ColorType) decides how: palette indexes (types 1 and 3), whose
// levels are the entries a pixel can index (16 or 256), or the red byte of
// 24-bit colours, written back as greys (type 0). `width` and `height` are
// the measurement's picture size.
SpreadResult EqualizeSquare(CImage& work, int colourType, CPoint at, int half, int width, int height);

// ---- Automatic placement ---------------------------------------------------------

// Rays of the edge search and the steps walked along each.
inline constexpr int kEdgeRays = 16;
inline constexpr int kEdgeRaySteps = 14;
// Unit step number `i` (0 .. 13) of ray `ray` (0 .. 15), x right, y down.
CPoint EdgeRayStep(int ray, int i);

// Where the point at image position `at` (counted from 1) lands on the
// nearest strong edge of `original` (a picture of `width` x `height`): the
// new position, which is `at` itself when no edge stands out. Nothing when
// the search would read outside the picture.
std::optional<CPoint> FindEdgePoint(const CImage& original, CPoint at, int width, int height);
