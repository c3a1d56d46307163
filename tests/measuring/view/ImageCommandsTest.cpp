// The picture commands' decisions on pictures made here: the selection
// frame's size and outline, the grey-level spreading inside it and the
// automatic placement on the nearest edge, with results worked out by hand.
//
// The pictures are packed bitmaps written byte by byte, rows from the bottom
// up as the format stores them, so that a picture's row r from the top is
// the one a user sees there, whatever CImage does with its rows.

#include "measuring/view/ImageCommands.h"
#include "platform/image/Image.h"
#include "tests/support/ViewLayouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kalvor::test::LaidOut;
using PixelFn = std::function<uint32_t(int col, int row)>;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A picture of w x h and `bits` per pixel (1, 4, 8 with a grey ramp, or 24)
// whose pixel in column `col`, row `row` from the top is value(col, row):
// an index, or 0x00BBGGRR.
CImage Picture(int w, int h, int bits, const PixelFn& value)
{
    const int entries = bits == 24 ? 0 : 1 << bits;
    const size_t stride = size_t((w * bits + 31) / 32 * 4);
    std::vector<uint8_t> dib(40 + 4 * size_t(entries) + stride * size_t(h), 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, uint32_t(w));
    Put32(dib, 8, uint32_t(h));
    dib[12] = 1;
    dib[14] = uint8_t(bits);
    for (int i = 0; i < entries; ++i) {
        const uint8_t grey = uint8_t(entries == 1 ? 0 : i * 255 / (entries - 1));
        dib[40 + 4 * size_t(i)] = dib[41 + 4 * size_t(i)] = dib[42 + 4 * size_t(i)] = grey;
    }
    uint8_t* pixels = dib.data() + 40 + 4 * entries;
    for (int row = 0; row < h; ++row) {
        uint8_t* line = pixels + size_t(h - 1 - row) * stride; // bottom-up
        for (int col = 0; col < w; ++col) {
            const uint32_t v = value(col, row);
            switch (bits) {
            case 24:
                line[3 * col] = uint8_t(v >> 16);    // blue
                line[3 * col + 1] = uint8_t(v >> 8); // green
                line[3 * col + 2] = uint8_t(v);      // red
                break;
            case 8:
                line[col] = uint8_t(v);
                break;
            case 4:
                line[col / 2] |= uint8_t(col % 2 == 0 ? v << 4 : v & 0xF);
                break;
            default:
                if (v != 0)
                    line[col / 8] |= uint8_t(0x80 >> (col % 8));
            }
        }
    }
    CImage image;
    EXPECT_TRUE(image.Attach(dib));
    return image;
}

// The pixel in column `col`, row `row` from the top.
uint32_t At(const CImage& image, int col, int row)
{
    return image.GetPixel(col, image.GetHeight() - 1 - row);
}

} // namespace

// ---- The selection frame -------------------------------------------------------

TEST(SelectionFrame, GrowsAndShrinksInStepsOfTenBetweenItsLimits)
{
    int half = kFrameHalfStart;
    EXPECT_EQ(half, 20);
    EXPECT_TRUE(GrowFrame(half));
    EXPECT_EQ(half, 30);
    EXPECT_TRUE(ShrinkFrame(half));
    EXPECT_EQ(half, 20);
    EXPECT_TRUE(ShrinkFrame(half));
    EXPECT_EQ(half, 10);
    EXPECT_FALSE(ShrinkFrame(half));
    EXPECT_EQ(half, 10);
    while (GrowFrame(half)) {
    }
    EXPECT_EQ(half, 200);
    EXPECT_FALSE(GrowFrame(half));
    EXPECT_EQ(half, 200);
}

