// The pixel count of polygon regions: the row-by-row count and the
// pixel-by-pixel reference against counts made separately with exact
// rational crossings.

#include "engine/PolygonArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using kalvor::engine::CountPolygonPixels;
using kalvor::engine::CountPolygonPixelsByTest;
using kalvor::engine::kMaxRegionCoordinate;

namespace {

struct PolygonCase {
    std::string name;
    std::vector<CPoint> vertices;
    int64_t expected;
};

// Expected counts: every integer point of the bounding box tested against
// every edge with exact fractions (left and top edges inside, right and
// bottom edges outside).
const std::vector<PolygonCase> kPolygons = {
    {"axis-aligned rectangle", {{2, 3}, {12, 3}, {12, 8}, {2, 8}}, 50},
    {"right triangle", {{0, 0}, {10, 0}, {0, 10}}, 55},
    {"convex hexagon", {{5, 0}, {12, 2}, {14, 8}, {9, 13}, {2, 11}, {0, 5}}, 123},
    {"convex hexagon clockwise", {{0, 5}, {2, 11}, {9, 13}, {14, 8}, {12, 2}, {5, 0}}, 123},
    {"concave L with horizontal and vertical edges", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, 64},
    {"concave arrow head", {{0, 0}, {20, 10}, {0, 20}, {7, 10}}, 121},
    {"self-crossing bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50},
    {"self-crossing star with an even-odd hole", {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}}, 90},
    {"trapezoid with horizontal edges", {{3, 1}, {17, 1}, {22, 9}, {0, 9}}, 140},
    {"negative coordinates", {{-7, -5}, {6, -9}, {9, 4}, {-3, 8}}, 175},
    {"thin sliver", {{0, 0}, {30, 1}, {0, 2}}, 30},
    {"collinear vertices", {{0, 0}, {5, 5}, {10, 10}}, 0},
    {"two vertices", {{0, 0}, {10, 10}}, 0},
    {"no vertex", {}, 0},
};

TEST(PolygonArea, BothCountsGiveTheExpectedPixels)
{
    for (const PolygonCase& c : kPolygons) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountPolygonPixels(c.vertices), c.expected);
        EXPECT_EQ(CountPolygonPixelsByTest(c.vertices), c.expected);
    }
}

TEST(PolygonArea, StartingVertexDoesNotChangeTheCount)
{
    for (const PolygonCase& c : kPolygons) {
        SCOPED_TRACE(c.name);
        std::vector<CPoint> turned = c.vertices;
        for (size_t shift = 1; shift < turned.size(); ++shift) {
            std::rotate(turned.begin(), turned.begin() + 1, turned.end());
            EXPECT_EQ(CountPolygonPixels(turned), c.expected);
        }
    }
}

TEST(PolygonArea, RowCountMatchesPixelTestOnLargerShapes)
{
    // Irregular outlines with steep, shallow and crossing edges, where exact
    // crossing arithmetic matters.
    const std::vector<std::vector<CPoint>> shapes = {
        {{1, 1}, {97, 3}, {60, 45}, {99, 88}, {3, 97}, {40, 50}},
        {{0, 0}, {71, 1}, {1, 2}, {73, 3}, {2, 57}},
        {{50, 0}, {61, 35}, {98, 35}, {68, 57}, {79, 92}, {50, 70}, {21, 92}, {32, 57}, {2, 35}, {39, 35}},
        {{0, 0}, {90, 90}, {90, 0}, {0, 90}, {45, 10}},
        {{-40, 13}, {33, -29}, {17, 41}, {-5, -38}, {44, 22}},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        const auto fast = CountPolygonPixels(shapes[i]);
        ASSERT_TRUE(fast.has_value());
        EXPECT_GT(*fast, 0);
        EXPECT_EQ(fast, CountPolygonPixelsByTest(shapes[i]));
    }
}

TEST(PolygonArea, VertexBeyondRegionBoundsGivesNoCount)
{
    const int32_t far = kMaxRegionCoordinate;
    const std::vector<std::vector<CPoint>> shapes = {
        {{0, 0}, {far, 0}, {0, 10}},
        {{0, 0}, {10, 0}, {0, -far}},
        {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}},
    };
    for (const auto& shape : shapes) {
        EXPECT_EQ(CountPolygonPixels(shape), std::nullopt);
        EXPECT_EQ(CountPolygonPixelsByTest(shape), std::nullopt);
    }
    // Just inside the bounds, a flat triangle is counted without overflow:
    // rows 0 and 1 hold spans of (far - 1) and about half of it.
    const std::vector<CPoint> wide = {{-(far - 1), 0}, {far - 1, 0}, {far - 1, 2}};
    const auto count = CountPolygonPixels(wide);
    ASSERT_TRUE(count.has_value());
    // Row 0: crossings at -(far-1) and far-1, span 2(far-1). Row 1: the
    // slanted edge crosses at 0 exactly, span far-1.
    EXPECT_EQ(*count, int64_t(3) * (far - 1));
}

} // namespace
