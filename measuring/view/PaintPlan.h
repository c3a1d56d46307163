#pragma once
// What one repaint of the image view does, decided before it paints and
// apart from the widget: whether the stored layout stands or the image is
// laid out again, where the image goes, which parts of the margins are
// hatched first and which on another thread while the image is drawn, and
// the bands the image is drawn in.

#include "measuring/view/ViewGeometry.h"

#include <cstdint>
#include <vector>

// The image is drawn in bands of window rows, so that the block each drawing
// converts stays within this size whatever the window's size: a full-HD
// window in one block, larger ones in several.
inline constexpr int64_t kImageBandBytes = int64_t(9) << 20;
// Rows of a band at the least.
inline constexpr int kImageBandRowsAtLeast = 64;

// What a repaint is asked in.
struct CPaintRequest {
    CRect client;                // the window's client rectangle
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    bool keepView = false;       // a point command asks for the layout to stand
    bool imageLoaded = false;    // the runner has its radiograph
    bool writesStraight = false; // the repaint writes into the painted image itself
};

struct CPaintPlan {
    int layout = layoutNone;           // layoutNone: nothing is drawn
    CRect imageArea;                   // the part of the window the image covers
    std::vector<CRect> hatchFirst;     // hatched before the image, on this thread
    std::vector<CRect> hatchAside;     // hatched on another thread while the image is drawn
    std::vector<CRect> imageBands;     // the clips the image is drawn through; none: one block, no clip
};

// Lays `view` out when the repaint needs it, then plans the painting in the
// layout that stands. After a point command (keepView) the stored layout
// stands whatever else asked, as long as the window kept its size.
//
// The margins reach one pixel under the image, so that no rounding seam
// between them keeps old pixels. Only a repaint that writes straight into an
// image with the radiograph there hatches aside: the parts of the margins
// within 3 pixels of the image come first, so that the image lies over them,
// and the rest keeps clear of what the image covers.
CPaintPlan PlanPaint(CViewGeometry& view, const CPaintRequest& request);
