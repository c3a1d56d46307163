// Files as scanners, digitisers and image programs write them, each made
// by the test in the form that once gave a wrong picture, a refused
// radiograph or a wrong scale: the case says which. Every pixel and the
// resolution are checked.

#include "Fixtures.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <functional>

using namespace fixtures;

namespace {

constexpr int kDefaultPels = 2954;
constexpr int kPels300Dpi = 11811, kPels150Dpi = 5906;

struct RealWorldCase {
    std::string name; // the fault the file shows
    std::function<Bytes()> make;
    int width, height, bits;
    std::function<uint32_t(int x, int y)> expected; // colour at column x, row y from the top
    int pelsX = kDefaultPels, pelsY = kDefaultPels;
    int tolerance = 0;                           // per channel
    std::function<bool(int x, int y)> checked{}; // the pixels compared, all when empty
};

void PrintTo(const RealWorldCase& c, std::ostream* os)
{
    *os << c.name;
}

uint32_t Grey(int g)
{
    return Colour(g, g, g);
}

// The value of a grid given row by row from the top.
std::function<uint32_t(int, int)> Grid(std::vector<std::vector<uint32_t>> rows)
{
    return [rows](int x, int y) { return rows.at(size_t(y)).at(size_t(x)); };
}

// ---- TIFF ----

// Grey bands 8 rows high across a picture as wide as a scanned film strip.
Picture Bands(int width, int height)
{
    Picture p;
    p.width = width, p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.grey.push_back(uint8_t(40 + 50 * ((y / 8) % 4)));
    return p;
}
int BandAt(int y)
{
    return 40 + 50 * ((y / 8) % 4);
}

// Luma that changes from row to row and column to column.
Picture Ripples(int width, int height)
{
    Picture p;
    p.width = width, p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.grey.push_back(uint8_t((x * 7 + y * 29) & 0xFF));
    return p;
}

// A picture stored 3 wide and 2 high, rows 10 20 30 and 40 50 60, at 300
// dots per inch along its stored rows and 150 down its stored columns.
Bytes SixGreys(int orientation, int photometric = PHOTOMETRIC_MINISBLACK)
{
    RawTiff t;
    t.width = 3, t.height = 2, t.orientation = orientation, t.photometric = photometric;
    t.resolutionX = 300, t.resolutionY = 150;
    for (uint16_t g : {10, 20, 30, 40, 50, 60}) {
        if (photometric == PHOTOMETRIC_SEPARATED) // cyan, magenta, yellow 0; black the rest
            t.samples.insert(t.samples.end(), {0, 0, 0, uint16_t(255 - g)});
        else
            t.samples.push_back(g);
    }
    t.samplesPerPixel = photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    return EncodeRawTiff(t);
}

// A ramp of `count` samples from 0 to `top`, 16 to a row.
std::vector<uint16_t> Ramp(int count, int top)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(uint16_t(i * top / (count - 1)));
    return v;
}

Bytes GreyRampTiff(int bits, int top, double smax = 0)
{
    RawTiff t;
    t.width = 16, t.height = 2, t.bitsPerSample = bits, t.smaxSampleValue = smax;
    t.samples = Ramp(32, top);
    return EncodeRawTiff(t);
}

// The ramp's sample at a pixel, brought to 8 bits by `reduce`.
std::function<uint32_t(int, int)> RampAt(int top, std::function<int(int)> reduce)
{
    const std::vector<uint16_t> ramp = Ramp(32, top);
    return [ramp, reduce](int x, int y) { return Grey(reduce(ramp[size_t(y * 16 + x)])); };
}

Bytes LabTiff(int photometric, int bits, std::vector<uint16_t> samples)
{
    RawTiff t;
    t.width = int(samples.size() / 3), t.height = 1, t.photometric = photometric, t.bitsPerSample = bits;
    t.samplesPerPixel = 3, t.samples = std::move(samples);
    return EncodeRawTiff(t);
}

// Red, green and blue at 250, 100 and 50 under alphas 255, 51 and 0, each
// colour multiplied by its alpha as the file stores it.
Bytes PremultipliedTiff()
{
    RawTiff t;
    t.width = 3, t.height = 1, t.photometric = PHOTOMETRIC_RGB, t.samplesPerPixel = 4;
    t.extraSample = EXTRASAMPLE_ASSOCALPHA;
    t.samples = {250, 100, 50, 255, 50, 20, 10, 51, 0, 0, 0, 0};
    return EncodeRawTiff(t);
}

