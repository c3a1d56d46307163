#pragma once
// The construction-line table of one walk of a measure, the constructions
// built on it, and what the walk draws beside it: lines through two points,
// parallels, perpendiculars, feet, points along a line, intersections, the
// centre of the circle through three points, segments, angle marks, circles,
// marked points and sampled ellipse outlines. All in image pixels.
//
// Line number n (1-based) is the pair of entries 2n-2 (origin) and 2n-1
// (direction) of Lines(); 0 stands for no line.

#include "engine/Geometry.h"
#include "model/Element.h"

#include <optional>
#include <span>
#include <vector>

namespace kalvor::engine {

class ConstructionLines {
public:
    // A new walk begins: every line and everything drawn is forgotten.
    void Clear();
    // Only the segments, or only the circles, are forgotten.
    void ClearSegments() { m_segments.clear(); }
    void ClearCircles() { m_circles.clear(); }

    // ---- The line table: each gives the new line's number, or 0 when it
    // cannot be built (equal points, a direction no int holds, no line n).

    int AddLine(int x1, int y1, int x2, int y2);
    int AddParallel(int x, int y, int n);
    int AddPerpendicular(int x, int y, int n);

    // ---- Points on the lines: (0, 0) when a line is missing or the point
    // is no pixel.

    // The foot of the perpendicular from (x, y) to line n, unrounded.
    CRealPoint PerpendicularFoot(int x, int y, int n) const;
    // The point `pixels` from line n's origin along its direction.
    CPoint PointAlongLine(int n, double pixels) const;
    // Where lines i and j meet; (0, 0) for parallel lines.
    CPoint IntersectLines(int i, int j) const;
    // The direction of line n, when the table holds it.
    std::optional<CPoint> LineDirection(int n) const;
    // The centre of the circle through three points, from the bisectors of
    // two chords. The four lines it adds are removed again unless
    // `keepLines`.
    CPoint CircleCentre3Points(int x1, int y1, int x2, int y2, int x3, int y3, bool keepLines);

    // ---- What is drawn beside the lines ----------------------------------

    void AddSegment(CPoint a, CPoint b);
    // The arc at `vertex` from `a` to `b`; flags: (signed angle > 0, between lines).
    void AddAngleMark(CPoint vertex, CPoint a, CPoint b, CPoint flags);
    void AddCircle(CPoint centre, CPoint onCircle);
    void MarkPoint(CPoint point);
    // An outline through the points, in their order; each ends with (0, 0).
    void AddOutline(std::span<const CPoint> points);
    // The outline of the ellipse of centre (cx, cy), semi-axes a and b and
    // angle (radians), sampled every 2 pixels along its larger semi-axis; an
    // outline that leaves the int range is left empty.
    void AddEllipseOutline(double cx, double cy, double a, double b, double angle);

    const std::vector<CPoint>& Lines() const { return m_lines; }           // pairs: origin, direction
    const std::vector<CPoint>& Segments() const { return m_segments; }     // pairs of ends
    const std::vector<CPoint>& AngleMarks() const { return m_angleMarks; } // fours: vertex, a, b, flags
    const std::vector<CPoint>& Circles() const { return m_circles; }       // pairs: centre, point on it
    const std::vector<CPoint>& MarkedPoints() const { return m_markedPoints; }
    const std::vector<CPoint>& Outlines() const { return m_outlines; } // each ended by (0, 0)

private:
    void RemoveLine(int n);

    std::vector<CPoint> m_lines;
    std::vector<CPoint> m_segments;
    std::vector<CPoint> m_angleMarks;
    std::vector<CPoint> m_circles;
    std::vector<CPoint> m_markedPoints;
    std::vector<CPoint> m_outlines;
};

} // namespace kalvor::engine
