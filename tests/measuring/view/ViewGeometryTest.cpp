// Layouts of the visible part, zoom limits, and when the layout is computed
// again: expected rectangles worked out by hand from the image and window
// sizes.

#include "measuring/view/ViewGeometry.h"
#include "tests/support/ViewLayouts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kalvor::test::Client;
using kalvor::test::LaidOut;

// One row of the first-layout table: image and window sizes with the zoom step given to LaidOut,
// and what the layout must come out as; the loop below checks margin only outside layoutCovers and
// marginAxis only for layoutWhole.
struct LayoutCase {
    const char* what;
    int imageW, imageH, clientW, clientH;
    double step;
    int layout;
    CRect visible;
    int margin;     // checked in layouts 2 to 4
    int marginAxis; // checked in layout 4
    // Checked in every layout; the listed values agree with half the window pixels per image
    // pixel, rounded: 0 at step -1, 1 at step 0, 13 at step 8, where one image pixel is about 25.6
    // window pixels.
    int halfPixel;
};

} // namespace

TEST(ViewLayout, FirstLayoutOfANewWindow)
{
    // The rows imply a factor of 1.5 per step: at step -1 the 500 by 400 window shows 750 by 600
    // image pixels, and at step -2 it would show 1125 by 900, more than the 1000 by 800 image, so
    // the whole image is shown. At step 8, 300 / 25.6 and 200 / 25.6 give 12 by 8 pixels around
    // (50, 50).
    const std::vector<LayoutCase> cases = {
        {"covers, around the centre", 1000, 800, 500, 400, 0.0, layoutCovers, {250, 200, 750, 600}, 0, 0, 1},
        {"one step out still covers", 1000, 800, 500, 400, -1.0, layoutCovers, {125, 100, 875, 700}, 0, 0, 0},
        {"two steps out fits, same proportions", 1000, 800, 500, 400, -2.0, layoutWhole, {0, 0, 1000, 800}, 0,
         marginsLeftRight, 0},
        {"narrow and tall image", 100, 400, 300, 200, 0.0, layoutFullWidth, {0, 100, 100, 300}, 100, 0, 1},
        {"wide and short image", 400, 100, 200, 300, 0.0, layoutFullHeight, {100, 0, 300, 100}, 100, 0, 1},
        {"small wide image", 200, 50, 400, 300, 0.0, layoutWhole, {0, 0, 200, 50}, 100, marginsTopBottom, 1},
        {"small tall image", 50, 200, 400, 300, 0.0, layoutWhole, {0, 0, 50, 200}, 163, marginsLeftRight, 1},
        {"largest step", 100, 100, 300, 200, 8.0, layoutCovers, {44, 46, 56, 54}, 0, 0, 13},
        {"tiny window keeps one pixel", 100, 100, 5, 5, 8.0, layoutCovers, {40, 40, 41, 41}, 0, 0, 13},
        {"window wider than the image it shows", 2, 2, 1, 1, -3.0, layoutCovers, {0, 0, 2, 2}, 0, 0, 0},
    };
    // SCOPED_TRACE labels every failure with the row's text, because each row runs the same
    // checks.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CViewGeometry view = LaidOut(c.imageW, c.imageH, c.clientW, c.clientH, c.step);
        EXPECT_EQ(view.m_nFitMode, c.layout);
        EXPECT_EQ(view.m_rcVisible, c.visible);
        EXPECT_EQ(view.m_nHalfPixel, c.halfPixel);
        // Covering layouts leave no margin, so m_nMargin is not checked there.
        if (c.layout != layoutCovers) {
            EXPECT_EQ(view.m_nMargin, c.margin);
        }
        if (c.layout == layoutWhole) {
            EXPECT_EQ(view.m_nMarginAxis, c.marginAxis);
            // m_dFitStep holds the step at which the whole image fitted; ZoomOut uses it to refuse
            // going further out, as StepsAndTheirLimits shows.
            EXPECT_EQ(view.m_dFitStep, c.step);
        } else {
            EXPECT_EQ(view.m_dFitStep, kNoFitStep);
        }
    }
}