TEST(SelectionFrame, HalfSizeInClientPixelsInEachLayout)
{
    struct Case {
        const char* what;
        int imageW, imageH, clientW, clientH;
        double step;
        int layout;
        int half;
        int expected;
    };
    const std::vector<Case> cases = {
        {"covers at step 0: one client pixel per image pixel", 1000, 800, 500, 400, 0.0, layoutCovers, 20, 20},
        {"covers one step in: x 1.5", 1000, 800, 500, 400, 1.0, layoutCovers, 20, 30},
        {"covers one step out: 13.33 rounds to 13", 1000, 800, 500, 400, -1.0, layoutCovers, 20, 13},
        {"covers, largest frame at step 2", 1000, 800, 500, 400, 2.0, layoutCovers, 200, 450},
        // Visible part 100 x 133 in 300 x 200: by the height, 20 / 133 x 200.
        {"full width centres horizontally", 100, 400, 300, 200, 1.0, layoutFullWidth, 20, 30},
        // Visible part 200 x 100 in 200 x 300: by the width.
        {"full height centres vertically", 400, 100, 200, 300, 0.0, layoutFullHeight, 20, 20},
        // 200 x 50 in 400 x 300 is wider than the window: by the width, x 2.
        {"whole wide image", 200, 50, 400, 300, 0.0, layoutWhole, 20, 40},
        // 50 x 200 in 400 x 300 is taller: by the height, x 1.5.
        {"whole tall image", 50, 200, 400, 300, 0.0, layoutWhole, 20, 30},
    };
    for (const Case& c : cases) {
        const CViewGeometry view = LaidOut(c.imageW, c.imageH, c.clientW, c.clientH, c.step);
        ASSERT_EQ(view.m_nFitMode, c.layout) << c.what;
        EXPECT_EQ(FrameHalfInClient(c.half, view), c.expected) << c.what;
    }
}

TEST(SelectionFrame, OutlineCoversEachPixelOfTheSquareOnce)
{
    for (int half : {0, 1, 2, 20}) {
        const CPoint centre{50, 40};
        std::map<std::pair<int, int>, int> hits;
        for (const CRect& r : FrameOutline(centre, half))
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ++hits[{x, y}];
        std::set<std::pair<int, int>> expected;
        for (int d = -half; d <= half; ++d) {
            expected.insert({centre.x + d, centre.y - half});
            expected.insert({centre.x + d, centre.y + half});
            expected.insert({centre.x - half, centre.y + d});
            expected.insert({centre.x + half, centre.y + d});
        }
        EXPECT_EQ(hits.size(), expected.size()) << "half " << half;
        for (const auto& [pixel, count] : hits) {
            EXPECT_TRUE(expected.count(pixel)) << "half " << half << " at " << pixel.first << "," << pixel.second;
            EXPECT_EQ(count, 1) << "half " << half << " at " << pixel.first << "," << pixel.second;
        }
    }
}

// ---- Grey-level spreading ---------------------------------------------------------

