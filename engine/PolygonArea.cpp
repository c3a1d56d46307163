#include "engine/PolygonArea.h"

#include <algorithm>
#include <vector>

namespace kalvor::engine {

namespace {

bool WithinRegionBounds(std::span<const CPoint> vertices)
{
    return std::all_of(vertices.begin(), vertices.end(), [](const CPoint& p) {
        return p.x > -kMaxRegionCoordinate && p.x < kMaxRegionCoordinate && p.y > -kMaxRegionCoordinate &&
               p.y < kMaxRegionCoordinate;
    });
}

// Whether the edge a-b crosses row y under the half-open rule.
bool CrossesRow(const CPoint& a, const CPoint& b, int64_t y)
{
    return (a.y <= y) != (b.y <= y);
}

// The crossing abscissa of edge a-b on row y as the fraction
// a.x + num / den, with den > 0. Bounded coordinates keep every product
// within 64 bits.
void CrossingFraction(const CPoint& a, const CPoint& b, int64_t y, int64_t& num, int64_t& den)
{
    num = (y - a.y) * (int64_t(b.x) - a.x);
    den = int64_t(b.y) - a.y;
    if (den < 0) {
        num = -num;
        den = -den;
    }
}

// floor(num / den) for den > 0.
int64_t FloorDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return q;
}

struct Box {
    int64_t left, top, right, bottom;
};

Box BoundingBox(std::span<const CPoint> vertices)
{
    Box box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const CPoint& p : vertices) {
        box.left = std::min<int64_t>(box.left, p.x);
        box.right = std::max<int64_t>(box.right, p.x);
        box.top = std::min<int64_t>(box.top, p.y);
        box.bottom = std::max<int64_t>(box.bottom, p.y);
    }
    return box;
}

} // namespace

std::optional<int64_t> CountPolygonPixels(std::span<const CPoint> vertices)
{
    if (!WithinRegionBounds(vertices))
        return std::nullopt;
    const size_t n = vertices.size();
    if (n < 3)
        return 0;
    const Box box = BoundingBox(vertices);

    // On each row, a point x is inside when an odd number of crossings lie
    // strictly to its right. With t the largest integer strictly left of a
    // crossing, the crossings with t >= x are those to the right of x; after
    // sorting t1 <= t2 <= ... the inside points are the spans (t1, t2],
    // (t3, t4], ...
    std::vector<int64_t> limits;
    limits.reserve(n);
    int64_t count = 0;
    for (int64_t y = box.top; y < box.bottom; ++y) {
        limits.clear();
        for (size_t i = 0; i < n; ++i) {
            const CPoint& a = vertices[i];
            const CPoint& b = vertices[(i + 1) % n];
            if (!CrossesRow(a, b, y))
                continue;
            int64_t num, den;
            CrossingFraction(a, b, y, num, den);
            // Largest integer strictly below a.x + num / den: a.x + ceil(num / den) - 1.
            limits.push_back(a.x - FloorDiv(-num, den) - 1);
        }
        std::sort(limits.begin(), limits.end());
        // A closed outline crosses every row an even number of times.
        for (size_t k = 0; k + 1 < limits.size(); k += 2)
            count += limits[k + 1] - limits[k];
    }
    return count;
}

std::optional<int64_t> CountPolygonPixelsByTest(std::span<const CPoint> vertices)
{
    if (!WithinRegionBounds(vertices))
        return std::nullopt;
    const size_t n = vertices.size();
    if (n < 3)
        return 0;
    const Box box = BoundingBox(vertices);

    int64_t count = 0;
    for (int64_t y = box.top; y <= box.bottom; ++y) {
        for (int64_t x = box.left; x <= box.right; ++x) {
            bool inside = false;
            for (size_t i = 0; i < n; ++i) {
                const CPoint& a = vertices[i];
                const CPoint& b = vertices[(i + 1) % n];
                if (!CrossesRow(a, b, y))
                    continue;
                int64_t num, den;
                CrossingFraction(a, b, y, num, den);
                // x < a.x + num / den
                if ((x - a.x) * den < num)
                    inside = !inside;
            }
            if (inside)
                ++count;
        }
    }
    return count;
}

} // namespace kalvor::engine
