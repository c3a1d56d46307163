// Loading every format and depth from files the tests write themselves, and
// refusing damaged ones.

#include "Fixtures.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <functional>

using namespace fixtures;

namespace {

// Both resolutions a case expects, in pixels per metre, when the file gives none or gives no
// usable unit. Cases that write a resolution override pelsX and pelsY.
constexpr int kDefaultPels = 2954;

// One format and depth to load. It holds the reference picture, a closure that encodes it into
// file bytes, and what the loaded image must report. Cases are built by positional brace
// initialisation, so inserting a field before the last ones shifts every entry in Cases().
struct LoadCase {
    std::string name;
    Picture reference;
    std::function<Bytes(const Picture&)> encode;
    int bits;
    int colorType;
    int pelsX = kDefaultPels, pelsY = kDefaultPels;
    // A nonzero tolerance also makes the test skip pixels within two of each 16-pixel block edge.
    int tolerance = 0;                              // per channel, lossy files only
    // When set, each raw pixel value must equal the reference index, not just map to the right
    // colour, so palette order must survive loading.
    bool sameIndexes = false;                       // palette indexes are kept as in the file
    // When empty, the loaded colour must equal the reference colour exactly.
    std::function<uint32_t(uint32_t)> stored = {};  // the colour the file can hold of a reference colour
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Gives the loaded colour at a position counted from the top. True-colour pixels are the colour
// itself, and every other depth, grey included, is looked up in the palette.
uint32_t LoadedColour(const CImage& image, int x, int yFromTop)
{
    // GetPixel counts rows from the bottom. For a picture of height 4, yFromTop 0 reads row 3.
    const uint32_t v = image.GetPixel(x, image.GetHeight() - 1 - yFromTop);
    return image.GetBitCount() == 24 ? v : image.GetPaletteColor(int(v));
}

// Binds one format's options into a closure with the common encoder signature, so every format
// fits one table. Options are captured by value, so they outlive Cases().
template <class O>
std::function<Bytes(const Picture&)> With(Bytes (*encode)(const Picture&, const O&), O options)
{
    return [=](const Picture& p) { return encode(p, options); };
}

// Each helper sets only the fields it names; the rest keep their defaults.
PngOptions Png(int type, int depth) { return PngOptions{type, depth}; }
TiffOptions Tiff(int photometric, int bits, int compression = COMPRESSION_NONE)
{
    TiffOptions o;
    o.photometric = photometric, o.bitsPerSample = bits, o.compression = compression;
    return o;
}
BmpOptions Bmp(int bits, int compression = 0)
{
    BmpOptions o;
    o.bits = bits, o.compression = compression;
    return o;
}
TgaOptions Tga(int type, int depth)
{
    TgaOptions o;
    o.type = type, o.depth = depth;
    return o;
}

// The case names become gtest test names, so they must be unique and contain only letters, digits
// and underscores.
std::vector<LoadCase> Cases()
{
    std::vector<LoadCase> c;
    // Short names for the colour types a case expects.
    const int grey = CImage::ctGrey, pal = CImage::ctPalette, bw = CImage::ctBlackWhite, rgb = CImage::ctTrueColor;

    // BMP
    c.push_back({"bmp_1bit", BlackWhitePicture(), With(EncodeBmp, Bmp(1)), 1, bw, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"bmp_4bit", PalettePicture(16), With(EncodeBmp, Bmp(4)), 4, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"bmp_8bit", PalettePicture(256), With(EncodeBmp, Bmp(8)), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    // BMP compression 1 is RLE8 and 2 is RLE4. The indexes must come back unchanged after run
    // decoding.
    c.push_back({"bmp_rle8", PalettePicture(256), With(EncodeBmp, Bmp(8, 1)), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"bmp_rle4", PalettePicture(16), With(EncodeBmp, Bmp(4, 2)), 4, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"bmp_24bit", RgbPicture(), With(EncodeBmp, Bmp(24)), 24, rgb});
    // A 32-bit BMP is expected to load as 24 bits, with the fourth byte dropped.
    c.push_back({"bmp_32bit", RgbPicture(), With(EncodeBmp, Bmp(32)), 24, rgb});
    // A plain 16-bit BMP holds 5 bits per channel, so the expected colour is the reference passed
    // through that loss.
    c.push_back({"bmp_16bit_555", RgbPicture(), With(EncodeBmp, Bmp(16)), 24, rgb, kDefaultPels, kDefaultPels, 0, false, Through555});
    {
        BmpOptions o = Bmp(16, 3);
        // Compression 3 uses the given masks: 5-6-5 bits for red, green and blue.
        o.masks[0] = 0xF800, o.masks[1] = 0x07E0, o.masks[2] = 0x001F;
        c.push_back({"bmp_16bit_565_bitfields", RgbPicture(), With(EncodeBmp, o), 24, rgb, kDefaultPels, kDefaultPels, 0,
                     false, [](uint32_t v) {
                         // This keeps the top 5, 6 and 5 bits of each channel and widens them back
                         // to 8, as the file can hold nothing finer.
                         return Colour(Widen(Red(v) >> 3, 5), Widen(Green(v) >> 2, 6), Widen(Blue(v) >> 3, 5));
                     }});
        BmpOptions o32 = Bmp(32, 3);
        // Red sits in the low byte here, so the loader must follow the masks rather than a fixed
        // byte order.
        o32.masks[0] = 0x0000FF, o32.masks[1] = 0x00FF00, o32.masks[2] = 0xFF0000;
        c.push_back({"bmp_32bit_bitfields", RgbPicture(), With(EncodeBmp, o32), 24, rgb});
        BmpOptions top = Bmp(24);
        top.topDown = true;
        // Rows are stored top-down, and the two resolutions differ so that swapping X and Y would
        // fail.
        top.pelsPerMeterX = 3780, top.pelsPerMeterY = 3800;
        c.push_back({"bmp_24bit_top_down_with_resolution", RgbPicture(), With(EncodeBmp, top), 24, rgb, 3780, 3800});
        BmpOptions core = Bmp(8);
        // This uses the small OS/2 header. The palette and its indexes must still load.
        core.coreHeader = true;
        c.push_back({"bmp_os2_core_header", PalettePicture(256), With(EncodeBmp, core), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    }

    // PCX
    c.push_back({"pcx_1bit", BlackWhitePicture(), With(EncodePcx, PcxOptions{1, 1, 0, 0}), 1, bw, kDefaultPels, kDefaultPels, 0, true});
    // Four one-bit planes are expected to combine into a 4-bit palette image.
    c.push_back({"pcx_4_planes", PalettePicture(16), With(EncodePcx, PcxOptions{1, 4, 0, 0}), 4, pal, kDefaultPels, kDefaultPels, 0, true});
    // Dots per inch become pixels per metre: 300 / 0.0254 rounds to 11811, and 150 / 0.0254 rounds
    // to 5906.
    c.push_back({"pcx_8bit_with_dpi", PalettePicture(256), With(EncodePcx, PcxOptions{8, 1, 300, 150}), 8, pal, 11811, 5906, 0, true});
    c.push_back({"pcx_24bit", RgbPicture(), With(EncodePcx, PcxOptions{8, 3, 0, 0}), 24, rgb});

    // TGA
    c.push_back({"tga_1_mapped", PalettePicture(256), With(EncodeTga, Tga(1, 8)), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    // TGA type 1 is colour-mapped, 2 true colour and 3 grey. Types 9, 10 and 11 are their
    // run-length forms.
    c.push_back({"tga_9_mapped_rle", PalettePicture(256), With(EncodeTga, Tga(9, 8)), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"tga_2_24bit", RgbPicture(), With(EncodeTga, Tga(2, 24)), 24, rgb});
    c.push_back({"tga_2_32bit", RgbPicture(), With(EncodeTga, Tga(2, 32)), 24, rgb});
    // 16-bit TGA pixels are 5-5-5, hence the same loss as the 16-bit BMP.
    c.push_back({"tga_2_16bit", RgbPicture(), With(EncodeTga, Tga(2, 16)), 24, rgb, kDefaultPels, kDefaultPels, 0, false, Through555});
    c.push_back({"tga_10_rle_24bit", RgbPicture(), With(EncodeTga, Tga(10, 24)), 24, rgb});
    c.push_back({"tga_3_grey", GreyPicture(), With(EncodeTga, Tga(3, 8)), 8, grey});
    c.push_back({"tga_11_rle_grey", GreyPicture(), With(EncodeTga, Tga(11, 8)), 8, grey});
    {
        TgaOptions top = Tga(2, 24);
        top.topDown = true;
        c.push_back({"tga_top_left_origin", RgbPicture(), With(EncodeTga, top), 24, rgb});
        TgaOptions mirrored = Tga(10, 24);
        // With the origin at the top right, the loader must flip both axes to match the reference.
        mirrored.topDown = true, mirrored.rightToLeft = true;
        c.push_back({"tga_rle_top_right_origin", RgbPicture(), With(EncodeTga, mirrored), 24, rgb});
    }

    // GIF
    c.push_back({"gif_2_colours", BlackWhitePicture(), With(EncodeGif, GifOptions{}), 1, bw, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"gif_16_colours", PalettePicture(16), With(EncodeGif, GifOptions{}), 4, pal, kDefaultPels, kDefaultPels, 0, true});
    // The odd 13 x 19 size leaves the interlace passes uneven.
    c.push_back({"gif_256_colours_interlaced", PalettePicture(256, 13, 19), With(EncodeGif, GifOptions{true}), 8, pal,
                 kDefaultPels, kDefaultPels, 0, true});

    // PNG
    c.push_back({"png_grey8", GreyPicture(), With(EncodePng, Png(PNG_COLOR_TYPE_GRAY, 8)), 8, grey});
    // 16-bit grey is expected to come back as 8-bit grey over the full range.
    c.push_back({"png_grey16_full_range", GreyPicture(16), With(EncodePng, Png(PNG_COLOR_TYPE_GRAY, 16)), 8, grey});
    c.push_back({"png_grey4", GreyPicture(16), With(EncodePng, Png(PNG_COLOR_TYPE_GRAY, 4)), 8, grey});
    // 1-bit grey loads as black-white.
    c.push_back({"png_grey1", GreyPicture(2), With(EncodePng, Png(PNG_COLOR_TYPE_GRAY, 1)), 1, bw});
    c.push_back({"png_palette1", PalettePicture(2), With(EncodePng, Png(PNG_COLOR_TYPE_PALETTE, 1)), 1, bw, kDefaultPels, kDefaultPels, 0, true});
    // There is no 2-bit depth to load into, so four colours come back in an 8-bit palette with
    // indexes kept.
    c.push_back({"png_palette2", PalettePicture(4), With(EncodePng, Png(PNG_COLOR_TYPE_PALETTE, 2)), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"png_palette4", PalettePicture(16), With(EncodePng, Png(PNG_COLOR_TYPE_PALETTE, 4)), 4, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"png_palette8", PalettePicture(256), With(EncodePng, Png(PNG_COLOR_TYPE_PALETTE, 8)), 8, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"png_rgb8", RgbPicture(), With(EncodePng, Png(PNG_COLOR_TYPE_RGB, 8)), 24, rgb});
    c.push_back({"png_rgb16", RgbPicture(), With(EncodePng, Png(PNG_COLOR_TYPE_RGB, 16)), 24, rgb});
    {
        PngOptions rgba = Png(PNG_COLOR_TYPE_RGB, 8);
        rgba.alpha = true;
        // The alpha channel is dropped and the colours must be unchanged.
        c.push_back({"png_rgba_alpha_dropped", RgbPicture(), With(EncodePng, rgba), 24, rgb});
        PngOptions greyAlpha = Png(PNG_COLOR_TYPE_GRAY, 8);
        greyAlpha.alpha = true;
        c.push_back({"png_grey_alpha", GreyPicture(), With(EncodePng, greyAlpha), 8, grey});
        PngOptions laced = Png(PNG_COLOR_TYPE_RGB, 8);
        laced.interlaced = true;
        laced.pelsPerMeterX = 11811, laced.pelsPerMeterY = 5906;
        // This combines interlacing with a written resolution, which is expected back unchanged.
        c.push_back({"png_interlaced_with_phys", RgbPicture(), With(EncodePng, laced), 24, rgb, 11811, 5906});
    }

    // JPEG
    c.push_back({"jpeg_grey", QuarterPicture(true), With(EncodeJpeg, JpegOptions{true, 1, 300, 300}), 8, grey, 11811, 11811, 4});
    // Unit 2 is dots per centimetre: 40 gives 4000 and 20 gives 2000.
    c.push_back({"jpeg_colour_dots_per_cm", QuarterPicture(false), With(EncodeJpeg, JpegOptions{false, 2, 40, 20}), 24, rgb, 4000, 2000, 8});
    // Unit 0 states only an aspect ratio, so the default resolution is expected.
    c.push_back({"jpeg_progressive_no_density", QuarterPicture(false), With(EncodeJpeg, JpegOptions{false, 0, 1, 1, true}), 24, rgb,
                 kDefaultPels, kDefaultPels, 8});

    // TIFF
    c.push_back({"tiff_bilevel_min_is_white", BlackWhitePicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISWHITE, 1)), 1, bw});
    c.push_back({"tiff_bilevel_packbits", BlackWhitePicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISBLACK, 1, COMPRESSION_PACKBITS)), 1, bw, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"tiff_bilevel_group3", BlackWhitePicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX3)), 1, bw});
    c.push_back({"tiff_bilevel_group4", BlackWhitePicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4)), 1, bw});
    c.push_back({"tiff_grey8", GreyPicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISBLACK, 8)), 8, grey});
    c.push_back({"tiff_grey8_min_is_white", GreyPicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISWHITE, 8)), 8, grey});
    // 4-bit grey is expected to widen to 8-bit grey.
    c.push_back({"tiff_grey4", GreyPicture(16), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISBLACK, 4)), 8, grey});
    // Samples over the whole 16-bit range: the high byte of each is kept.
    c.push_back({"tiff_grey16_full_range", GreyPicture(16), With(EncodeTiff, Tiff(PHOTOMETRIC_MINISBLACK, 16)), 8, grey});
    c.push_back({"tiff_palette4", PalettePicture(16), With(EncodeTiff, Tiff(PHOTOMETRIC_PALETTE, 4)), 4, pal, kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"tiff_palette8_deflate", PalettePicture(256), With(EncodeTiff, Tiff(PHOTOMETRIC_PALETTE, 8, COMPRESSION_ADOBE_DEFLATE)), 8, pal,
                 kDefaultPels, kDefaultPels, 0, true});
    c.push_back({"tiff_rgb8", RgbPicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_RGB, 8)), 24, rgb});
    c.push_back({"tiff_rgb16", RgbPicture(), With(EncodeTiff, Tiff(PHOTOMETRIC_RGB, 16)), 24, rgb});
    // JPEG inside TIFF is lossy, so the same tolerance as colour JPEG applies.
    c.push_back({"tiff_rgb_jpeg", QuarterPicture(false), With(EncodeTiff, Tiff(PHOTOMETRIC_RGB, 8, COMPRESSION_JPEG)), 24, rgb,
                 kDefaultPels, kDefaultPels, 8});
    {
        TiffOptions lzw = Tiff(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW);
        // Horizontal differencing and two-row strips make the loader undo the predictor across
        // many strips. 300 and 200 dpi give 11811 and 7874.
        lzw.predictor = 2, lzw.rowsPerStrip = 2;
        lzw.resolutionX = 300, lzw.resolutionY = 200, lzw.resolutionUnit = RESUNIT_INCH;
        c.push_back({"tiff_grey8_lzw_predictor_strips_dpi", GreyPicture(), With(EncodeTiff, lzw), 8, grey, 11811, 7874});
        TiffOptions rgbLzw = Tiff(PHOTOMETRIC_RGB, 8, COMPRESSION_LZW);
        rgbLzw.predictor = 2;
        // 40 per centimetre gives 4000 per metre.
        rgbLzw.resolutionX = 40, rgbLzw.resolutionY = 40, rgbLzw.resolutionUnit = RESUNIT_CENTIMETER;
        c.push_back({"tiff_rgb_lzw_predictor_per_cm", RgbPicture(), With(EncodeTiff, rgbLzw), 24, rgb, 4000, 4000});
        TiffOptions noUnit = Tiff(PHOTOMETRIC_MINISBLACK, 8);
        // A resolution with no unit is expected to give the default, not 72 converted.
        noUnit.resolutionX = 72, noUnit.resolutionY = 72, noUnit.resolutionUnit = RESUNIT_NONE;
        c.push_back({"tiff_resolution_without_unit", GreyPicture(), With(EncodeTiff, noUnit), 8, grey});
        TiffOptions tiled = Tiff(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW);
        tiled.tiled = true;
        // TIFF tile sizes are multiples of 16, so 40 x 21 leaves partial tiles on the right and
        // bottom.
        c.push_back({"tiff_tiled_grey", GreyPicture(256, 40, 21), With(EncodeTiff, tiled), 8, grey});
        TiffOptions tiledPalette = Tiff(PHOTOMETRIC_PALETTE, 8, COMPRESSION_PACKBITS);
        tiledPalette.tiled = true;
        c.push_back({"tiff_tiled_palette", PalettePicture(256, 40, 21), With(EncodeTiff, tiledPalette), 8, pal, kDefaultPels, kDefaultPels, 0, true});
        TiffOptions planes = Tiff(PHOTOMETRIC_RGB, 8);
        planes.separatePlanes = true;
        // Red, green and blue are stored as separate planes that must be interleaved on load.
        c.push_back({"tiff_rgb_separate_planes", RgbPicture(), With(EncodeTiff, planes), 24, rgb});
        TiffOptions bottom = Tiff(PHOTOMETRIC_MINISBLACK, 8);
        // Bottom-left orientation is tried for grey here and for RGB below.
        bottom.orientation = ORIENTATION_BOTLEFT;
        c.push_back({"tiff_bottom_left_orientation", GreyPicture(), With(EncodeTiff, bottom), 8, grey});
        TiffOptions bottomConverted = Tiff(PHOTOMETRIC_RGB, 8);
        bottomConverted.orientation = ORIENTATION_BOTLEFT;
        c.push_back({"tiff_bottom_left_rgb", RgbPicture(), With(EncodeTiff, bottomConverted), 24, rgb});
    }
    return c;
}