TEST(GreySpreading, SquaresOfSmallPictures)
{
    struct Case {
        const char* what;
        int bits;
        PixelFn value;
        CPoint at;       // image point under the cursor
        int half;
        SpreadResult result;
        CRect square;    // columns and rows processed, right and bottom included
        std::map<uint32_t, uint32_t> mapped; // value -> written value inside the square
    };
    const auto threeValues = [](int col, int row) { return uint32_t((col + row) % 3 == 0 ? 10 : (col % 2 ? 20 : 200)); };
    const auto threeReds = [](int col, int row) {
        const uint32_t red = (col + row) % 3 == 0 ? 10 : (col % 2 ? 20 : 200);
        return red | uint32_t(col % 7) << 8 | uint32_t(row % 5 + 100) << 16;
    };
    const std::vector<Case> cases = {
        {"three values: n 3, step 85", 8, threeValues, {50, 50}, 10, SpreadResult::Spread, {40, 39, 60, 59},
         {{10, 0}, {20, 85}, {200, 170}}},
        {"uniform: n 1, step 256", 8, [](int, int) { return 77u; }, {50, 50}, 10, SpreadResult::Spread,
         {40, 39, 60, 59}, {{77, 0}}},
        // 21 x 21 pixels hold every value once or more.
        {"all 256 values stay", 8, [](int col, int row) { return uint32_t(((col - 40) * 21 + row - 39 + 256 * 4) % 256); },
         {50, 50}, 10, SpreadResult::Spread, {40, 39, 60, 59}, {}},
        {"touching the right and top borders", 8, threeValues, {79, 21}, 20, SpreadResult::Spread, {59, 0, 99, 40},
         {{10, 0}, {20, 85}, {200, 170}}},
        {"one column beyond the right border", 8, threeValues, {80, 21}, 20, SpreadResult::Outside, {}, {}},
        {"one row beyond the top border", 8, threeValues, {79, 20}, 20, SpreadResult::Outside, {}, {}},
        // Sixteen palette entries: step 16 / 3.
        {"4 bits: indexes stay inside the palette", 4, [](int col, int) { return uint32_t(col % 3 * 4 + 1); },
         {50, 50}, 10, SpreadResult::Spread, {40, 39, 60, 59}, {{1, 0}, {5, 5}, {9, 10}}},
        {"24 bits: the red byte, written as greys", 24, threeReds, {50, 50}, 10, SpreadResult::Spread,
         {40, 39, 60, 59}, {}},
        {"black and white is refused", 1, [](int col, int) { return uint32_t(col % 2); }, {50, 50}, 10,
         SpreadResult::Unavailable, {}, {}},
        {"a square outside is refused before the type", 1, [](int col, int) { return uint32_t(col % 2); },
         {80, 21}, 20, SpreadResult::Outside, {}, {}},
    };
    for (const Case& c : cases) {
        const CImage before = Picture(100, 100, c.bits, c.value);
        CImage work;
        work.Copy(before);
        ASSERT_EQ(EqualizeSquare(work, before.GetColorType(), c.at, c.half, 100, 100), c.result) << c.what;
        for (int row = 0; row < 100; ++row) {
            for (int col = 0; col < 100; ++col) {
                const uint32_t was = At(before, col, row);
                const bool inside = c.result == SpreadResult::Spread && c.square.left <= col &&
                                    col <= c.square.right && c.square.top <= row && row <= c.square.bottom;
                uint32_t expected = was;
                if (inside && c.bits == 24) {
                    const uint32_t grey = (was & 0xFF) == 10 ? 0 : (was & 0xFF) == 20 ? 85 : 170;
                    expected = grey | grey << 8 | grey << 16;
                } else if (inside && !c.mapped.empty()) {
                    expected = c.mapped.at(was);
                }
                ASSERT_EQ(At(work, col, row), expected) << c.what << " at column " << col << ", row " << row;
            }
        }
    }
}

// ---- Automatic placement -----------------------------------------------------------

TEST(EdgeSearch, RaysAlternateTheirTwoSteps)
{
    EXPECT_EQ(EdgeRayStep(2, 0), (CPoint{1, 0}));
    EXPECT_EQ(EdgeRayStep(2, 13), (CPoint{1, 0}));
    EXPECT_EQ(EdgeRayStep(7, 5), (CPoint{-1, 1}));
    EXPECT_EQ(EdgeRayStep(9, 0), (CPoint{0, -1}));
    EXPECT_EQ(EdgeRayStep(9, 1), (CPoint{-1, -1}));
    EXPECT_EQ(EdgeRayStep(15, 12), (CPoint{-1, 0}));
    EXPECT_EQ(EdgeRayStep(15, 13), (CPoint{-1, 1}));
}

