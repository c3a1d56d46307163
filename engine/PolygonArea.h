#pragma once
// The number of whole pixels inside a polygon, filled with the even-odd
// (alternate) rule.
//
// Convention for pixels on the outline: the integer point (x, y) is inside
// when a ray from it towards increasing x crosses the outline an odd number
// of times, where an edge from (x1, y1) to (x2, y2) crosses row y when
// min(y1, y2) <= y < max(y1, y2) (half-open, so horizontal edges never cross
// and a vertex is counted once), and counts only when its crossing abscissa
// is strictly greater than x. Points on left edges and top edges (smaller y)
// are therefore inside, points on right and bottom edges outside: an
// axis-aligned rectangle from (x0, y0) to (x1, y1) holds (x1 - x0) x (y1 - y0)
// pixels, as a region filled by the platform would.
//
// The outline runs through the vertices in order and closes from the last
// back to the first.

#include "model/Element.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kalvor::engine {

// Vertex coordinates must lie strictly within this bound, as for the
// platform's regions; beyond it no region can be made.
inline constexpr int32_t kMaxRegionCoordinate = int32_t(1) << 27;

// The pixel count, computed row by row from the crossings of the edges:
// O(rows x edges). nullopt when a vertex lies beyond kMaxRegionCoordinate.
// Fewer than three vertices give 0.
std::optional<int64_t> CountPolygonPixels(std::span<const CPoint> vertices);

// The same count by testing every pixel of the bounding box against every
// edge: O(pixels x edges). The reference for tests and benchmarks only.
std::optional<int64_t> CountPolygonPixelsByTest(std::span<const CPoint> vertices);

} // namespace kalvor::engine
