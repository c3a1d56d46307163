// Stateless distances and angles on image points, and the checked rounding
// of a real coordinate to a whole pixel.
//
// Coordinate differences are taken in 64-bit integers and their squares and
// products in 128-bit integers: exact for every pair of int coordinates, so
// the results are those of plain integer arithmetic wherever that does not
// overflow, and stay defined where it would.

#include "engine/Geometry.h"

#include "model/Helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Wide = __int128;

// x^2 + y^2 of two coordinate differences, exactly.
Wide SumOfSquares(int64_t dx, int64_t dy)
{
    return Wide(dx) * dx + Wide(dy) * dy;
}

} // namespace

std::optional<int> RoundToPixel(double value)
{
    const double rounded = RoundNearest(value);
    // Comparisons with NaN fail, so a NaN is refused here too.
    if (!(rounded >= double(std::numeric_limits<int>::min()) && rounded <= double(std::numeric_limits<int>::max())))
        return std::nullopt;
    return static_cast<int>(rounded);
}

double PointDistance(int x1, int y1, int x2, int y2)
{
    const Wide sum = SumOfSquares(int64_t(x1) - x2, int64_t(y1) - y2);
    return std::sqrt(static_cast<double>(sum));
}

double MixedPointDistance(int x1, int y1, double x2, double y2)
{
    return RealPointDistance(double(x1), double(y1), x2, y2);
}

double RealPointDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

double VertexAngle(int vx, int vy, int ax, int ay, int bx, int by)
{
    if ((ax == vx && ay == vy) || (bx == vx && by == vy))
        return 0.0;

    const int64_t ux = int64_t(ax) - vx;
    const int64_t uy = int64_t(ay) - vy;
    const int64_t wx = int64_t(bx) - vx;
    const int64_t wy = int64_t(by) - vy;
    const Wide dot = Wide(ux) * wx + Wide(uy) * wy;
    const Wide cross = Wide(ux) * wy - Wide(uy) * wx;

    double c = static_cast<double>(dot) / (PointDistance(ax, ay, vx, vy) * PointDistance(bx, by, vx, vy));
    c = std::min(c, 1.0);
    c = std::max(c, -1.0);
    const double theta = std::acos(c);
    return cross > 0 ? -theta : theta;
}