TEST(EdgeSearch, FindsTheNearestStrongEdge)
{
    struct Case {
        const char* what;
        int bits;
        PixelFn value;
        CPoint at;
        CPoint expected;
    };
    // The start point (30, 30) is the pixel in column 29, row 29.
    const std::vector<Case> cases = {
        // Edge between columns 32 and 33: ray 2 (right) scores 600 on column
        // 32, three steps away; the diagonal and leaning rays that score as
        // much reach column 32 farther off.
        {"vertical step edge to the right", 8, [](int col, int) { return col >= 33 ? 200u : 0u; }, {30, 30}, {33, 30}},
        // Bright rows 0 to 27 from the top, dark below: ray 1 (up) scores 600
        // on row 28, the last dark one, one step up. Upside down the edge
        // would lie below, between rows 31 and 32.
        {"horizontal step edge above", 8, [](int, int row) { return row <= 27 ? 200u : 0u; }, {30, 30}, {30, 29}},
        // One grey level a column: every ray scores 1 + 3 + 5 = 9 at most,
        // below 10: the point stays.
        {"gradient under the threshold", 8, [](int col, int) { return uint32_t(col); }, {30, 30}, {30, 30}},
        // Two levels a column: 18 everywhere along the rays, first met on the
        // start pixel itself.
        {"steep gradient keeps the point", 8, [](int col, int) { return uint32_t(2 * col); }, {30, 30}, {30, 30}},
        {"uniform picture", 8, [](int, int) { return 90u; }, {30, 30}, {30, 30}},
        // A dark valley over columns 26 to 32: ray 0 finds column 26 and ray 2
        // column 32, both three steps away; the lower-numbered ray wins.
        {"tie between rays", 8, [](int col, int) { return col <= 25 || col >= 33 ? 200u : 0u; }, {30, 30}, {27, 30}},
        // The search reads columns 17 to 41 along the row.
        {"an edge beyond the farthest pixel read", 8, [](int col, int) { return col >= 42 ? 200u : 0u; }, {30, 30},
         {30, 30}},
        // Columns 40 and on bright: only the outer pairs of the last pixel
        // reached, column 38, straddle the edge (400): the point goes there.
        {"an edge reached by its outer pairs only", 8, [](int col, int) { return col >= 40 ? 200u : 0u; }, {30, 30},
         {39, 30}},
        // The grey level of a colour is its red byte.
        {"24 bits, edge in red", 24, [](int col, int) { return col >= 33 ? 0x000000C8u : 0x00402000u; }, {30, 30},
         {33, 30}},
        {"24 bits, edge in blue only", 24, [](int col, int) { return col >= 33 ? 0x00C80000u : 0u; }, {30, 30},
         {30, 30}},
    };
    for (const Case& c : cases) {
        const CImage picture = Picture(60, 60, c.bits, c.value);
        const std::optional<CPoint> found = FindEdgePoint(picture, c.at, 60, 60);
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(*found, c.expected) << c.what;
        // Searching again from a point on the edge finds the same place.
        if (std::string_view(c.what).find("outer pairs") == std::string_view::npos) {
            EXPECT_EQ(FindEdgePoint(picture, *found, 60, 60), found) << c.what << ", again";
        }
    }
}

TEST(EdgeSearch, MarginsAtTheirLimits)
{
    const CImage picture = Picture(60, 50, 8, [](int, int) { return 0u; });
    struct Case {
        CPoint at;
        bool searched;
    };
    const std::vector<Case> cases = {
        {{12, 25}, false}, {{13, 25}, true}, {{48, 25}, true}, {{49, 25}, false},
        {{30, 12}, false}, {{30, 13}, true}, {{30, 38}, true}, {{30, 39}, false},
    };
    for (const Case& c : cases) {
        const std::optional<CPoint> found = FindEdgePoint(picture, c.at, 60, 50);
        EXPECT_EQ(found.has_value(), c.searched) << c.at;
        if (found) {
            EXPECT_EQ(*found, c.at);
        }
    }
    // A picture smaller than the measurement says is not read.
    EXPECT_FALSE(FindEdgePoint(picture, {30, 25}, 61, 50));
}
