// The construction-line table of a walk and what it draws beside it.

#include "engine/ConstructionLines.h"

#include "model/Helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace kalvor::engine {

namespace {

// Line n of the table, or null for 0 and for a number the table does not hold.
const CPoint* LineEntries(const std::vector<CPoint>& lines, int n)
{
    if (n < 1 || size_t(n) > lines.size() / 2)
        return nullptr;
    return &lines[2 * size_t(n) - 2];
}

// A 64-bit result as an int, or nothing when it does not fit.
std::optional<int> ToInt(int64_t value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// origin + RoundNearest(offset), or nothing when either step leaves the int range.
std::optional<int> OffsetCoordinate(int origin, double offset)
{
    const std::optional<int> step = RoundToPixel(offset);
    if (!step)
        return std::nullopt;
    return ToInt(int64_t(origin) + *step);
}

int AppendLine(std::vector<CPoint>& lines, CPoint origin, CPoint direction)
{
    lines.push_back(origin);
    lines.push_back(direction);
    return static_cast<int>(lines.size() / 2);
}

// The longest semi-axis an outline is drawn for: the ellipse fit never gives
// one whose square exceeds the 32-bit range.
const double kMaxOutlineSemiAxis = std::sqrt(2147483648.0);

} // namespace

void ConstructionLines::Clear()
{
    m_lines.clear();
    m_segments.clear();
    m_angleMarks.clear();
    m_circles.clear();
    m_markedPoints.clear();
    m_outlines.clear();
}

// Removes line n; the lines after it move down one number.
void ConstructionLines::RemoveLine(int n)
{
    if (!LineEntries(m_lines, n))
        return;
    const auto first = m_lines.begin() + (2 * std::ptrdiff_t(n) - 2);
    m_lines.erase(first, first + 2);
}

std::optional<CPoint> ConstructionLines::LineDirection(int n) const
{
    const CPoint* line = LineEntries(m_lines, n);
    if (!line)
        return std::nullopt;
    return line[1];
}

void ConstructionLines::AddSegment(CPoint a, CPoint b)
{
    m_segments.push_back(a);
    m_segments.push_back(b);
}

void ConstructionLines::AddAngleMark(CPoint vertex, CPoint a, CPoint b, CPoint flags)
{
    m_angleMarks.push_back(vertex);
    m_angleMarks.push_back(a);
    m_angleMarks.push_back(b);
    m_angleMarks.push_back(flags);
}

void ConstructionLines::AddCircle(CPoint centre, CPoint onCircle)
{
    m_circles.push_back(centre);
    m_circles.push_back(onCircle);
}

void ConstructionLines::MarkPoint(CPoint point)
{
    m_markedPoints.push_back(point);
}

int ConstructionLines::AddLine(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    const std::optional<int> dx = ToInt(int64_t(x2) - x1);
    const std::optional<int> dy = ToInt(int64_t(y2) - y1);
    if (!dx || !dy)
        return 0;
    return AppendLine(m_lines, CPoint{x1, y1}, CPoint{*dx, *dy});
}

int ConstructionLines::AddParallel(int x, int y, int n)
{
    const CPoint* line = LineEntries(m_lines, n);
    if (!line)
        return 0;
    const CPoint direction = line[1];
    return AppendLine(m_lines, CPoint{x, y}, direction);
}

int ConstructionLines::AddPerpendicular(int x, int y, int n)
{
    const CPoint* line = LineEntries(m_lines, n);
    if (!line)
        return 0;
    const CPoint direction = line[1];
    const std::optional<int> dx = ToInt(-int64_t(direction.y));
    if (!dx)
        return 0;
    return AppendLine(m_lines, CPoint{x, y}, CPoint{*dx, direction.x});
}

CRealPoint ConstructionLines::PerpendicularFoot(int x, int y, int n) const
{
    const CPoint* line = LineEntries(m_lines, n);
    if (!line)
        return {};
    const double ox = line[0].x, oy = line[0].y;
    const double dx = line[1].x, dy = line[1].y;
    if (dx == 0.0)
        return {ox, double(y)};
    if (dy == 0.0)
        return {double(x), oy};
    const double m = dy / dx;
    const double k = dx / (-dy);
    const double X = ((double(y) - oy) + ox * m - double(x) * k) / (m - k);
    const double Y = (X - ox) / dx * dy + oy;
    return {X, Y};
}

CPoint ConstructionLines::PointAlongLine(int n, double pixels) const
{
    const CPoint* line = LineEntries(m_lines, n);
    if (!line)
        return {};
    const CPoint origin = line[0];
    const double dx = line[1].x, dy = line[1].y;
    const double L = std::sqrt(dx * dx + dy * dy);
    const std::optional<int> x = OffsetCoordinate(origin.x, dx / L * pixels);
    const std::optional<int> y = OffsetCoordinate(origin.y, dy / L * pixels);
    if (!x || !y)
        return {};
    return CPoint{*x, *y};
}

CPoint ConstructionLines::IntersectLines(int i, int j) const
{
    const CPoint* line1 = LineEntries(m_lines, i);
    const CPoint* line2 = LineEntries(m_lines, j);
    if (!line1 || !line2)
        return {};
    const double o1x = line1[0].x, o1y = line1[0].y, d1x = line1[1].x, d1y = line1[1].y;
    const double o2x = line2[0].x, o2y = line2[0].y, d2x = line2[1].x, d2y = line2[1].y;

    if (d1x == 0.0 && d2x == 0.0)
        return {};
    if (d2x == 0.0) {
        const std::optional<int> Y = RoundToPixel((o2x - o1x) / d1x * d1y + o1y);
        return Y ? CPoint{line2[0].x, *Y} : CPoint{};
    }
    if (d1x == 0.0) {
        const std::optional<int> Y = RoundToPixel((o1x - o2x) / d2x * d2y + o2y);
        return Y ? CPoint{line1[0].x, *Y} : CPoint{};
    }
    const double s1 = d1y / d1x;
    const double s2 = d2y / d2x;
    if (s1 - s2 == 0.0)
        return {};
    const double X = ((o2y - o1y) + o1x * s1 - o2x * s2) / (s1 - s2);
    const double Y = (X - o1x) / d1x * d1y + o1y;
    // Nearly parallel lines can meet beyond any pixel an int can hold.
    const std::optional<int> x = RoundToPixel(X);
    const std::optional<int> y = RoundToPixel(Y);
    if (!x || !y)
        return {};
    return CPoint{*x, *y};
}

CPoint ConstructionLines::CircleCentre3Points(int x1, int y1, int x2, int y2, int x3, int y3, bool keepLines)
{
    const int l1 = AddLine(x1, y1, x2, y2);
    const int l2 = AddLine(x2, y2, x3, y3);

    // The midpoint of two ints always fits an int.
    const int m1x = *RoundToPixel((double(x1) + double(x2)) / 2.0);
    const int m1y = *RoundToPixel((double(y1) + double(y2)) / 2.0);
    const int m2x = *RoundToPixel((double(x3) + double(x2)) / 2.0);
    const int m2y = *RoundToPixel((double(y3) + double(y2)) / 2.0);

    // The perpendicular bisectors of the two chords meet at the centre.
    const int b1 = AddPerpendicular(m1x, m1y, l1);
    const int b2 = AddPerpendicular(m2x, m2y, l2);
    const CPoint centre = IntersectLines(b1, b2);

    if (!keepLines) {
        // Newest first, so that the numbers of the others stay valid.
        for (int n : {b2, b1, l2, l1})
            if (n != 0)
                RemoveLine(n);
    }
    return centre;
}

void ConstructionLines::AddEllipseOutline(double cx, double cy, double a, double b, double angle)
{
    struct Sample {
        double x, y;
    };
    std::vector<Sample> loop;

    // The samples of the first quarter, every 2 pixels along the larger
    // semi-axis, then their mirror images around the loop.
    if (a >= b) {
        if (a <= kMaxOutlineSemiAxis)
            for (double x = a; x > 0; x -= 2.0)
                loop.push_back({x, b * std::sqrt(1 - x * x / (a * a))});
        for (size_t i = loop.size(); i-- > 0;)
            loop.push_back({-loop[i].x, loop[i].y});
        for (size_t i = loop.size() - (loop.empty() ? 0 : 1); i-- > 0;)
            loop.push_back({loop[i].x, -loop[i].y});
    } else {
        if (b <= kMaxOutlineSemiAxis)
            for (double y = b; y > 0; y -= 2.0)
                loop.push_back({a * std::sqrt(1 - y * y / (b * b)), y});
        for (size_t i = loop.size(); i-- > 0;)
            loop.push_back({loop[i].x, -loop[i].y});
        for (size_t i = loop.size() - (loop.empty() ? 0 : 1); i-- > 0;)
            loop.push_back({-loop[i].x, loop[i].y});
    }

    // Turned by the ellipse's angle about its centre, and placed. An outline
    // of which a point cannot be held in whole pixels is left out.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::vector<CPoint> outline;
    outline.reserve(loop.size());
    for (size_t i = loop.size(); i-- > 0;) {
        const Sample& p = loop[i];
        const std::optional<int> x = RoundToPixel(p.x * c + p.y * s + cx);
        const std::optional<int> y = RoundToPixel(p.y * c - p.x * s + cy);
        if (!x || !y) {
            outline.clear();
            break;
        }
        outline.push_back(CPoint{*x, *y});
    }
    AddOutline(outline);
}

void ConstructionLines::AddOutline(std::span<const CPoint> points)
{
    m_outlines.insert(m_outlines.end(), points.begin(), points.end());
    m_outlines.push_back(CPoint{});
}

} // namespace kalvor::engine