// A zero or negative width or height of the image or the window gives layoutNone, and then both
// mappings refuse and nothing is hatched even with an image loaded.
TEST(ViewLayout, NoAreaGivesNoLayout)
{
    const struct {
        int imageW, imageH, clientW, clientH;
    } cases[] = {{0, 100, 100, 100}, {100, 0, 100, 100}, {100, 100, 0, 100}, {100, 100, 100, 0}, {100, 100, -5, 50}};
    for (const auto& c : cases) {
        CViewGeometry view;
        // InitialUpdate comes first, as in LaidOut, so the check is made on a layout that has been
        // prepared.
        view.InitialUpdate(Client(c.clientW, c.clientH), c.imageW, c.imageH);
        EXPECT_EQ(view.PrepareForDrawing(Client(c.clientW, c.clientH), c.imageW, c.imageH), layoutNone);
        CPoint p{1, 1};
        EXPECT_FALSE(view.ClientToImage(p));
        EXPECT_FALSE(view.ImageToClient(p));
        EXPECT_TRUE(view.HatchedAreas(true).empty());
    }
}

TEST(ViewLayout, VisiblePartNeverStartsOutsideTheImage)
{
    // A visible part left from a larger image, centred far outside the new one.
    CViewGeometry view;
    // The rectangle and focus left over from the 1000 by 800 layout point well past the new 300 by
    // 200 image.
    view.m_rcVisible = CRect{250, 200, 750, 600};
    view.m_ptFocus = CPoint{50, 50};
    CRect visible{0, 0, 300, 200};
    // The rectangle goes in as 300 by 200 and comes back as the part chosen: 100 by 100 at step 0,
    // shifted back so that it ends at the image's right and bottom edges.
    EXPECT_EQ(view.ComputeVisibleRect(visible, Client(100, 100)), layoutCovers);
    EXPECT_EQ(visible, (CRect{200, 100, 300, 200}));

    // Focus far before the image's start.
    view.m_rcVisible = CRect{0, 0, 300, 200};
    // A focus before the image's start is shifted the other way, so the part starts at (0, 0).
    view.m_ptFocus = CPoint{-400, -400};
    visible = CRect{0, 0, 300, 200};
    view.ComputeVisibleRect(visible, Client(100, 100));
    EXPECT_EQ(visible, (CRect{0, 0, 100, 100}));
}

// Zooming in stops at step 8; a refused ZoomIn leaves the step unchanged.
TEST(ViewZoom, StepsAndTheirLimits)
{
    CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0);
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(view.ZoomIn(CPoint{250, 200}));
    EXPECT_EQ(view.m_dZoomStep, 8.0);
    EXPECT_FALSE(view.ZoomIn(CPoint{250, 200}));
    EXPECT_EQ(view.m_dZoomStep, 8.0);

    view = LaidOut(1000, 800, 500, 400, 0.0);
    EXPECT_TRUE(view.ZoomOut(CPoint{250, 200}));
    // PrepareForDrawing is needed after each ZoomOut, because the layout, and with it m_dFitStep,
    // is worked out only there; without it the refusal at step -2 would not happen.
    view.PrepareForDrawing(Client(500, 400), 1000, 800);
    EXPECT_TRUE(view.ZoomOut(CPoint{250, 200}));
    view.PrepareForDrawing(Client(500, 400), 1000, 800);
    EXPECT_EQ(view.m_nFitMode, layoutWhole);
    EXPECT_FALSE(view.ZoomOut(CPoint{250, 200})) << "the whole image fits already";
    EXPECT_EQ(view.m_dZoomStep, -2.0);

    // Resized clears the recorded fit step, so one more step out is allowed; step -3 also fits the
    // whole image, so the fit step becomes -3 and the next ZoomOut is refused.
    view.Resized();
    EXPECT_TRUE(view.ZoomOut(CPoint{250, 200})) << "one more step after a resize";
    view.PrepareForDrawing(Client(500, 400), 1000, 800);
    EXPECT_EQ(view.m_dFitStep, -3.0);
    EXPECT_FALSE(view.ZoomOut(CPoint{250, 200}));
}