// ---- JPEG, BMP, PNG ----

// The reference picture in flat quarters, as JPEG keeps it away from their edges.
bool AwayFromQuarterEdges(int x, int y)
{
    return x % 16 >= 2 && x % 16 <= 13 && y % 16 >= 2 && y % 16 <= 13;
}
uint32_t QuarterAt(int x, int y)
{
    return QuarterPicture(false).ColourAt(x, y);
}

Bytes QuarterJpeg(int densityUnit, int density, Bytes exif, Bytes photoshop)
{
    JpegOptions o;
    o.densityUnit = densityUnit, o.densityX = o.densityY = density;
    o.exif = std::move(exif), o.photoshop = std::move(photoshop);
    return EncodeJpeg(QuarterPicture(false), o);
}

std::function<uint32_t(int, int)> ColoursOf(Picture p)
{
    return [p](int x, int y) { return p.ColourAt(x, y); };
}

std::vector<RealWorldCase> Cases()
{
    std::vector<RealWorldCase> c;
    const auto bandPixel = [](int, int y) { return Grey(BandAt(y)); };
    const auto awayFromBandEdges = [](int, int y) { return y % 8 >= 2 && y % 8 <= 5; };
    c.push_back({"old_jpeg_tiff_read_in_chunks_that_start_inside_its_strip",
                 [] { return EncodeOldJpegTiff(Bands(31000, 66)); }, 31000, 66, 24, bandPixel, kDefaultPels,
                 kDefaultPels, 6, awayFromBandEdges});
    c.push_back({"subsampled_ycbcr_tiff_read_in_chunks_that_start_inside_a_block",
                 [] { return EncodeYCbCrTiff(Ripples(31000, 66), 64); }, 31000, 66, 24,
                 [](int x, int y) { return Grey((x * 7 + y * 29) & 0xFF); }});

    // Stored rows 10 20 30 / 40 50 60 as each orientation shows them.
    const std::vector<std::pair<int, std::vector<std::vector<uint32_t>>>> orientations = {
        {2, {{30, 20, 10}, {60, 50, 40}}},   {3, {{60, 50, 40}, {30, 20, 10}}},   {4, {{40, 50, 60}, {10, 20, 30}}},
        {5, {{10, 40}, {20, 50}, {30, 60}}}, {6, {{40, 10}, {50, 20}, {60, 30}}}, {7, {{60, 30}, {50, 20}, {40, 10}}},
        {8, {{30, 60}, {20, 50}, {10, 40}}},
    };
    for (const auto& [o, rows] : orientations) {
        std::vector<std::vector<uint32_t>> colours;
        for (const auto& r : rows) {
            colours.emplace_back();
            for (uint32_t g : r)
                colours.back().push_back(Grey(int(g)));
        }
        const bool turned = o >= 5;
        const int w = turned ? 2 : 3, h = turned ? 3 : 2;
        const int px = turned ? kPels150Dpi : kPels300Dpi, py = turned ? kPels300Dpi : kPels150Dpi;
        const std::string shown = turned ? "_shown_transposed_and_at_the_stored_size" : "_kept_right";
        c.push_back({"tiff_orientation_" + std::to_string(o) + shown, [o = o] { return SixGreys(o); }, w, h, 8,
                     Grid(colours), px, py});
        if (o == 6 || o == 3)
            c.push_back({"cmyk_tiff_orientation_" + std::to_string(o) + shown,
                         [o = o] { return SixGreys(o, PHOTOMETRIC_SEPARATED); }, w, h, 24, Grid(colours), px, py});
    }

    // L* 100 is white; L* 50 is the grey 119 of sRGB; the red of sRGB, as a
    // Lab picture of the D50 white stores it, is red again.
    c.push_back({"tiff_cielab_white_comes_out_yellow",
                 [] {
                     return LabTiff(PHOTOMETRIC_CIELAB, 8, {255, 0, 0, 128, 0, 0, 138, 81, 70});
                 },
                 3, 1, 24, Grid({{Grey(255), Grey(119), Colour(255, 0, 0)}}), kDefaultPels, kDefaultPels, 1});
    c.push_back({"tiff_icclab_16_bit_white_comes_out_yellow",
                 [] {
                     return LabTiff(PHOTOMETRIC_ICCLAB, 16, {65535, 32768, 32768, 0, 32768, 32768});
                 },
                 2, 1, 24, Grid({{Grey(255), Grey(0)}}), kDefaultPels, kDefaultPels, 1});

    c.push_back({"tiff_12_bit_grey_refused", [] { return GreyRampTiff(12, 4095); }, 16, 2, 8,
                 RampAt(4095, [](int v) { return v >> 4; })});
    c.push_back({"tiff_12_bit_radiograph_in_16_bit_samples_comes_out_almost_black",
                 [] { return GreyRampTiff(16, 4095); }, 16, 2, 8, RampAt(4095, [](int v) { return v >> 4; })});
    c.push_back({"tiff_16_bit_samples_whose_stated_largest_value_is_not_used",
                 [] { return GreyRampTiff(16, 1000, 4095); }, 16, 2, 8, RampAt(1000, [](int v) { return v >> 4; })});
    c.push_back({"tiff_10_bit_grey_refused", [] { return GreyRampTiff(10, 1023); }, 16, 2, 8,
                 RampAt(1023, [](int v) { return v >> 2; })});

    c.push_back({"tiff_premultiplied_alpha_comes_out_darker", PremultipliedTiff, 3, 1, 24,
                 Grid({{Colour(250, 100, 50), Colour(250, 100, 50), Colour(0, 0, 0)}})});

    // JFIF without an absolute density (or with a placeholder) leaves the
    // resolution to the EXIF or Photoshop block scanners write.
    c.push_back({"jpeg_resolution_only_in_its_exif_block",
                 [] { return QuarterJpeg(0, 1, ExifBlock(300, 1, 150, 1, 2), {}); }, 32, 32, 24, QuarterAt, kPels300Dpi,
                 kPels150Dpi, 8, AwayFromQuarterEdges});
    c.push_back({"jpeg_resolution_only_in_its_big_endian_exif_block_per_centimetre",
                 [] { return QuarterJpeg(0, 1, ExifBlock(81, 2, 20, 1, 3, true), {}); }, 32, 32, 24, QuarterAt, 4050,
                 2000, 8, AwayFromQuarterEdges});
    c.push_back({"jpeg_resolution_in_its_exif_block_behind_a_jfif_placeholder_of_one_dot_per_inch",
                 [] { return QuarterJpeg(1, 1, ExifBlock(600, 2, 600, 2, 0), {}); }, 32, 32, 24, QuarterAt, kPels300Dpi,
                 kPels300Dpi, 8, AwayFromQuarterEdges});
    // Some writers store the EXIF resolutions as whole numbers, not fractions.
    c.push_back({"jpeg_resolution_in_its_exif_block_as_whole_numbers",
                 [] { return QuarterJpeg(0, 1, ExifWholeNumberBlock(4, 300, 150, 2), {}); }, 32, 32, 24, QuarterAt,
                 kPels300Dpi, kPels150Dpi, 8, AwayFromQuarterEdges});
    // ... and the unit too: 72 by 72 per inch, all three SLONG.
    c.push_back({"jpeg_resolution_and_unit_in_its_exif_block_as_signed_whole_numbers",
                 [] { return QuarterJpeg(0, 1, ExifWholeNumberBlock(9, 72, 72, 2, false, 9), {}); }, 32, 32, 24,
                 QuarterAt, 2835, 2835, 8, AwayFromQuarterEdges});
    c.push_back({"jpeg_exif_whole_number_resolution_far_outside_what_a_radiograph_can_have",
                 [] { return QuarterJpeg(0, 1, ExifWholeNumberBlock(4, 0x7FFFFFFF, 300, 2), {}); }, 32, 32, 24,
                 QuarterAt, kDefaultPels, kDefaultPels, 8, AwayFromQuarterEdges});
    c.push_back({"jpeg_resolution_only_in_its_photoshop_block",
                 [] { return QuarterJpeg(0, 1, {}, PhotoshopBlock(200, 100)); }, 32, 32, 24, QuarterAt, 7874, 3937, 8,
                 AwayFromQuarterEdges});
    c.push_back({"jpeg_jfif_density_comes_before_the_other_blocks",
                 [] { return QuarterJpeg(1, 150, ExifBlock(300, 1, 300, 1, 2), PhotoshopBlock(200, 200)); }, 32, 32, 24,
                 QuarterAt, kPels150Dpi, kPels150Dpi, 8, AwayFromQuarterEdges});

    // The pixels are read right after the colour table the header describes:
    // an 8-bit BMP whose pixel offset says they start 128 entries into its
    // 256-entry table; one that announces 256 colours but stores 16, its
    // pixels right after them.
    c.push_back({"bmp_pixel_offset_inside_its_colour_table",
                 [] { return WithPixelOffset(EncodeBmp(PalettePicture(256), BmpOptions{}), 14 + 40 + 4 * 128); }, 13, 7,
                 8, ColoursOf(PalettePicture(256))});
    c.push_back({"bmp_colour_table_cut_short_where_its_pixels_start",
                 [] { return WithColourTableCut(EncodeBmp(PalettePicture(16), BmpOptions{}), 16); }, 13, 7, 8,
                 ColoursOf(PalettePicture(16))});
    c.push_back({"bmp_resolution_far_outside_what_a_radiograph_can_have",
                 [] {
                     BmpOptions o;
                     o.bits = 24, o.pelsPerMeterX = 30000000, o.pelsPerMeterY = 3;
                     return EncodeBmp(RgbPicture(), o);
                 },
                 13, 7, 24, ColoursOf(RgbPicture())});
    c.push_back({"png_resolution_of_one_pixel_per_metre",
                 [] {
                     PngOptions o{PNG_COLOR_TYPE_RGB, 8};
                     o.pelsPerMeterX = o.pelsPerMeterY = 1;
                     return EncodePng(RgbPicture(), o);
                 },
                 13, 7, 24, ColoursOf(RgbPicture())});

    // 16-bit grey PNG over its significant range.
    c.push_back({"png_12_bit_radiograph_in_16_bit_samples_comes_out_almost_black",
                 [] { return EncodeGreyPng16(16, 2, Ramp(32, 4095), 0); }, 16, 2, 8,
                 RampAt(4095, [](int v) { return v >> 4; })});
    c.push_back({"png_sbit_12_dark_radiograph_stretched_beyond_its_range",
                 [] { return EncodeGreyPng16(16, 2, Ramp(32, 1500), 12); }, 16, 2, 8,
                 RampAt(1500, [](int v) { return v >> 4; })});
    c.push_back({"png_sbit_12_samples_scaled_to_16_bits_keep_their_high_byte",
                 [] { return EncodeGreyPng16(16, 2, Ramp(32, 65535), 12); }, 16, 2, 8,
                 RampAt(65535, [](int v) { return v >> 8; })});
    return c;
}

