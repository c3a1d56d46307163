// Image and client coordinates: worked values in each layout, the round trip
// of a click and its drawn point at every zoom, construction lines clipped to
// the visible part, and the part of a layer picture to draw.

#include "measuring/view/ViewGeometry.h"
#include "tests/support/ViewLayouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using kalvor::test::Client;
using kalvor::test::LaidOut;

struct Config {
    int imageW, imageH, clientW, clientH;
    double step;
};

// Every layout, zoomed in and out, with odd sizes.
const std::vector<Config> kConfigs = {
    {1000, 800, 500, 400, 0.0},  {1000, 800, 500, 400, -1.0}, {1000, 800, 500, 400, -2.0},
    {1000, 800, 500, 400, 3.0},  {1000, 800, 500, 400, 8.0},  {1000, 800, 503, 397, 5.0},
    {100, 400, 300, 200, 0.0},   {100, 400, 301, 199, 2.0},   {400, 100, 200, 300, 0.0},
    {400, 100, 199, 301, 1.0},   {200, 50, 400, 300, 0.0},    {200, 50, 400, 300, 1.0},
    {50, 200, 400, 300, 0.0},    {50, 200, 401, 299, 1.0},    {4096, 4096, 640, 480, -4.0},
    {4096, 4096, 640, 480, -5.0}, {31, 17, 640, 480, 2.0},    {3000, 2000, 777, 555, -1.0},
};

} // namespace

TEST(ViewMapping, WorkedValues)
{
    struct Case {
        const char* what;
        Config config;
        CPoint client;
        bool maps;
        CPoint image;
    };
    const std::vector<Case> cases = {
        // Visible (250, 200, 750, 600), half pixel 1.
        {"covering, step 0, top-left pixel", {1000, 800, 500, 400, 0.0}, {0, 0}, true, {251, 201}},
        {"covering, step 0, last pixel", {1000, 800, 500, 400, 0.0}, {499, 399}, true, {750, 600}},
        // Visible (125, 100, 875, 700), half pixel 0.
        {"covering, step -1, top-left pixel", {1000, 800, 500, 400, -1.0}, {0, 0}, true, {125, 100}},
        {"covering, step -1, middle", {1000, 800, 500, 400, -1.0}, {250, 200}, true, {500, 400}},
        // Visible (0, 100, 100, 300), image drawn over x 100 to 200.
        {"full width, in the image", {100, 400, 300, 200, 0.0}, {149, 99}, true, {50, 200}},
        {"full width, left margin", {100, 400, 300, 200, 0.0}, {10, 50}, false, {}},
        {"full width, right margin", {100, 400, 300, 200, 0.0}, {250, 50}, false, {}},
        // Visible (100, 0, 300, 100), image drawn over y 100 to 200.
        {"full height, in the image", {400, 100, 200, 300, 0.0}, {19, 119}, true, {120, 20}},
        {"full height, top margin", {400, 100, 200, 300, 0.0}, {19, 40}, false, {}},
        // Whole image 200 x 50 drawn twice as large over y 100 to 200.
        {"whole, in the image", {200, 50, 400, 300, 0.0}, {19, 119}, true, {10, 10}},
        {"whole, bottom margin", {200, 50, 400, 300, 0.0}, {200, 250}, false, {}},
        {"whole, top margin", {200, 50, 400, 300, 0.0}, {200, 50}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Config& g = c.config;
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        CPoint p = c.client;
        ASSERT_EQ(view.ClientToImage(p), c.maps);
        if (c.maps) {
            EXPECT_EQ(p, c.image);
        }
        else
            EXPECT_EQ(p, c.client) << "a refused point is left unchanged";
    }
}

TEST(ViewMapping, ImageOutsideTheVisiblePartDoesNotMap)
{
    const CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0); // (250, 200, 750, 600)
    for (CPoint outside : {CPoint{249, 300}, CPoint{751, 300}, CPoint{300, 199}, CPoint{300, 601}}) {
        CPoint p = outside;
        EXPECT_FALSE(view.ImageToClient(p)) << outside;
        EXPECT_EQ(p, outside);
    }
    for (CPoint edge : {CPoint{250, 200}, CPoint{750, 600}}) {
        CPoint p = edge;
        EXPECT_TRUE(view.ImageToClient(p)) << edge;
    }
}