class LoadFormats : public ::testing::TestWithParam<LoadCase> {};

// Every case encodes its reference afresh, then loads it from memory. It checks size, depth,
// colour type, resolution and each pixel.
TEST_P(LoadFormats, LoadsDepthPaletteResolutionAndPixels)
{
    const LoadCase& c = GetParam();
    const Picture& ref = c.reference;
    CImage image;
    ASSERT_TRUE(image.LoadFromMemory(c.encode(ref)));
    EXPECT_EQ(image.GetWidth(), ref.width);
    EXPECT_EQ(image.GetHeight(), ref.height);
    EXPECT_EQ(image.GetBitCount(), c.bits);
    EXPECT_EQ(image.GetColorType(), c.colorType);
    EXPECT_EQ(image.GetXPelsPerMeter(), c.pelsX);
    EXPECT_EQ(image.GetYPelsPerMeter(), c.pelsY);
    int wrong = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            // Lossy files blur the edges of the flat quarters.
            if (c.tolerance > 0 && (x % 16 < 2 || x % 16 > 13 || y % 16 < 2 || y % 16 > 13))
                continue;
            // The stored function, when given, turns the reference colour into what the file can
            // hold.
            const uint32_t want = c.stored ? c.stored(ref.ColourAt(x, y)) : ref.ColourAt(x, y);
            // Every mismatch is counted, but only the first three are reported.
            if (!Near(LoadedColour(image, x, y), want, c.tolerance) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << LoadedColour(image, x, y)
                              << " instead of " << want;
            if (c.sameIndexes) {
                // The raw value is read with the row flipped from bottom-up to top-down.
                EXPECT_EQ(image.GetPixel(x, ref.height - 1 - y), ref.IndexAt(x, y));
            }
        }
}

// The case list is built once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Formats, LoadFormats, ::testing::ValuesIn(Cases()),
                         [](const auto& format) { return format.param.name; });

TEST(LoadByContent, FileNameDoesNotMatter)
{
    // The name says JPEG but the bytes are PNG. The format must be chosen by content.
    const std::string path = TempPath("really-a-png.jpg");
    WriteFile(path, EncodePng(RgbPicture(), Png(PNG_COLOR_TYPE_RGB, 8)));
    CImage image;
    ASSERT_TRUE(image.Load(path));
    EXPECT_EQ(image.GetFileFormat(), CImage::fmtPng);
    // The bottom-counted row height - 1 is the top row, so this is the reference's top-left pixel.
    EXPECT_EQ(image.GetPixel(0, image.GetHeight() - 1), RgbPicture().RgbAt(0, 0));
}

TEST(LoadByContent, MissingFileFails)
{
    CImage image;
    // A failed load must leave the image empty.
    EXPECT_FALSE(image.Load(TempPath("no-such-file.bmp")));
    EXPECT_TRUE(image.IsEmpty());
}

} // namespace
