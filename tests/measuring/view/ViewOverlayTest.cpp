// What is drawn over the image: the runner's arrays turned into client
// shapes in drawing order, and a layer's anchor in its turned picture.

#include "measuring/view/ViewOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

// Lets EXPECT_EQ print a failing overlay item readably: shape and colour as integers, the three
// points, then the two flags run together.
static std::ostream& operator<<(std::ostream& os, const COverlayItem& i)
{
    return os << "{shape " << int(i.shape) << " colour " << int(i.colour) << " (" << i.a.x << "," << i.a.y << ") ("
              << i.b.x << "," << i.b.y << ") (" << i.c.x << "," << i.c.y << ") " << i.f1 << i.f2 << "}";
}

namespace {

// Visible (0, 0, 100, 100) in a 100 x 100 window at step 0: an image point
// is drawn one pixel up and left of its own coordinates.
CViewGeometry SameSizeView()
{
    // The view gets InitialUpdate, then PrepareForDrawing; NothingWithoutALayout shows that a view
    // given neither call yields no items.
    CViewGeometry view;
    view.InitialUpdate(CRect{0, 0, 100, 100}, 100, 100);
    view.PrepareForDrawing(CRect{0, 0, 100, 100}, 100, 100);
    return view;
}

using S = OverlayShape;
using C = ViewColour;

// Holds one of each runner array, empty unless a test fills it; Input() bundles them into the
// COverlayInput that BuildOverlay reads.
struct Arrays {
    std::map<int, CPoint> points;
    int current = 0;
    std::vector<CPoint> lines, circles, segments, angleMarks, markedPoints, outlines;

    COverlayInput Input() const
    {
        return COverlayInput{points, current, lines, circles, segments, angleMarks, markedPoints, outlines};
    }
};

} // namespace

TEST(ViewOverlay, EverythingInDrawingOrder)
{
    const CViewGeometry view = SameSizeView();
    ASSERT_EQ(view.m_nHalfPixel, 1);
    Arrays in;
    // Key 2 at (0, 0) and key 4 at x = 200, outside the 100-wide view, give no cross; the rest
    // come out from key 5 down to key 1, the current one coloured CurrentPoint.
    in.points = {{1, {10, 10}}, {2, {0, 0}}, {3, {0, 5}}, {4, {200, 5}}, {5, {50, 60}}};
    in.current = 5;
    // Lines come as a point then a direction: (30, 500) with (0, 7) is the vertical x = 30, drawn
    // at x 29 from y 0 to 98; y = x - 200 through (200, 0) misses the view and is dropped.
    in.lines = {{30, 500}, {0, 7}, {200, 0}, {1, 1}};
    // Each circle is a centre and a rim point; the second, radius 100 around (50, 50), passes
    // outside the whole view and gives no item.
    in.circles = {{50, 50}, {60, 50}, {50, 50}, {150, 50}};
    // A segment comes out from its second end to its first, so (10, 10)-(20, 30) is drawn (19, 29)
    // to (9, 9); the one reaching x = 300 is dropped.
    in.segments = {{10, 10}, {20, 30}, {10, 10}, {300, 3}};
    // Angle marks come in fours: centre, two arm points and a flag point whose x and y become f1
    // and f2. Groups come out last first, and the trailing pair (5, 5), (6, 6) makes no group.
    in.angleMarks = {{50, 50}, {60, 50}, {50, 40}, {1, 0}, {20, 20}, {30, 20}, {20, 30}, {0, 1}, {5, 5}, {6, 6}};
    // Only (5, 7) gives a marked cross; (0, 0) and (101, 3), one past the view, give none.
    in.markedPoints = {{5, 7}, {0, 0}, {101, 3}};

    const std::vector<COverlayItem> expected = {
        {S::Cross, C::CurrentPoint, {49, 59}, {}, {}},
        {S::Cross, C::OtherPoint, {-1, 4}, {}, {}}, // (0, 5) is a placed point
        {S::Cross, C::OtherPoint, {9, 9}, {}, {}},
        {S::Line, C::ConstructionLine, {29, 0}, {29, 98}, {}},
        {S::Circle, C::Circle, {49, 49}, {59, 49}, {}},
        {S::Line, C::Segment, {19, 29}, {9, 9}, {}},
        {S::Arc, C::AngleMark, {19, 19}, {29, 19}, {19, 29}, false, true},
        {S::Arc, C::AngleMark, {49, 49}, {59, 49}, {49, 39}, true, false},
        {S::Cross, C::MarkedPoint, {4, 6}, {}, {}},
    };
    EXPECT_EQ(BuildOverlay(view, in.Input()), expected);
}

