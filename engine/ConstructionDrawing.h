#pragma once
// What the image view draws of the current measure: the runner's point
// positions and construction arrays, in image pixels, as one read-only list.

#include "model/Element.h"

#include <map>
#include <vector>

struct CConstructionDrawing {
    const std::map<int, CPoint>& points; // placed points the current measure uses, by id
    int currentPointId;
    const std::vector<CPoint>& lines;      // pairs: origin, direction
    const std::vector<CPoint>& circles;    // pairs: centre, point on the circle
    const std::vector<CPoint>& segments;   // pairs of ends
    const std::vector<CPoint>& angleMarks; // fours: vertex, p1, p2, flags
    const std::vector<CPoint>& markedPoints;
    const std::vector<CPoint>& outlines; // polylines, each ended by (0, 0)
};