TEST(ViewZoom, ZoomCentresOnTheImagePointClicked)
{
    // At step 0 one window pixel is one image pixel, so the client point (100, 100) lies 100
    // pixels in from (250, 200).
    CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0);
    ASSERT_EQ(view.m_rcVisible, (CRect{250, 200, 750, 600}));
    // The client point (100, 100) shows the image point (350, 300).
    ASSERT_TRUE(view.ZoomIn(CPoint{100, 100}));
    // Centred on (350, 300): 350 - 166.5 rounds to 184 and 300 - 133.5 rounds to 167.
    view.PrepareForDrawing(Client(500, 400), 1000, 800);
    // 500 / 1.5 = 333 by 400 / 1.5 = 267 pixels around (350, 300).
    EXPECT_EQ(view.m_rcVisible, (CRect{184, 167, 517, 434}));
}

TEST(ViewStability, RepaintsDoNotMoveTheView)
{
    // Odd window sizes: laying out again from the centre would creep.
    const struct {
        int imageW, imageH, clientW, clientH;
        double step;
    } cases[] = {{1000, 800, 501, 401, 0.0}, {1000, 800, 333, 257, 3.0}, {100, 400, 301, 201, 0.0},
                 {400, 100, 201, 301, 1.0}, {3000, 2000, 777, 555, -1.0}};
    for (const auto& c : cases) {
        CViewGeometry view = LaidOut(c.imageW, c.imageH, c.clientW, c.clientH, c.step);
        ASSERT_TRUE(view.ZoomIn(CPoint{c.clientW / 3, c.clientH / 3}));
        view.PrepareForDrawing(Client(c.clientW, c.clientH), c.imageW, c.imageH);
        // The first PrepareForDrawing after the zoom fixes the visible part; twenty more with the
        // same sizes must give exactly the same rectangle.
        const CRect first = view.m_rcVisible;
        for (int i = 0; i < 20; ++i)
            view.PrepareForDrawing(Client(c.clientW, c.clientH), c.imageW, c.imageH);
        EXPECT_EQ(view.m_rcVisible, first);
    }
}

TEST(ViewStability, ResizeKeepsTheCentre)
{
    CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0);
    ASSERT_EQ(view.m_rcVisible, (CRect{250, 200, 750, 600}));
    // Resized is followed by a smaller window: 400 by 300 around (500, 400) gives 300 to 700 and
    // 250 to 550.
    view.Resized();
    view.PrepareForDrawing(Client(400, 300), 1000, 800);
    // Still centred on (500, 400), now 400 by 300 pixels.
    EXPECT_EQ(view.m_rcVisible, (CRect{300, 250, 700, 550}));
    // m_rcClient takes the new window size.
    EXPECT_EQ(view.m_rcClient, Client(400, 300));

    // A new size without the resize notice is laid out as well.
    view.PrepareForDrawing(Client(200, 100), 1000, 800);
    // 200 by 100 around (500, 400) gives 400 to 600 and 350 to 450.
    EXPECT_EQ(view.m_rcVisible, (CRect{400, 350, 600, 450}));
}

TEST(ViewStability, SecondWindowCentresAQuarterAcross)
{
    CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0);
    // 62 is a quarter of the new 250 pixel width, rounded down.
    view.MadeRoomForSecondWindow(Client(250, 400));
    view.PrepareForDrawing(Client(250, 400), 1000, 800);
    // The focus (62, 200) of the 250 wide window picks 250 + 500 * 62 / 250 = 374.
    EXPECT_EQ(view.m_rcVisible, (CRect{249, 200, 499, 600}));
}

