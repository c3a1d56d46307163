#pragma once
// What the image view draws over the radiograph, worked out before painting:
// the runner's points and constructions turned into shapes in client
// coordinates, in drawing order and with their colours, and where a layer's
// anchor lands in its turned picture. The widget only paints the list.

#include "engine/ConstructionDrawing.h"
#include "measuring/view/ViewGeometry.h"

#include <vector>

// The runner's arrays the drawing reads.
using COverlayInput = CConstructionDrawing;

enum class OverlayShape {
    Cross,        // at a
    Line,         // from a to b
    Circle,       // centre a, through b
    Arc,          // vertex a, from the ray to b towards the ray to c (see AngleArc)
    OutlineStart, // the outline's pen moves to a, nothing drawn
    OutlineStep,  // a line from the pen's position to a
};

struct COverlayItem {
    OverlayShape shape = OverlayShape::Cross;
    ViewColour colour = ViewColour::OtherPoint;
    CPoint a, b, c;   // client coordinates
    bool f1 = false;  // arcs: from p1 to p2 when set
    bool f2 = false;  // arcs: fixed size
    friend bool operator==(const COverlayItem&, const COverlayItem&) = default;
};

// Everything drawn over the image in the stored layout, in drawing order:
// points (the current one apart), construction lines, circles, segments,
// angle marks, marked points, outlines. Shapes with a point outside the
// visible part are left out; a cross at (0, 0) counts as no point.
std::vector<COverlayItem> BuildOverlay(const CViewGeometry& view, const COverlayInput& input);

// Key of the loaded layer that a layer group shows.
inline int LayerKey(int groupId, int selected)
{
    return groupId * 256 + selected;
}

struct CPictureSpot {
    double x = 0.0;
    double y = 0.0;
};

// Where the anchor point `first` of a w x h layer picture lies in the picture
// once turned by rotationDegrees (mirrored first when asked) into a picture
// of turnedW x turnedH, whose centre the turn keeps.
CPictureSpot AnchorInTurnedPicture(int w, int h, CPoint first, bool mirror, double rotationDegrees, int turnedW,
                                   int turnedH);