TEST(ViewMapping, EveryWindowPixelOfTheCoveringLayoutMaps)
{
    for (const Config& g : kConfigs) {
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        if (view.m_nFitMode != layoutCovers)
            continue;
        for (int y = 0; y < g.clientH; y += 7) {
            for (int x = 0; x < g.clientW; x += 7) {
                CPoint p{x, y};
                ASSERT_TRUE(view.ClientToImage(p));
                EXPECT_TRUE(view.m_rcVisible.left <= p.x && p.x <= view.m_rcVisible.right);
                EXPECT_TRUE(view.m_rcVisible.top <= p.y && p.y <= view.m_rcVisible.bottom);
            }
        }
    }
}

// A click maps to an image point whose drawn cross lies on the clicked image
// pixel: within one image pixel's extent of the click, on the clicked pixel
// itself when zoomed out, and the cross maps back to the same image point.
TEST(ViewMapping, PointAppearsWhereClicked)
{
    for (const Config& g : kConfigs) {
        SCOPED_TRACE(::testing::Message() << g.imageW << "x" << g.imageH << " in " << g.clientW << "x"
                                          << g.clientH << " step " << g.step);
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        ASSERT_NE(view.m_nFitMode, layoutNone);
        const double kx = view.DrawnScaleX(), ky = view.DrawnScaleY();
        for (int y = 0; y < g.clientH; y += 3) {
            for (int x = 0; x < g.clientW; x += 3) {
                CPoint image{x, y};
                if (!view.ClientToImage(image))
                    continue;
                CPoint drawn = image;
                ASSERT_TRUE(view.ImageToClient(drawn)) << image;
                EXPECT_LE(std::abs(drawn.x - x), std::max(1.0, std::ceil(kx))) << x << "," << y;
                EXPECT_LE(std::abs(drawn.y - y), std::max(1.0, std::ceil(ky))) << x << "," << y;
                if (kx <= 1.0) {
                    EXPECT_EQ(drawn.x, x);
                }
                if (ky <= 1.0) {
                    EXPECT_EQ(drawn.y, y);
                }
                CPoint again = drawn;
                ASSERT_TRUE(view.ClientToImage(again));
                EXPECT_EQ(again, image);
            }
        }
    }
}

// Zoomed in, every visible image point comes back from its window position.
TEST(ViewMapping, ImagePointsSurviveTheRoundTripZoomedIn)
{
    for (const Config& g : kConfigs) {
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        const double kx = view.DrawnScaleX(), ky = view.DrawnScaleY();
        const CRect& v = view.m_rcVisible;
        for (int y = v.top; y <= v.bottom; y += 1 + v.Height() / 60) {
            for (int x = v.left; x <= v.right; x += 1 + v.Width() / 60) {
                CPoint p{x, y};
                ASSERT_TRUE(view.ImageToClient(p));
                if (!view.ClientToImage(p))
                    continue; // the visible part's far edge may fall past the window
                if (kx >= 1.0) {
                    EXPECT_EQ(p.x, x);
                }
                if (ky >= 1.0) {
                    EXPECT_EQ(p.y, y);
                }
            }
        }
    }
}

