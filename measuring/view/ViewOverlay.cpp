/*
 * Turns the runner's points and constructions into overlay items, mapping each image point to
 * client coordinates through the view's stored layout. Groups follow a fixed drawing order, and
 * each array is walked from its last entry back to its first. A shape is dropped as soon as any of
 * its points fails to map. The flat arrays hold fixed-size groups: pairs for lines, circles and
 * segments, and quadruples for angle marks. The last function places a layer's anchor after its
 * picture is turned.
 */
#include "measuring/view/ViewOverlay.h"

#include "engine/Geometry.h"

#include <cmath>

namespace {

// Degrees per radian as the engine holds it.

bool Map(const CViewGeometry& view, CPoint image, CPoint& client)
{
    // On failure, client still holds the image point, so callers must skip the shape rather than
    // use it.
    client = image;
    return view.ImageToClient(client);
}

} // namespace

std::vector<COverlayItem> BuildOverlay(const CViewGeometry& view, const COverlayInput& input)
{
    std::vector<COverlayItem> items;
    // Without a layout nothing maps, so the overlay is empty.
    if (view.m_nFitMode == layoutNone)
        return items;

    for (auto it = input.points.rbegin(); it != input.points.rend(); ++it) {
        CPoint at;
        if (it->second.IsUndefined() || !Map(view, it->second, at))
            continue;
        COverlayItem item;
        item.shape = OverlayShape::Cross;
        // The current point is told apart only by its colour.
        item.colour = it->first == input.currentPointId ? ViewColour::CurrentPoint : ViewColour::OtherPoint;
        item.a = at;
        items.push_back(item);
    }

    // The n-- > 0 test counts down from the last whole pair without wrapping the unsigned index;
    // an odd trailing entry is ignored.
    for (size_t n = input.lines.size() / 2; n-- > 0;) {
        CPoint origin = input.lines[2 * n], direction = input.lines[2 * n + 1];
        // On success, origin and direction are replaced by the line's two client endpoints on the
        // visible part.
        if (!view.ClipLineToImage(origin, direction))
            continue;
        items.push_back(COverlayItem{OverlayShape::Line, ViewColour::ConstructionLine, origin, direction, {}});
    }

    for (size_t n = input.circles.size() / 2; n-- > 0;) {
        CPoint centre, point;
        if (!Map(view, input.circles[2 * n], centre) || !Map(view, input.circles[2 * n + 1], point))
            continue;
        items.push_back(COverlayItem{OverlayShape::Circle, ViewColour::Circle, centre, point, {}});
    }

    for (size_t n = input.segments.size() / 2; n-- > 0;) {
        CPoint first, second;
        if (!Map(view, input.segments[2 * n], first) || !Map(view, input.segments[2 * n + 1], second))
            continue;
        items.push_back(COverlayItem{OverlayShape::Line, ViewColour::Segment, second, first, {}});
    }

    // Each mark takes four entries: the vertex, p1 and p2, then a fourth whose x and y carry the
    // two arc flags, nonzero meaning set.
    for (size_t n = input.angleMarks.size() / 4; n-- > 0;) {
        const CPoint* mark = &input.angleMarks[4 * n];
        CPoint vertex, p1, p2;
        if (!Map(view, mark[0], vertex) || !Map(view, mark[1], p1) || !Map(view, mark[2], p2))
            continue;
        items.push_back(
            COverlayItem{OverlayShape::Arc, ViewColour::AngleMark, vertex, p1, p2, mark[3].x != 0, mark[3].y != 0});
    }

    for (auto it = input.markedPoints.rbegin(); it != input.markedPoints.rend(); ++it) {
        CPoint at;
        if (!it->IsUndefined() && Map(view, *it, at))
            items.push_back(COverlayItem{OverlayShape::Cross, ViewColour::MarkedPoint, at, {}, {}});
    }

    // Outlines, last entry first. A polyline starts at its first entry that
    // maps; an entry that does not map, or the (0, 0) that ends an outline,
    // breaks it. Nothing is joined to a position this walk did not set.
    bool drawing = false;
    for (auto it = input.outlines.rbegin(); it != input.outlines.rend(); ++it) {
        CPoint at;
        if (it->IsUndefined() || !Map(view, *it, at)) {
            drawing = false;
            continue;
        }
        items.push_back(COverlayItem{drawing ? OverlayShape::OutlineStep : OverlayShape::OutlineStart,
                                     ViewColour::Outline, at, {}, {}});
        drawing = true;
    }
    return items;
}

CPictureSpot AnchorInTurnedPicture(int w, int h, CPoint first, bool mirror, double rotationDegrees, int turnedW,
                                   int turnedH)
{
    double dx = first.x - w / 2.0;
    const double dy = first.y - h / 2.0;
    if (mirror)
        dx = -dx;
    // The turn keeps the centre: the anchor is taken relative to the picture's centre, rotated,
    // and moved to the turned picture's centre. For example, with w = 100, h = 50, first = (60,
    // 25), 90 degrees and a turned size of 50 x 100, dx = 10 and dy = 0 give the spot (25, 40).
    const double a = rotationDegrees / kDegreesPerRadian;
    CPictureSpot spot;
    spot.x = std::cos(a) * dx + std::sin(a) * dy + turnedW / 2.0;
    spot.y = std::cos(a) * dy - std::sin(a) * dx + turnedH / 2.0;
    return spot;
}
