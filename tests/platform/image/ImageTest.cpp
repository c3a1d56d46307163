// Pixels, processing, transparency, saving and attaching.

#include "Fixtures.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <span>
#include <utility>

using namespace fixtures;

namespace {

// A 1-bit picture from rows of '#' (white, index 1) and '.' (black), top row first.
CImage BlackWhite(const std::vector<std::string>& rows)
{
    CImage image;
    // The width comes from the first string alone, so the vector must not be empty and every row
    // must be as long as the first.
    image.Create(int(rows[0].size()), int(rows.size()), 1);
    // Stored rows count from the bottom, so text row y goes to stored row rows.size()-1-y: with
    // two strings, the first fills stored row 1 and the second row 0.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            image.SetPixel(int(x), int(rows.size() - 1 - y), rows[y][x] == '#' ? 1 : 0);
    return image;
}

std::vector<std::string> Rows(const CImage& image)
{
    std::vector<std::string> rows;
    // Walks stored rows from the top down so the strings come out top row first, the same order
    // BlackWhite takes. Any nonzero index prints as '#', so Rows(BlackWhite(r)) gives r back for a
    // 1-bit picture.
    for (int y = image.GetHeight() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x)
            row += image.GetPixel(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

CImage GreyRamp()
{
    CImage image;
    image.Create(16, 16, 8);
    // Index i goes to column i%16 and stored row i/16, so each of the 256 indices appears exactly
    // once: 0 at the bottom-left, 255 at the top-right, and 10 at (10, 0).
    for (int i = 0; i < 256; ++i)
        image.SetPixel(i % 16, i / 16, uint32_t(i));
    return image;
}

CImage Loaded(const Bytes& file)
{
    CImage image;
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot return a value. A file that fails
    // to load is recorded as a failure, and an empty picture is returned for the test to go on
    // with.
    EXPECT_TRUE(image.LoadFromMemory(file));
    return image;
}

// ---- pixel addressing ----

TEST(Pixels, RowsCountFromTheBottomAndColoursAreBgr)
{
    Picture p = RgbPicture(5, 4);
    p.rgb[0] = Colour(10, 20, 30); // top-left
    const CImage image = Loaded(EncodeBmp(p, BmpOptions{24}));
    // The top-left pixel of a 4-row picture is stored row 3. Red 10, green 20 and blue 30 read
    // back as 0x001E140A, with red in the low byte and blue in bits 16 to 23.
    EXPECT_EQ(image.GetPixel(0, 3), 0x001E140Au);
    // Stored row 0 is the picture's last row from the top, row 3.
    EXPECT_EQ(image.GetPixel(4, 0), p.RgbAt(4, 3));
}

// Width 11 makes rows end partway through a byte at 1 and 4 bits, so a write that spills into a
// neighbouring pixel or into the padding bits would show as a nonzero pixel.
TEST(Pixels, SetTouchesOnlyItsPixelAtEveryDepth)
{
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        CImage image;
        ASSERT_TRUE(image.Create(11, 3, bits));
        // Sets the largest index each depth holds (1, 15 or 255), so every bit of the pixel is
        // set.
        const uint32_t value = bits == 24 ? 0x00ABCDEFu : (1u << bits) - 1;
        for (int x = 0; x < 11; ++x) {
            // Each column starts again from a blank copy, so only one pixel is ever set when the
            // picture is checked.
            CImage copy(image);
            ASSERT_TRUE(copy.SetPixel(x, 1, value));
            for (int y = 0; y < 3; ++y)
                for (int i = 0; i < 11; ++i)
                    ASSERT_EQ(copy.GetPixel(i, y), (i == x && y == 1) ? value : 0u) << i << "," << y;
        }
    }
}

TEST(Pixels, OutsideThePictureAndBeyondThePalette)
{
    CImage image;
    // An empty picture has no pixels, so reads give kInvalidColor and writes fail.
    EXPECT_EQ(image.GetPixel(0, 0), CImage::kInvalidColor);
    EXPECT_FALSE(image.SetPixel(0, 0, 1));
    image.Create(4, 4, 4);
    EXPECT_EQ(image.GetPixel(4, 0), CImage::kInvalidColor);
    EXPECT_EQ(image.GetPixel(0, -1), CImage::kInvalidColor);
    EXPECT_FALSE(image.SetPixel(-1, 0, 1));
    EXPECT_TRUE(image.SetPixel(1, 1, 200)); // a 4-bit picture has 16 entries
    // 200 comes back as 15, the last entry, rather than 200 & 15, which is 8.
    EXPECT_EQ(image.GetPixel(1, 1), 15u);
}

TEST(Pixels, RowsAsStoredFromTheBottom)
{
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        CImage image;
        ASSERT_TRUE(image.Create(11, 3, bits));
        const uint32_t value = bits == 24 ? 0x00ABCDEFu : 1u;
        ASSERT_TRUE(image.SetPixel(0, 2, value));
        const std::span<const uint8_t> row = std::as_const(image).GetRow(2);
        // The span covers only the pixel bytes of the row, with no padding: 2 bytes at 1 bit, 6 at
        // 4, 11 at 8 and 33 at 24.
        ASSERT_EQ(row.size(), size_t((11 * bits + 7) / 8));
        // The first pixel's bits lead the row; 24-bit pixels are stored blue first.
        const int first = bits == 24 ? 0xAB : bits == 8 ? 0x01 : bits == 4 ? 0x10 : 0x80;
        EXPECT_EQ(row[0], first);
        EXPECT_EQ(std::as_const(image).GetRow(1)[0], 0);
        const std::span<uint8_t> target = image.GetMutableRow(1);
        // At packed depths the whole first byte is copied, including its neighbours' bits; those
        // are all 0 here, so only pixel 0 of row 1 changes.
        std::copy_n(row.begin(), bits == 24 ? 3 : 1, target.begin());
        EXPECT_EQ(image.GetPixel(0, 1), value);
    }
    CImage image;
    image.Create(4, 4, 8);
    // Row numbers outside the picture, and any row of an empty picture, give empty spans rather
    // than failing.
    EXPECT_TRUE(std::as_const(image).GetRow(4).empty());
    EXPECT_TRUE(image.GetMutableRow(-1).empty());
    EXPECT_TRUE(CImage().GetMutableRow(0).empty());
}

TEST(Pixels, ColourTypes)
{
    CImage empty, bw, grey, colour, rgb;
    bw.Create(2, 2, 1);
    grey.Create(2, 2, 8);
    colour.Create(2, 2, 4);
    // The 4-bit picture gets a red entry before it is asked, and is expected to report ctPalette;
    // the untouched 8-bit one is expected to report ctGrey.
    colour.SetPaletteColor(3, Colour(255, 0, 0));
    rgb.Create(2, 2, 24);
    EXPECT_EQ(empty.GetColorType(), CImage::ctNone);
    EXPECT_EQ(bw.GetColorType(), CImage::ctBlackWhite);
    EXPECT_EQ(grey.GetColorType(), CImage::ctGrey);
    EXPECT_EQ(colour.GetColorType(), CImage::ctPalette);
    EXPECT_EQ(rgb.GetColorType(), CImage::ctTrueColor);
    // An empty picture reports 0 pixels per metre, not a default.
    EXPECT_EQ(empty.GetXPelsPerMeter(), 0);
}

// ---- brightness and contrast ----

struct TableCase {
    const char* name;
    // true runs Contrast, false runs Brightness.
    bool contrast;
    int value;
    std::vector<std::pair<int, int>> entries; // input level, level after
};

TEST(Adjustments, TablesOfBrightnessAndContrast)
{
    const TableCase cases[] = {
        {"brightness +50", false, 50, {{0, 0}, {100, 200}, {127, 254}, {128, 255}, {200, 255}}},
        {"brightness -50", false, -50, {{1, 0}, {100, 50}, {255, 127}}},
        {"brightness +100", false, 100, {{1, 3}, {85, 255}}},
        {"brightness -100", false, -100, {{255, 0}}},
        {"contrast +50", true, 50, {{0, 0}, {100, 58}, {128, 128}, {160, 208}, {200, 255}}},
        {"contrast -50", true, -50, {{0, 64}, {100, 114}, {127, 128}, {129, 128}, {255, 191}}},
        {"contrast -100", true, -100, {{0, 128}, {255, 128}}},
        {"contrast +1", true, 1, {{0, 0}, {27, 24}, {228, 231}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image = GreyRamp();
        // Each case runs on an 8-bit picture, where the palette entry at each index is checked,
        // and on a 24-bit one loaded from a grey BMP, where the pixels themselves are checked.
        CImage rgb = Loaded(EncodeBmp(GreyPicture(256, 16, 16), BmpOptions{24}));
        ASSERT_TRUE(c.contrast ? image.Contrast(c.value) : image.Brightness(c.value));
        ASSERT_TRUE(c.contrast ? rgb.Contrast(c.value) : rgb.Brightness(c.value));
        const Picture ref = GreyPicture(256, 16, 16);
        for (auto [in, out] : c.entries) {
            EXPECT_EQ(image.GetPaletteColor(in), Colour(out, out, out)) << in;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (ref.GreyAt(x, y) == in) {
                        // Only the pixels whose reference grey equals `in` are checked. Picture
                        // row y is stored row 15-y.
                        EXPECT_EQ(rgb.GetPixel(x, 15 - y), Colour(out, out, out)) << in;
                    }
        }
    }
}

TEST(Adjustments, ZeroLeavesThePictureAndEmptyFails)
{
    CImage image = Loaded(EncodeBmp(RgbPicture(), BmpOptions{24}));
    const CImage before(image);
    EXPECT_TRUE(image.Brightness(0));
    EXPECT_TRUE(image.Contrast(0));
    // A value of zero must leave every stored byte as it was.
    EXPECT_TRUE(std::ranges::equal(image.GetPackedBitmap(), before.GetPackedBitmap()));
    CImage empty;
    // An empty picture refuses every adjustment.
    EXPECT_FALSE(empty.Brightness(10));
    EXPECT_FALSE(empty.Contrast(10));
    EXPECT_FALSE(empty.Threshold(128));
    EXPECT_FALSE(empty.Invert());
    EXPECT_FALSE(empty.ReplaceColor(0, 1));
}

TEST(Adjustments, TransparentColourFollowsOnlyWhenOn)
{
    CImage on = GreyRamp(), off = GreyRamp();
    on.SetTransparentColor(Colour(100, 100, 100), true);
    off.SetTransparentColor(Colour(100, 100, 100), false);
    on.Brightness(50);
    off.Brightness(50);
    // With transparency on, the transparent colour passes through the same table (100 becomes 200)
    // and keeps the kTransparencyOn flag. With it off, the colour stays 100.
    EXPECT_EQ(on.GetTransparentColor(), Colour(200, 200, 200) | CImage::kTransparencyOn);
    EXPECT_EQ(off.GetTransparentColor(), Colour(100, 100, 100));
    // Entry 100 is still the transparent one after its colour changes.
    EXPECT_EQ(on.GetTransparentIndex(), 100); // the entry stays the transparent one
}

// ---- threshold, negative, colour replacement ----

TEST(Processing, ThresholdGivesBlackAndWhiteAboveTheLevel)
{
    // The input is a 24-bit BMP and an 8-bit grey PNG (PNG colour type 0). Both must end as 1 bit,
    // with entry 0 black and entry 1 white.
    for (const Bytes& file : {EncodeBmp(GreyPicture(), BmpOptions{24}), EncodePng(GreyPicture(), PngOptions{0, 8})}) {
        CImage image = Loaded(file);
        image.SetTransparentColor(0, true);
        ASSERT_TRUE(image.Threshold(128));
        EXPECT_EQ(image.GetBitCount(), 1);
        EXPECT_EQ(image.GetPaletteColor(0), Colour(0, 0, 0));
        EXPECT_EQ(image.GetPaletteColor(1), Colour(255, 255, 255));
        EXPECT_EQ(image.GetTransparentIndex(), 0);
        const Picture ref = GreyPicture();
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x)
                EXPECT_EQ(image.GetPixel(x, ref.height - 1 - y), ref.GreyAt(x, y) > 128 ? 1u : 0u);
    }
    CImage colour = Loaded(EncodeBmp(RgbPicture(1, 1), BmpOptions{24}));
    colour.Threshold(128); // luminance of (0, 10, 255): 34
    EXPECT_EQ(colour.GetPixel(0, 0), 0u);
}

TEST(Processing, InvertAndReplaceColour)
{
    CImage palette = GreyRamp();
    palette.Invert();
    EXPECT_EQ(palette.GetPaletteColor(10), Colour(245, 245, 245));
    // A palette picture is inverted through its entries: entry 10 becomes 245 while the pixel
    // keeps index 10.
    EXPECT_EQ(palette.GetPixel(10, 0), 10u);
    palette.ReplaceColor(Colour(245, 245, 245), Colour(1, 2, 3));
    EXPECT_EQ(palette.GetPaletteColor(10), Colour(1, 2, 3));

    CImage rgb = Loaded(EncodeBmp(RgbPicture(), BmpOptions{24}));
    const uint32_t c = RgbPicture().RgbAt(3, 2);
    rgb.Invert();
    // The 24-bit invert complements each channel. The mask clears the top byte that ~ sets.
    // Picture row 2 of the 7-row RgbPicture is stored row 4.
    EXPECT_EQ(rgb.GetPixel(3, 4), (~c) & 0x00FFFFFFu);
    rgb.ReplaceColor((~c) & 0x00FFFFFFu, Colour(9, 8, 7));
    EXPECT_EQ(rgb.GetPixel(3, 4), Colour(9, 8, 7));
    // Only pixels of exactly the replaced colour change; the test expects its neighbour at (4, 4)
    // to hold another colour.
    EXPECT_NE(rgb.GetPixel(4, 4), Colour(9, 8, 7));
}

TEST(Transparency, EntryIsChosenWhenSetAndKeptThroughRecolouring)
{
    CImage image = BlackWhite({"#.", ".#"});
    image.SetTransparentColor(Colour(0, 0, 0), true);
    EXPECT_EQ(image.GetTransparentIndex(), 0);
    // After white is replaced by black both entries are black, yet the transparent index stays 0
    // instead of being looked up again.
    image.ReplaceColor(Colour(255, 255, 255), Colour(0, 0, 0)); // layer colour black
    EXPECT_EQ(image.GetTransparentIndex(), 0);
    CImage copy;
    copy.Copy(image);
    EXPECT_EQ(copy.GetTransparentIndex(), 0);
    // The flag alone is expected, so black adds no bits to it.
    EXPECT_EQ(copy.GetTransparentColor(), CImage::kTransparencyOn);
    // Loading a new file clears the transparency that Copy carried over.
    ASSERT_TRUE(copy.LoadFromMemory(EncodeBmp(BlackWhitePicture(), BmpOptions{1})));
    EXPECT_FALSE(copy.IsTransparent());
    EXPECT_EQ(copy.GetTransparentIndex(), -1);
}

// ---- rotation ----

struct RotateCase {
    const char* name;
    double radians;
    // The mirror is applied before the turn, as the "mirror then quarter" case shows.
    bool mirror;
    std::vector<std::string> before, after;
};

TEST(Rotate, TurnsAboutTheCentreIntoTheBoundingBox)
{
    const double pi = std::numbers::pi;
    const RotateCase cases[] = {
        {"none", 0, false, {"#...", "..#."}, {"#...", "..#."}},
        {"mirror only", 0, true, {"#...", "..#."}, {"...#", ".#.."}},
        {"quarter clockwise", pi / 2, false, {"#...", "..#."}, {".#", "..", "#.", ".."}},
        {"quarter back", -pi / 2, false, {"#...", "..#."}, {"..", ".#", "..", "#."}},
        {"half", pi, false, {"#...", "..#."}, {".#..", "...#"}},
        {"mirror then quarter", pi / 2, true, {"#...", "..#."}, {"..", "#.", "..", ".#"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image = BlackWhite(c.before);
        ASSERT_TRUE(image.Rotate(c.radians, c.mirror));
        EXPECT_EQ(Rows(image), c.after);
    }
}

TEST(Rotate, MovesEachPointAsTheLayerOverlayExpects)
{
    // A point at offset (dx, dy) from the centre, turned with -a, lands at
    // (cos a dx + sin a dy, cos a dy - sin a dx) from the new centre.
    const double a = 30 / 57.295780181884766;
    for (bool mirror : {false, true}) {
        CImage image;
        image.Create(41, 21, 1);
        const int px = 33, py = 5; // from the top: the centre of a 3 x 3 block
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                image.SetPixel(px + i, 20 - py + j, 1);
        ASSERT_TRUE(image.Rotate(-a, mirror));
        // The offsets are measured from the pixel's centre, hence +0.5. Mirroring negates dx
        // before the turn.
        double dx = px + 0.5 - 41 / 2.0, dy = py + 0.5 - 21 / 2.0;
        if (mirror)
            dx = -dx;
        const double X = std::cos(a) * dx + std::sin(a) * dy + image.GetWidth() / 2.0;
        const double Y = std::cos(a) * dy - std::sin(a) * dx + image.GetHeight() / 2.0;
        // The new size is the turned rectangle's bounding box rounded up: 41 cos 30° + 21 sin 30°
        // is about 46.01, giving 47; the height is about 38.69, giving 39.
        EXPECT_EQ(image.GetWidth(), int(std::ceil(41 * std::cos(a) + 21 * std::sin(a))));
        EXPECT_EQ(image.GetHeight(), int(std::ceil(41 * std::sin(a) + 21 * std::cos(a))));
        // The whole 3 by 3 block is set, which leaves room for rounding when the centre point is
        // looked up.
        EXPECT_EQ(image.GetPixel(int(X), image.GetHeight() - 1 - int(Y)), 1u) << mirror;
    }
}

TEST(Rotate, NewCornersTakeTheTransparentEntryAndOtherDepthsAreRefused)
{
    CImage image = BlackWhite({"##", "##"});
    image.SetTransparentColor(Colour(255, 255, 255), true);
    ASSERT_TRUE(image.Rotate(std::numbers::pi / 4, false));
    // The corner outside the turned picture is filled with the transparent index, 1, which is
    // white here.
    EXPECT_EQ(image.GetPixel(0, 0), 1u);
    EXPECT_EQ(image.GetTransparentIndex(), 1);
    CImage grey = GreyRamp();
    // Depths other than 1 bit are refused and leave the picture unchanged.
    EXPECT_FALSE(grey.Rotate(1.0, false));
    EXPECT_EQ(grey.GetWidth(), 16);
}

// ---- saving and attaching ----

TEST(Save, UncompressedBmpReadsBackTheSame)
{
    // The pictures cover 4-bit from a PCX file, 8-bit grey, 1-bit and 24-bit from an RGB PNG
    // (colour type 2).
    for (const CImage& image : {Loaded(EncodePcx(PalettePicture(16), PcxOptions{1, 4, 300, 300})), GreyRamp(),
                                BlackWhite({"#..", ".#."}), Loaded(EncodePng(RgbPicture(), PngOptions{2, 8}))}) {
        const std::string path = TempPath("saved.bmp");
        ASSERT_TRUE(image.Save(path, CImage::fmtBmp, 0));
        CImage back;
        ASSERT_TRUE(back.Load(path));
        EXPECT_EQ(back.GetFileFormat(), CImage::fmtBmp);
        EXPECT_TRUE(std::ranges::equal(back.GetPackedBitmap(), image.GetPackedBitmap()));
        const Bytes bytes = image.EncodeBmp();
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Byte 30 is the compression field: the 14-byte file header, then 16 bytes into the info
        // header.
        EXPECT_EQ(bytes[30], 0); // no compression
    }
}

TEST(Save, RefusesOtherFormatsEmptyPicturesAndUnwritablePaths)
{
    CImage image = GreyRamp(), empty;
    // Only BMP is written. A PNG request, an empty picture and a path in a missing folder are all
    // refused.
    EXPECT_FALSE(image.Save(TempPath("x.png"), CImage::fmtPng));
    EXPECT_FALSE(empty.Save(TempPath("x.bmp")));
    EXPECT_FALSE(image.Save(TempPath("no-such-folder/x.bmp")));
}

TEST(Attach, TakesAPackedBitmapOfTheSupportedForm)
{
    const CImage source = Loaded(EncodeBmp(RgbPicture(), BmpOptions{24}));
    std::vector<uint8_t> packed(source.GetPackedBitmap().begin(), source.GetPackedBitmap().end());
    CImage image;
    ASSERT_TRUE(image.Attach(packed, CImage::ctFromBitmap));
    EXPECT_EQ(image.GetPixel(2, 3), source.GetPixel(2, 3));
    // An attached picture has no file format, since it came from no file.
    EXPECT_EQ(image.GetFileFormat(), CImage::fmtNone);

    auto refused = [&](std::vector<uint8_t> bad) {
        CImage target = GreyRamp();
        EXPECT_FALSE(target.Attach(bad, CImage::ctFromBitmap));
        // A refused attach leaves the target as it was, still 16 pixels wide.
        EXPECT_EQ(target.GetWidth(), 16);
    };
    auto withByte = [&](size_t at, uint8_t v) { auto b = packed; b[at] = v; return b; };
    refused(std::vector<uint8_t>(packed.begin(), packed.end() - 1)); // cut short
    // The packed form begins with the info header, so these offsets are its compression (16), the
    // top byte of its height (11), its bit count (14) and its header size (0).
    refused(withByte(16, 1));                                       // compressed
    refused(withByte(11, 0xFF));                                    // top-down (negative height)
    refused(withByte(14, 16));                                      // 16 bits
    refused(withByte(0, 108));                                      // another header
    refused({});
}

} // namespace

// ---- copies ----

// A copy and its source share their pixels until one of them changes: every
// change, on either side, leaves the other picture as it was.
TEST(Copy, EachSideChangesAloneWhateverTheChange)
{
    struct Case {
        const char* name;
        bool rgb; // 24 bits, else 256 greys
        std::function<void(CImage&)> change;
    };
    const Case cases[] = {
        {"set pixel", false, [](CImage& i) { i.SetPixel(1, 1, 200); }},
        {"palette colour", false, [](CImage& i) { i.SetPaletteColor(3, Colour(1, 2, 3)); }},
        {"threshold", false, [](CImage& i) { i.Threshold(128); }},
        {"brightness", false, [](CImage& i) { i.Brightness(40); }},
        {"contrast", false, [](CImage& i) { i.Contrast(-30); }},
        {"invert", true, [](CImage& i) { i.Invert(); }},
        {"replace colour", true, [](CImage& i) { i.ReplaceColor(i.GetPixel(2, 2), Colour(9, 8, 7)); }},
        {"set pixel rgb", true, [](CImage& i) { i.SetPixel(0, 0, Colour(4, 5, 6)); }},
        {"row written in place", true, [](CImage& i) { i.GetMutableRow(1)[2] ^= 0xFF; }},
    };
    // The bytes are copied into a vector, so `before` keeps the bytes as they were rather than a
    // view of the picture.
    const auto snapshot = [](const CImage& i) {
        const auto packed = i.GetPackedBitmap();
        return std::vector<uint8_t>(packed.begin(), packed.end());
    };
    for (const Case& c : cases) {
        // Each change is made once on the copy and once on the source.
        for (bool changeCopy : {true, false}) {
            CImage source;
            BmpOptions options;
            options.bits = c.rgb ? 24 : 8;
            ASSERT_TRUE(source.LoadFromMemory(EncodeBmp(c.rgb ? RgbPicture() : PalettePicture(256), options))) << c.name;
            CImage copy;
            copy.Copy(source);
            const auto before = snapshot(source);
            ASSERT_EQ(snapshot(copy), before) << c.name;
            CImage& changed = changeCopy ? copy : source;
            const CImage& kept = changeCopy ? source : copy;
            c.change(changed);
            // The change must show, or the check on the kept side would prove nothing.
            EXPECT_NE(snapshot(changed), before) << c.name << (changeCopy ? " (copy changed)" : " (source changed)");
            EXPECT_EQ(snapshot(kept), before) << c.name << (changeCopy ? " (copy changed)" : " (source changed)");
        }
    }
}

// A 1-bit picture turned, and a copy of a copy: the turn and a later change
// reach only the picture they are made on.
TEST(Copy, TurningOrChangingACopyOfACopyLeavesTheOthers)
{
    CImage first = BlackWhite({"#...", "..#."});
    CImage second;
    second.Copy(first);
    CImage third;
    third.Copy(second);
    // Turning the middle picture must leave both its source and its own copy 4 pixels wide.
    ASSERT_TRUE(second.Rotate(std::numbers::pi / 2, false));
    EXPECT_EQ(first.GetWidth(), 4);
    EXPECT_EQ(third.GetWidth(), 4);
    EXPECT_EQ(second.GetWidth(), 2);
    const uint32_t was = first.GetPixel(3, 1);
    // Stored (3, 1) is the '.' at the end of the top row, so `was` is 0 and only the third picture
    // becomes 1.
    third.SetPixel(3, 1, 1 - was);
    EXPECT_EQ(third.GetPixel(3, 1), 1 - was);
    EXPECT_EQ(first.GetPixel(3, 1), was);
}
