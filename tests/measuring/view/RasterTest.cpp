// The view's own rasterising: one-pixel lines (first pixel in, last out),
// circles and arcs (counter-clockwise between their rays), and the rings of
// the wider pens, each checked against the geometry it stands for.

#include "measuring/view/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

const QRect kEverywhere(-10000, -10000, 20001, 20001);

Pixels LinePixels(int x0, int y0, int x1, int y1, const QRect& clip = kEverywhere)
{
    Pixels p;
    raster::Line(x0, y0, x1, y1, clip, [&](int x, int y) { p.insert({x, y}); });
    return p;
}

Pixels CirclePixels(int cx, int cy, int r, const QRect& clip = kEverywhere)
{
    Pixels p;
    raster::Circle(cx, cy, r, clip, [&](int x, int y) { p.insert({x, y}); });
    return p;
}

// Screen angle of the offset (dx, dy), counter-clockwise from three o'clock,
// in [0, 360).
double Angle(double dx, double dy)
{
    double a = std::atan2(-dy, dx) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

int Neighbours(const Pixels& set, std::pair<int, int> p)
{
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && set.count({p.first + dx, p.second + dy}))
                ++n;
    return n;
}

} // namespace

TEST(RasterTest, LinesHoldOnePixelPerStepNearestTheLineFirstInLastOut)
{
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {
        {0, 0, 10, 0},  {10, 0, 0, 0},   {0, 0, 0, 7},    {0, 7, 0, 0},   {0, 0, 9, 9},    {9, 9, 0, 0},
        {0, 9, 9, 0},   {0, 0, 13, 5},   {13, 5, 0, 0},   {0, 0, 5, 13},  {5, 13, 0, 0},   {3, -4, -20, 7},
        {-6, 2, 8, -9}, {100, 50, 1, 3}, {1, 3, 100, 50}, {0, 0, 1, 0},   {0, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        const Pixels p = LinePixels(c.x0, c.y0, c.x1, c.y1);
        const int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
        const int n = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(int(p.size()), n);
        EXPECT_TRUE(p.count({c.x0, c.y0}));
        EXPECT_FALSE(p.count({c.x1, c.y1}));
        // Step k along the longer axis: the other coordinate within half a
        // pixel of the exact line.
        const bool steep = std::abs(dy) > std::abs(dx);
        for (int k = 0; k < n; ++k) {
            const int major = (steep ? c.y0 : c.x0) + k * ((steep ? dy : dx) > 0 ? 1 : -1);
            const double minor = (steep ? c.x0 : c.y0) + double(k) * (steep ? dx : dy) / n;
            int found = 0;
            for (const auto& [x, y] : p)
                if ((steep ? y : x) == major) {
                    ++found;
                    EXPECT_LE(std::abs((steep ? x : y) - minor), 0.5) << "step " << k;
                }
            EXPECT_EQ(found, 1) << "step " << k;
        }
    }
    EXPECT_TRUE(LinePixels(4, 4, 4, 4).empty());
}

TEST(RasterTest, ClippedShapesKeepTheirPixelsInsideTheClip)
{
    const QRect clip(3, -2, 9, 6); // x 3..11, y -2..3
    const auto within = [&](const Pixels& all) {
        Pixels kept;
        for (const auto& p : all)
            if (clip.contains(p.first, p.second))
                kept.insert(p);
        return kept;
    };
    for (const auto& [a, b] : {std::pair{QPoint(-5, -9), QPoint(20, 12)}, std::pair{QPoint(15, 2), QPoint(0, 1)},
                               std::pair{QPoint(-3, 30), QPoint(-2, -30)}}) {
        SCOPED_TRACE(testing::Message() << a.x() << "," << a.y());
        EXPECT_EQ(LinePixels(a.x(), a.y(), b.x(), b.y(), clip), within(LinePixels(a.x(), a.y(), b.x(), b.y())));
    }
    for (int r : {2, 6, 9, 40}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(CirclePixels(7, 4, r, clip), within(CirclePixels(7, 4, r)));
    }
}

TEST(RasterTest, CirclesRunWithinHalfAPixelOfTheirRadiusWithoutGaps)
{
    const int cx = 17, cy = -4;
    for (int r : {1, 2, 3, 4, 5, 10, 37, 100, 433, 1201}) {
        SCOPED_TRACE(r);
        const Pixels p = CirclePixels(cx, cy, r);
        ASSERT_FALSE(p.empty());
        for (const auto& [x, y] : p) {
            EXPECT_LE(std::abs(std::hypot(x - cx, y - cy) - r), 0.5) << x << "," << y;
            // A closed curve: every pixel touches two others at least.
            EXPECT_GE(Neighbours(p, {x, y}), 2) << x << "," << y;
            // Symmetric about both axes and both diagonals.
            const int u = x - cx, v = y - cy;
            EXPECT_TRUE(p.count({cx - u, cy + v}) && p.count({cx + u, cy - v}) && p.count({cx + v, cy + u}));
        }
        // The square's edges are touched at their middles; every column of
        // the square has a pixel above and below the centre row.
        EXPECT_TRUE(p.count({cx + r, cy}) && p.count({cx - r, cy}) && p.count({cx, cy + r}) && p.count({cx, cy - r}));
        for (int x = cx - r; x <= cx + r; ++x) {
            bool above = false, below = false;
            for (int y = cy - r; y <= cy + r; ++y)
                if (p.count({x, y})) {
                    above = above || y <= cy;
                    below = below || y >= cy;
                }
            EXPECT_TRUE(above && below) << "column " << x;
        }
    }
    EXPECT_TRUE(CirclePixels(0, 0, 0).empty());
}

TEST(RasterTest, ArcsKeepTheCirclesPixelsCounterClockwiseFromStartToEnd)
{
    const int cx = 5, cy = 8, r = 30;
    const Pixels circle = CirclePixels(cx, cy, r);
    const struct {
        QPoint start, end; // rays, as offsets from the centre, y downward
        double from, span; // in degrees, counter-clockwise on the screen
    } cases[] = {
        {{10, 0}, {0, -10}, 0, 90},      // right to up: the upper right quarter
        {{0, -10}, {10, 0}, 90, 270},    // up to right: three quarters
        {{3, 4}, {3, 4}, 0, 360},        // one ray both ways: the whole turn
        {{-7, 0}, {7, 0}, 180, 180},     // left to right: the lower half
        {{5, 5}, {-5, 5}, 315, 270},     // the long way, over the top
        {{40, -3}, {-1, -60}, 4.29, 86.7}, // the rays' lengths do not matter
        {{0, 0}, {0, 10}, 0, 270},       // a ray of no length points right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y() << " -> " << c.end.x() << ","
                                        << c.end.y());
        const raster::CSector sector(c.start.x(), c.start.y(), c.end.x(), c.end.y());
        Pixels arc;
        raster::Arc(cx, cy, r, sector, kEverywhere, [&](int x, int y) { arc.insert({x, y}); });
        const double from = c.start.isNull() ? 0.0 : Angle(c.start.x(), c.start.y());
        const double span = c.span == 360 ? 360.0 : std::fmod(Angle(c.end.x(), c.end.y()) - from + 720.0, 360.0);
        EXPECT_NEAR(span, c.span, 0.05);
        for (const auto& px : circle) {
            const double along = std::fmod(Angle(px.first - cx, px.second - cy) - from + 360.0, 360.0);
            // Away from the rays the answer is plain; on them either will do.
            if (along > 0.5 && along < span - 0.5) {
                EXPECT_TRUE(arc.count(px)) << px.first << "," << px.second;
            } else if (along > span + 0.5 && along < 359.5) {
                EXPECT_FALSE(arc.count(px)) << px.first << "," << px.second;
            }
        }
        for (const auto& px : arc)
            EXPECT_TRUE(circle.count(px));
    }
}

TEST(RasterTest, WidePensCoverThePixelsWithinHalfTheirWidthOfTheCircle)
{
    const int cx = -3, cy = 11;
    for (int width : {3, 5}) {
        for (int r : {0, 1, 2, 7, 50}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " r " << r);
            Pixels ring;
            raster::Ring(cx, cy, r, width, kEverywhere, [&](int x, int y) { ring.insert({x, y}); });
            Pixels expected;
            for (int y = cy - r - width; y <= cy + r + width; ++y)
                for (int x = cx - r - width; x <= cx + r + width; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    if (d >= r - width / 2.0 && d < r + width / 2.0)
                        expected.insert({x, y});
                }
            EXPECT_EQ(ring, expected);

            // Its arc: the lower half, left ray to right ray.
            Pixels half;
            raster::RingArc(cx, cy, r, width, raster::CSector(-1, 0, 1, 0), kEverywhere,
                            [&](int x, int y) { half.insert({x, y}); });
            Pixels lower;
            for (const auto& p : expected)
                if (p.second >= cy)
                    lower.insert(p);
            EXPECT_EQ(half, lower);
        }
    }
}