TEST(ViewStability, ImageOfAnotherSizeIsLaidOutAgain)
{
    CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0);
    // The window size stays the same, but the image is now 200 by 100, so the view is laid out
    // again and shows the whole image.
    view.PrepareForDrawing(Client(500, 400), 200, 100);
    EXPECT_EQ(view.m_nFitMode, layoutWhole);
    EXPECT_EQ(view.m_rcVisible, (CRect{0, 0, 200, 100}));
}

// Hatched areas are the margins of the layout, none for a covering layout with an image, and the
// whole window when no image is loaded.
TEST(ViewDrawing, HatchedAreasFollowTheMargins)
{
    struct Case {
        const char* what;
        int imageW, imageH, clientW, clientH;
        bool imageLoaded;
        std::vector<CRect> areas;
    };
    const std::vector<Case> cases = {
        {"covering layout", 1000, 800, 500, 400, true, {}},
        {"covering layout without image", 1000, 800, 500, 400, false, {{0, 0, 500, 400}}},
        {"margins left and right", 100, 400, 300, 200, true, {{0, 0, 100, 200}, {200, 0, 300, 200}}},
        {"margins top and bottom", 400, 100, 200, 300, true, {{0, 0, 200, 100}, {0, 200, 200, 300}}},
        {"whole image, top and bottom", 200, 50, 400, 300, true, {{0, 0, 400, 100}, {0, 200, 400, 300}}},
        {"whole image, left and right", 50, 200, 400, 300, true, {{0, 0, 163, 300}, {237, 0, 400, 300}}},
        {"whole image without image", 50, 200, 400, 300, false, {{0, 0, 400, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CViewGeometry view = LaidOut(c.imageW, c.imageH, c.clientW, c.clientH, 0.0);
        EXPECT_EQ(view.HatchedAreas(c.imageLoaded), c.areas);
    }
}

// The destination is the window rectangle the visible part is drawn into: in the last case 75
// pixels (50 at a scale of 1.5) between left and right margins of 163.
TEST(ViewDrawing, ImageDestinationMeetsTheMargins)
{
    const struct {
        int imageW, imageH, clientW, clientH;
        CRect destination;
    } cases[] = {
        {1000, 800, 500, 400, {0, 0, 500, 400}},
        {100, 400, 300, 200, {100, 0, 200, 200}},
        {400, 100, 200, 300, {0, 100, 200, 200}},
        {200, 50, 400, 300, {0, 100, 400, 200}},
        {50, 200, 400, 300, {163, 0, 238, 300}},
    };
    for (const auto& c : cases) {
        const CViewGeometry view = LaidOut(c.imageW, c.imageH, c.clientW, c.clientH, 0.0);
        EXPECT_EQ(view.ImageDestination(), c.destination);
    }
}

// A big cross reaches 5 pixels from its centre and a small one 3; with pen width 1 the rising
// stroke is one pixel higher at both ends than with wider pens.
TEST(ViewDrawing, CrossShapes)
{
    const struct {
        bool big;
        int pen;
        CCross cross;
    } cases[] = {
        {true, 1, {{{95, 95}, {105, 105}}, {{95, 104}, {105, 94}}}},
        {true, 3, {{{95, 95}, {105, 105}}, {{95, 105}, {105, 95}}}},
        {false, 1, {{{97, 97}, {103, 103}}, {{97, 102}, {103, 96}}}},
        {false, 5, {{{97, 97}, {103, 103}}, {{97, 103}, {103, 97}}}},
    };
    for (const auto& c : cases) {
        const CCross cross = CrossLines(100, 100, c.big, c.pen);
        EXPECT_EQ(cross.first, c.cross.first);
        EXPECT_EQ(cross.second, c.cross.second);
    }
    EXPECT_EQ(CrossHalfSize(true), 5);
    EXPECT_EQ(CrossHalfSize(false), 3);
}

// Only the widths 1, 3 and 5 are kept; zero, even, negative and very large sizes all give 1.
TEST(ViewDrawing, PenWidths)
{
    const struct {
        int size, width;
    } cases[] = {{1, 1}, {3, 3}, {5, 5}, {0, 1}, {2, 1}, {-3, 1}, {1000000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PenWidthFromSize(c.size), c.width) << c.size;
}

// The distance is rounded to the nearest whole number: 1.41 gives 1, 2.24 gives 2, 3.61 gives 4,
// and equal points give 0.
TEST(ViewDrawing, CircleRadii)
{
    const struct {
        CPoint centre, point;
        int radius;
    } cases[] = {
        {{0, 0}, {3, 4}, 5}, {{10, 10}, {11, 11}, 1}, {{0, 0}, {1, 2}, 2}, {{0, 0}, {2, 3}, 4}, {{5, 5}, {5, 5}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CircleRadius(c.centre, c.point), c.radius);
}

// With the first flag cleared, start and end are swapped; with both flags set the expected square
// has radius 50 around the vertex rather than the halved distance.
TEST(ViewDrawing, AngleArcs)
{
    const struct {
        CPoint vertex, p1, p2;
        bool f1, f2;
        CRect square;
        CPoint start, end;
    } cases[] = {
        // Distances 50 and 9.9: the smaller, truncated to 9, halved to 4.
        {{0, 0}, {30, 40}, {7, 7}, true, false, {-4, -4, 4, 4}, {30, 40}, {7, 7}},
        {{0, 0}, {30, 40}, {7, 7}, false, false, {-4, -4, 4, 4}, {7, 7}, {30, 40}},
        {{10, 20}, {13, 24}, {15, 20}, true, false, {8, 18, 12, 22}, {13, 24}, {15, 20}},
        {{10, 20}, {13, 24}, {15, 20}, true, true, {-40, -30, 60, 70}, {13, 24}, {15, 20}},
    };
    for (const auto& c : cases) {
        const CArcShape arc = AngleArc(c.vertex, c.p1, c.p2, c.f1, c.f2);
        EXPECT_EQ(arc.square, c.square);
        EXPECT_EQ(arc.start, c.start);
        EXPECT_EQ(arc.end, c.end);
    }
}

TEST(ViewDrawing, FixedColours)
{
    const struct {
        ViewColour what;
        CRgb rgb;
    } cases[] = {
        {ViewColour::Hatch, {70, 70, 70}},          {ViewColour::HatchBackground, {0, 0, 0}},
        {ViewColour::CurrentPoint, {0, 255, 0}},    {ViewColour::OtherPoint, {0, 200, 255}},
        {ViewColour::ConstructionLine, {255, 200, 0}}, {ViewColour::Circle, {200, 0, 200}},
        {ViewColour::Segment, {255, 0, 0}},         {ViewColour::AngleMark, {255, 0, 255}},
        {ViewColour::MarkedPoint, {255, 200, 0}},   {ViewColour::Outline, {200, 0, 200}},
        {ViewColour::SelectionFrame, {100, 200, 100}},
    };
    // The enum is printed as a number so that a failure names its entry.
    for (const auto& c : cases)
        EXPECT_EQ(ViewColourOf(c.what), c.rgb) << int(c.what);

    const struct {
        int number;
        CRgb rgb;
    } layers[] = {{1, {255, 255, 255}}, {2, {255, 0, 255}}, {3, {255, 255, 0}}, {4, {0, 255, 255}},
                  {5, {0, 0, 0}},       {0, {255, 255, 255}}, {6, {255, 255, 255}}};
    for (const auto& c : layers)
        EXPECT_EQ(LayerColour(c.number), c.rgb) << c.number;
}