class RealWorldFiles : public ::testing::TestWithParam<RealWorldCase> { };

TEST_P(RealWorldFiles, GiveThePictureAndScaleTheyHold)
{
    const RealWorldCase& c = GetParam();
    CImage image;
    ASSERT_TRUE(image.LoadFromMemory(c.make()));
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.GetBitCount(), c.bits);
    EXPECT_EQ(image.GetXPelsPerMeter(), c.pelsX);
    EXPECT_EQ(image.GetYPelsPerMeter(), c.pelsY);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if (c.checked && !c.checked(x, y))
                continue;
            const uint32_t v = image.GetPixel(x, c.height - 1 - y);
            const uint32_t got = image.GetBitCount() == 24 ? v : image.GetPaletteColor(int(v));
            const uint32_t want = c.expected(x, y);
            const bool near = Near(got, want, c.tolerance);
            if (!near && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, RealWorldFiles, ::testing::ValuesIn(Cases()),
                         [](const auto& fault) { return fault.param.name; });

} // namespace

namespace {

// From 1 to 400 pixels per millimetre a stated resolution is kept; beyond,
// on either axis, both axes take the default.
TEST(ResolutionRange, KeepsWhatARadiographCanHave)
{
    struct Case {
        int32_t x, y;
        int wantX, wantY;
    } cases[] = {
        {1000, 400000, 1000, 400000},
        {999, 3000, kDefaultPels, kDefaultPels},
        {3000, 400001, kDefaultPels, kDefaultPels},
        {-3000, 3000, kDefaultPels, kDefaultPels},
        {2835, 2835, 2835, 2835}, // 72 dots per inch
    };
    for (const auto& c : cases) {
        BmpOptions o;
        o.bits = 24, o.pelsPerMeterX = c.x, o.pelsPerMeterY = c.y;
        CImage image;
        ASSERT_TRUE(image.LoadFromMemory(EncodeBmp(RgbPicture(), o)));
        EXPECT_EQ(image.GetXPelsPerMeter(), c.wantX) << c.x << " x " << c.y;
        EXPECT_EQ(image.GetYPelsPerMeter(), c.wantY) << c.x << " x " << c.y;
    }
}

} // namespace