TEST(ViewOverlay, OutlinesBreakWhereTheyLeaveTheView)
{
    const CViewGeometry view = SameSizeView();
    // Outlines are read from the last point back: (0, 0) ends an outline, and a point outside the
    // view, (300, 300) in the first case, breaks it so the next point opens a new OutlineStart.
    const struct {
        const char* what;
        std::vector<CPoint> outlines;
        std::vector<COverlayItem> items;
    } cases[] = {
        {"two outlines, one leaving the view",
         {{10, 10}, {20, 10}, {20, 20}, {0, 0}, {30, 30}, {300, 300}, {40, 40}, {50, 50}, {0, 0}},
         {{S::OutlineStart, C::Outline, {49, 49}, {}, {}},
          {S::OutlineStep, C::Outline, {39, 39}, {}, {}},
          {S::OutlineStart, C::Outline, {29, 29}, {}, {}},
          {S::OutlineStart, C::Outline, {19, 19}, {}, {}},
          {S::OutlineStep, C::Outline, {19, 9}, {}, {}},
          {S::OutlineStep, C::Outline, {9, 9}, {}, {}}}},
        {"an outline without its end mark starts fresh",
         {{10, 10}, {20, 20}},
         {{S::OutlineStart, C::Outline, {19, 19}, {}, {}}, {S::OutlineStep, C::Outline, {9, 9}, {}, {}}}},
        {"only end marks", {{0, 0}, {0, 0}}, {}},
    };
    for (const auto& c : cases) {
        Arrays in;
        in.outlines = c.outlines;
        EXPECT_EQ(BuildOverlay(view, in.Input()), c.items) << c.what;
    }
}

TEST(ViewOverlay, NothingWithoutALayout)
{
    CViewGeometry view;
    Arrays in;
    in.points = {{1, {10, 10}}};
    in.markedPoints = {{5, 5}};
    EXPECT_TRUE(BuildOverlay(view, in.Input()).empty());
}

TEST(ViewLayerPlacement, AnchorAfterTheTurn)
{
    // Worked cases: mirroring maps x to w - x, so 150 becomes 50; a half turn maps (150, 30) to
    // (50, 70); the centre (100, 50) turned 30 degrees lands at the centre (112, 93.5) of the 224
    // x 187 box.
    const struct {
        const char* what;
        int w, h;
        CPoint first;
        bool mirror;
        double degrees;
        int turnedW, turnedH;
        double x, y;
    } cases[] = {
        {"unturned", 200, 100, {150, 30}, false, 0.0, 200, 100, 150, 30},
        {"mirrored", 200, 100, {150, 30}, true, 0.0, 200, 100, 50, 30},
        {"half turn", 200, 100, {150, 30}, false, 180.0, 200, 100, 50, 70},
        {"quarter turn", 200, 100, {150, 50}, false, 90.0, 100, 200, 50, 50},
        {"quarter turn back", 200, 100, {150, 50}, false, -90.0, 100, 200, 50, 150},
        {"mirrored quarter turn", 200, 100, {150, 50}, true, 90.0, 100, 200, 50, 150},
        {"into a larger box", 200, 100, {100, 50}, false, 30.0, 224, 187, 112, 93.5},
    };
    for (const auto& c : cases) {
        const CPictureSpot spot =
            AnchorInTurnedPicture(c.w, c.h, c.first, c.mirror, c.degrees, c.turnedW, c.turnedH);
        EXPECT_NEAR(spot.x, c.x, 1e-4) << c.what;
        EXPECT_NEAR(spot.y, c.y, 1e-4) << c.what;
    }
    EXPECT_EQ(LayerKey(3, 2), 770);
}

// Positions read from a measurement file can be anything: far-off points are
// left out, and lines through them are clipped like any other.
TEST(ViewOverlay, ExtremePositionsStayOutOfTheWindow)
{
    const CViewGeometry view = SameSizeView();
    // small is spelt -2147483647 - 1 because the literal 2147483648 does not fit an int32_t.
    const int32_t big = 2147483647, small = -2147483647 - 1;
    const std::vector<CPoint> extremes = {{big, big}, {small, small}, {big, small}, {small, 50}, {50, big}};
    Arrays in;
    for (size_t i = 0; i < extremes.size(); ++i)
        in.points[int(i) + 1] = extremes[i];
    for (const CPoint& p : extremes) {
        in.lines.push_back(p);
        // Only (50, big) gets the direction (0, 1), which makes the vertical through x = 50
        // checked below; every other extreme gets the diagonal (1, 1).
        in.lines.push_back(CPoint{p.x == 50 ? 0 : 1, 1});
        in.circles.insert(in.circles.end(), {CPoint{50, 50}, p});
        in.segments.insert(in.segments.end(), {CPoint{50, 50}, p});
        // Each angle mark is a group of four: centre (50, 50), the extreme point, (60, 60) and a
        // flag point (0, 0).
        in.angleMarks.insert(in.angleMarks.end(), {CPoint{50, 50}, p, CPoint{60, 60}, CPoint{0, 0}});
        in.markedPoints.push_back(p);
        in.outlines.push_back(p);
    }
    const std::vector<COverlayItem> items = BuildOverlay(view, in.Input());
    const COverlayItem vertical{OverlayShape::Line, ViewColour::ConstructionLine, {49, 0}, {49, 98}, {}};
    EXPECT_NE(std::find(items.begin(), items.end(), vertical), items.end());
    for (const COverlayItem& item : items) {
        // Only the clipped lines remain: the vertical one through x = 50 and
        // the diagonals that cross the visible part.
        EXPECT_EQ(item.shape, OverlayShape::Line) << item;
        for (const CPoint& p : {item.a, item.b}) {
            EXPECT_TRUE(-1 <= p.x && p.x <= 100 && -1 <= p.y && p.y <= 100) << item;
        }
    }
}
