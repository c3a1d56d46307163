// Large TIFF pictures, whose strips or tiles are shared out over several
// threads: every pixel comes out as a single thread gives it, whatever the
// path its rows take, and one damaged strip fails the whole picture.

#include "Fixtures.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>

using namespace fixtures;

namespace {

// Pictures of a little over a megabyte of scan lines, enough to be decoded
// on several threads.
constexpr int kWide = 1100, kHigh = 1000;

struct BandCase {
    std::string name;
    Picture reference;
    TiffOptions options;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

TiffOptions Options(int photometric, int bits, int compression, int rowsPerStrip, int predictor = 1)
{
    TiffOptions o;
    o.photometric = photometric, o.bitsPerSample = bits, o.compression = compression;
    o.rowsPerStrip = rowsPerStrip, o.predictor = predictor;
    return o;
}

std::vector<BandCase> Cases()
{
    std::vector<BandCase> c;
    c.push_back({"grey8_lzw_predictor", GreyPicture(256, kWide, kHigh),
                 Options(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW, 3, PREDICTOR_HORIZONTAL)});
    c.push_back({"grey8_min_is_white_deflate", GreyPicture(256, kWide, kHigh),
                 Options(PHOTOMETRIC_MINISWHITE, 8, COMPRESSION_ADOBE_DEFLATE, 16)});
    c.push_back({"grey4_uncompressed", GreyPicture(16, 2 * kWide, kHigh), Options(PHOTOMETRIC_MINISBLACK, 4, COMPRESSION_NONE, 9)});
    c.push_back({"rgb8_lzw_predictor", RgbPicture(620, 600),
                 Options(PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, 5, PREDICTOR_HORIZONTAL)});
    c.push_back({"palette8_packbits", PalettePicture(256, kWide, kHigh), Options(PHOTOMETRIC_PALETTE, 8, COMPRESSION_PACKBITS, 8)});
    TiffOptions tiled = Options(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW, 0);
    tiled.tiled = true;
    c.push_back({"grey8_tiled_lzw", GreyPicture(256, kWide, kHigh), tiled});
    TiffOptions bottom = Options(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW, 7);
    bottom.orientation = ORIENTATION_BOTLEFT;
    c.push_back({"grey8_bottom_left", GreyPicture(256, kWide, kHigh), bottom});
    return c;
}

uint32_t LoadedColour(const CImage& image, int x, int yFromTop)
{
    const uint32_t v = image.GetPixel(x, image.GetHeight() - 1 - yFromTop);
    return image.GetBitCount() == 24 ? v : image.GetPaletteColor(int(v));
}

class TiffBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(TiffBands, EveryPixelAsStored)
{
    const BandCase& c = GetParam();
    const Picture& ref = c.reference;
    CImage image;
    ASSERT_TRUE(image.LoadFromMemory(EncodeTiff(ref, c.options)));
    ASSERT_EQ(image.GetWidth(), ref.width);
    ASSERT_EQ(image.GetHeight(), ref.height);
    int wrong = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            if (LoadedColour(image, x, y) != ref.ColourAt(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << LoadedColour(image, x, y)
                              << " instead of " << ref.ColourAt(x, y);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Large, TiffBands, ::testing::ValuesIn(Cases()),
                         [](const auto& c) { return c.param.name; });

uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t U32(const Bytes& b, size_t at) { return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16; }

// The offset of strip `strip` moved past the end of a little-endian file.
Bytes WithStripOutside(Bytes file, uint32_t strip)
{
    const uint32_t directory = U32(file, 4);
    const uint16_t entries = U16(file, directory);
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * size_t(i);
        if (U16(file, entry) != TIFFTAG_STRIPOFFSETS || U16(file, entry + 2) != TIFF_LONG)
            continue;
        const uint32_t count = U32(file, entry + 4);
        const size_t at = (count == 1 ? entry + 8 : U32(file, entry + 8)) + 4 * size_t(strip);
        const uint32_t outside = uint32_t(file.size()) + 4096;
        std::memcpy(file.data() + at, &outside, 4);
        return file;
    }
    throw std::runtime_error("no strip offsets");
}

TEST(TiffBandsDamaged, OneUnreadableStripFailsThePicture)
{
    const Picture ref = GreyPicture(256, kWide, kHigh);
    const Bytes file = EncodeTiff(ref, Options(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW, 4, PREDICTOR_HORIZONTAL));
    ASSERT_EQ(file[0], 'I');
    const uint32_t strips = (kHigh + 3) / 4;
    for (uint32_t strip : {0u, strips / 2, strips - 1}) {
        CImage image;
        EXPECT_FALSE(image.LoadFromMemory(WithStripOutside(file, strip))) << "strip " << strip;
        EXPECT_TRUE(image.IsEmpty());
    }
}

} // namespace
