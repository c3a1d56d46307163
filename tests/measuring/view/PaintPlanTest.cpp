// The decisions a repaint of the image view takes before it paints: which
// layout stands, where the image goes, which parts of the margins are
// hatched first and which aside, and the bands of the image. Expected
// rectangles worked out by hand from the image and window sizes.

#include "measuring/view/PaintPlan.h"
#include "tests/support/ViewLayouts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kalvor::test::Client;

using Rects = std::vector<CRect>;

} // namespace

TEST(PaintPlan, HatchAndBandsForEachLayout)
{
    struct Case {
        const char* what;
        int imageW, imageH, clientW, clientH;
        double step;
        bool imageLoaded, writesStraight;
        int layout;
        CRect imageArea;
        Rects first, aside, bands;
    };
    const std::vector<Case> cases = {
        {"covering: the image alone", 1000, 800, 500, 400, 0.0, true, true, layoutCovers, {0, 0, 500, 400}, {}, {}, {}},
        {"covering, radiograph missing: the whole window now", 1000, 800, 500, 400, 0.0, false, true, layoutCovers,
         {0, 0, 500, 400}, {{0, 0, 500, 400}}, {}, {}},
        // Margins of 100 left and right, the image over x 100 to 200.
        {"margins left and right, written straight: near the image first, the rest aside", 100, 400, 300, 200, 0.0,
         true, true, layoutFullWidth, {99, 0, 201, 200}, {{96, 0, 101, 200}, {199, 0, 204, 200}},
         {{0, 0, 96, 200}, {204, 0, 300, 200}}, {}},
        {"margins left and right through the painter: all first", 100, 400, 300, 200, 0.0, true, false,
         layoutFullWidth, {99, 0, 201, 200}, {{0, 0, 101, 200}, {199, 0, 300, 200}}, {}, {}},
        // Margins of 100 top and bottom, the image over y 100 to 200.
        {"margins top and bottom, written straight", 400, 100, 200, 300, 0.0, true, true, layoutFullHeight,
         {0, 99, 200, 201}, {{0, 96, 200, 101}, {0, 199, 200, 204}}, {{0, 0, 200, 96}, {0, 204, 200, 300}}, {}},
        // The whole image twice as large, 400 x 100 over y 100 to 200.
        {"whole image, margins top and bottom", 200, 50, 400, 300, 0.0, true, true, layoutWhole, {0, 99, 400, 201},
         {{0, 96, 400, 101}, {0, 199, 400, 204}}, {{0, 0, 400, 96}, {0, 204, 400, 300}}, {}},
        {"whole image, radiograph missing: nothing aside", 200, 50, 400, 300, 0.0, false, true, layoutWhole,
         {0, 99, 400, 201}, {{0, 0, 400, 300}}, {}, {}},
        {"a full-HD window in one block", 4096, 4096, 1920, 1080, 0.0, true, true, layoutCovers, {0, 0, 1920, 1080},
         {}, {}, {}},
        // 9 MiB / (4 x 2560) = 921 rows a band.
        {"a larger window in bands", 4096, 4096, 2560, 1600, 0.0, true, true, layoutCovers, {0, 0, 2560, 1600}, {},
         {}, {{0, 0, 2560, 921}, {0, 921, 2560, 1600}}},
        // The image 1820 wide at step -2, margins of 390: 9 MiB / (4 x 1822)
        // = 1294 rows a band, over the whole window's width.
        {"bands count the image's width, not the window's", 4096, 4096, 2600, 1700, -2.0, true, true,
         layoutFullWidth, {389, 0, 2211, 1700}, {{386, 0, 391, 1700}, {2209, 0, 2214, 1700}},
         {{0, 0, 386, 1700}, {2214, 0, 2600, 1700}}, {{0, 0, 2600, 1294}, {0, 1294, 2600, 1700}}},
        {"a very wide window: bands of 64 rows at the least", 50000, 400, 40000, 300, 0.0, true, false, layoutCovers,
         {0, 0, 40000, 300}, {}, {},
         {{0, 0, 40000, 64}, {0, 64, 40000, 128}, {0, 128, 40000, 192}, {0, 192, 40000, 256},
          {0, 256, 40000, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViewGeometry view;
        view.InitialUpdate(Client(c.clientW, c.clientH), c.imageW, c.imageH);
        view.m_dZoomStep = c.step;
        const CPaintPlan plan = PlanPaint(
            view, CPaintRequest{Client(c.clientW, c.clientH), c.imageW, c.imageH, false, c.imageLoaded, c.writesStraight});
        ASSERT_EQ(plan.layout, c.layout);
        EXPECT_EQ(plan.imageArea, c.imageArea);
        EXPECT_EQ(plan.hatchFirst, c.first);
        EXPECT_EQ(plan.hatchAside, c.aside);
        EXPECT_EQ(plan.imageBands, c.bands);
    }
}

// A point command keeps the layout of the last repaint, even when a zoom
// asked for another, as long as the window kept its size; otherwise the
// layout follows the zoom and the window.
TEST(PaintPlan, WhenTheStoredLayoutStands)
{
    const CRect first{250, 200, 750, 600};  // step 0 on 1000 x 800 in 500 x 400
    const CRect zoomed{334, 267, 667, 534}; // one step in, on the window's centre
    struct Case {
        const char* what;
        bool zoomIn;
        bool keepView;
        CRect client;
        int layout;
        CRect visible;
        CRect storedClient;
    };
    const std::vector<Case> cases = {
        {"nothing asked", false, false, Client(500, 400), layoutCovers, first, Client(500, 400)},
        {"a zoom", true, false, Client(500, 400), layoutCovers, zoomed, Client(500, 400)},
        {"a point command after a zoom", true, true, Client(500, 400), layoutCovers, first, Client(500, 400)},
        {"a point command in a resized window", false, true, Client(400, 300), layoutCovers, CRect{300, 250, 700, 550},
         Client(400, 300)},
        {"a window without area", false, false, Client(0, 300), layoutNone, first, Client(500, 400)},
        {"a point command in a window without area", false, true, Client(0, 300), layoutNone, first,
         Client(500, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViewGeometry view;
        view.InitialUpdate(Client(500, 400), 1000, 800);
        ASSERT_EQ(PlanPaint(view, CPaintRequest{Client(500, 400), 1000, 800, false, true, true}).layout, layoutCovers);
        ASSERT_EQ(view.m_rcVisible, first);
        if (c.zoomIn) {
            ASSERT_TRUE(view.ZoomIn(CPoint{250, 200}));
        }
        const CPaintPlan plan = PlanPaint(view, CPaintRequest{c.client, 1000, 800, c.keepView, true, true});
        EXPECT_EQ(plan.layout, c.layout);
        EXPECT_EQ(view.m_rcVisible, c.visible);
        EXPECT_EQ(view.m_rcClient, c.storedClient);
        if (c.layout == layoutNone) {
            EXPECT_TRUE(plan.hatchFirst.empty() && plan.hatchAside.empty() && plan.imageBands.empty());
        }
    }
}

// The first repaint of a window lays out even when a point command came
// before it, and an image without area draws nothing.
TEST(PaintPlan, NoStoredLayoutYet)
{
    CViewGeometry view;
    view.InitialUpdate(Client(500, 400), 1000, 800);
    EXPECT_EQ(PlanPaint(view, CPaintRequest{Client(500, 400), 1000, 800, true, true, true}).layout, layoutCovers);
    EXPECT_EQ(view.m_rcVisible, (CRect{250, 200, 750, 600}));

    CViewGeometry empty;
    empty.InitialUpdate(Client(500, 400), 0, 0);
    const CPaintPlan plan = PlanPaint(empty, CPaintRequest{Client(500, 400), 0, 0, false, false, true});
    EXPECT_EQ(plan.layout, layoutNone);
    EXPECT_TRUE(plan.hatchFirst.empty());
}