// The image, the points and the layers use one pair of scales: the drawn
// image's corners are where the mapping puts the visible part's corners.
TEST(ViewMapping, DrawnImageAndMappingAgree)
{
    for (const Config& g : kConfigs) {
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        const CRect dest = view.ImageDestination();
        const CRect& v = view.m_rcVisible;
        CPoint topLeft{v.left, v.top}, bottomRight{v.right, v.bottom};
        ASSERT_TRUE(view.ImageToClient(topLeft));
        ASSERT_TRUE(view.ImageToClient(bottomRight));
        const int o = view.m_nHalfPixel;
        EXPECT_EQ(topLeft, (CPoint{dest.left - o, dest.top - o}));
        EXPECT_NEAR(bottomRight.x + o, dest.right, 1);
        EXPECT_NEAR(bottomRight.y + o, dest.bottom, 1);
        // The drawn image lies inside the window.
        EXPECT_GE(dest.left, 0);
        EXPECT_GE(dest.top, 0);
        EXPECT_LE(dest.right, g.clientW);
        EXPECT_LE(dest.bottom, g.clientH);
    }
}

TEST(ViewClipping, LinesThroughTheVisiblePart)
{
    // Visible (0, 0, 100, 100) in a 100 x 100 window at step 0: the client
    // point of an image point is one less on each axis.
    const CViewGeometry view = LaidOut(100, 100, 100, 100, 0.0);
    ASSERT_EQ(view.m_rcVisible, (CRect{0, 0, 100, 100}));
    ASSERT_EQ(view.m_nHalfPixel, 1);
    struct Case {
        const char* what;
        CPoint origin, direction;
        bool drawn;
        CPoint end1, end2;
    };
    const std::vector<Case> cases = {
        {"vertical", {30, 500}, {0, 7}, true, {29, 0}, {29, 98}},
        {"vertical outside", {150, 0}, {0, 1}, false, {}, {}},
        {"horizontal", {-40, 20}, {3, 0}, true, {0, 19}, {98, 19}},
        {"horizontal outside", {20, -1}, {-3, 0}, false, {}, {}},
        {"diagonal, top to bottom", {0, 0}, {1, 1}, true, {-1, 0}, {99, 98}},
        {"top to left", {10, 0}, {-1, 1}, true, {9, 0}, {0, 9}},
        {"top to right", {90, 0}, {1, 1}, true, {89, 0}, {98, 9}},
        {"left to right", {0, 50}, {10, 1}, true, {0, 49}, {98, 59}},
        {"bottom to right", {100, 90}, {-1, 1}, true, {89, 98}, {98, 89}},
        {"bottom to left", {0, 90}, {1, 1}, true, {9, 98}, {0, 89}},
        {"misses the corner", {200, 0}, {1, 1}, false, {}, {}},
        {"crosses the left edge only", {-5, 300}, {1, -1}, false, {}, {}},
        {"no direction", {50, 50}, {0, 0}, false, {}, {}},
        {"far away origin", {2000000000, 50}, {1, 0}, true, {0, 49}, {98, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPoint origin = c.origin, direction = c.direction;
        ASSERT_EQ(view.ClipLineToImage(origin, direction), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(origin, c.end1);
            EXPECT_EQ(direction, c.end2);
        }
    }
}

TEST(ViewClipping, EndsLieInTheWindowInEveryLayout)
{
    for (const Config& g : kConfigs) {
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        const CRect& v = view.m_rcVisible;
        const CPoint centre{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
        for (CPoint direction : {CPoint{0, 1}, CPoint{1, 0}, CPoint{1, 1}, CPoint{3, -7}, CPoint{-50, 1}}) {
            CPoint origin = centre, dir = direction;
            ASSERT_TRUE(view.ClipLineToImage(origin, dir)) << direction;
            for (CPoint end : {origin, dir}) {
                EXPECT_GE(end.x, -view.m_nHalfPixel);
                EXPECT_GE(end.y, -view.m_nHalfPixel);
                EXPECT_LE(end.x, g.clientW);
                EXPECT_LE(end.y, g.clientH);
            }
        }
    }
}

namespace {

// Where the stretch of `source` (vertical coordinates from the picture's
// bottom row) over the whole window puts a picture point (x, y from the top).
CPoint StretchedPicturePoint(const CRect& source, int pictureH, double x, double y, const CRect& client)
{
    const double fromBottom = pictureH - y;
    const double cx = (x - source.left) / source.Width() * client.Width();
    const double up = (fromBottom - source.top) / source.Height() * client.Height();
    return CPoint{int(std::lround(cx)), int(std::lround(client.Height() - up))};
}

} // namespace

TEST(ViewLayers, AnchorOfTheLayerLandsOnItsPoint)
{
    const struct {
        Config config;
        CPoint anchor;        // image position of the anchor point
        double x, y;          // anchor in the picture
        double perImagePixel; // picture pixels per image pixel
    } cases[] = {
        {{1000, 800, 500, 400, 0.0}, {500, 400}, 100, 40, 2.0},
        {{1000, 800, 500, 400, 3.0}, {480, 390}, 300, 250, 0.5},
        {{100, 400, 301, 199, 2.0}, {40, 200}, 60, 80, 1.25},
        {{400, 100, 199, 301, 1.0}, {200, 50}, 10, 90, 3.0},
        {{200, 50, 400, 300, 0.0}, {20, 30}, 50, 50, 1.0},
        {{4096, 4096, 640, 480, -4.0}, {2000, 3000}, 400, 100, 4.0},
    };
    const int pictureW = 600, pictureH = 400;
    for (const auto& c : cases) {
        const Config& g = c.config;
        const CViewGeometry view = LaidOut(g.imageW, g.imageH, g.clientW, g.clientH, g.step);
        CRect source{0, 0, pictureW, pictureH};
        ASSERT_TRUE(view.ComputeLayerRect(source, c.anchor, c.x, c.y, c.perImagePixel));

        CPoint anchorClient = c.anchor;
        ASSERT_TRUE(view.ImageToClient(anchorClient));
        const CPoint stretched = StretchedPicturePoint(source, pictureH, c.x, c.y, view.m_rcClient);
        EXPECT_NEAR(stretched.x, anchorClient.x, 2);
        EXPECT_NEAR(stretched.y, anchorClient.y, 2);

        // An image point well away from the anchor is the same distance away
        // on the layer: the layer is drawn at the image's own scales.
        const CRect& v = view.m_rcVisible;
        const auto away = [](int at, int low, int high) {
            return high - at > at - low ? at + (high - at) * 2 / 3 : at - (at - low) * 2 / 3;
        };
        CPoint apart{away(c.anchor.x, v.left, v.right), away(c.anchor.y, v.top, v.bottom)};
        const double ox = apart.x - c.anchor.x, oy = apart.y - c.anchor.y;
        ASSERT_GT(std::abs(ox) + std::abs(oy), 10.0);
        ASSERT_TRUE(view.ImageToClient(apart));
        const CPoint layerApart = StretchedPicturePoint(source, pictureH, c.x + ox * c.perImagePixel,
                                                        c.y + oy * c.perImagePixel, view.m_rcClient);
        EXPECT_NEAR(layerApart.x, apart.x, 2);
        EXPECT_NEAR(layerApart.y, apart.y, 2);
    }
}

TEST(ViewLayers, LayersThatAreNotDrawn)
{
    const CViewGeometry view = LaidOut(1000, 800, 500, 400, 0.0); // (250, 200, 750, 600)
    CRect source{0, 0, 100, 100};
    EXPECT_FALSE(view.ComputeLayerRect(source, CPoint{100, 100}, 50, 50, 1.0)) << "anchor not visible";
    CRect empty{0, 0, 0, 100};
    EXPECT_FALSE(view.ComputeLayerRect(empty, CPoint{500, 400}, 50, 50, 1.0)) << "empty picture";
    EXPECT_FALSE(view.ComputeLayerRect(source, CPoint{500, 400}, 50, 50, 0.0)) << "no scale";
    EXPECT_FALSE(view.ComputeLayerRect(source, CPoint{500, 400}, 50, 50, std::nan(""))) << "no scale";
    EXPECT_EQ(source, (CRect{0, 0, 100, 100}));

    CViewGeometry unlaid;
    EXPECT_FALSE(unlaid.ComputeLayerRect(source, CPoint{500, 400}, 50, 50, 1.0)) << "no layout yet";
}
