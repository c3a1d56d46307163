// Damaged, truncated, oversized and unsupported files: Load fails, the
// picture stays as it was, and no library prints anything.

#include "Fixtures.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <unistd.h>

using namespace fixtures;

namespace {

// Everything written to the standard output and error while `work` runs.
std::string ConsoleOutputOf(const std::function<void()>& work)
{
    // Flushing first keeps output buffered before the call out of the capture file.
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string path = TempPath("console.txt");
    // Opened for reading as well as writing, so the capture can be read back through the same
    // descriptor.
    const int sink = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
    // Copies of the original descriptors, restored once the work is done.
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(sink, 1);
    ::dup2(sink, 2);
    // Descriptors 1 and 2 now point at the file. Output through stdio and output written straight
    // to the descriptors are both caught.
    work();
    // Flushing again pushes output buffered during the work into the file before the descriptors
    // are restored.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    std::string text;
    char buffer[256];
    ::lseek(sink, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(sink, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(sink);
    return text;
}

// Keeps the first floor(size x fraction) bytes; 1000 bytes at 0.6 leave 600.
Bytes Truncated(Bytes b, double fraction)
{
    b.resize(size_t(double(b.size()) * fraction));
    return b;
}

// Overwrites consecutive bytes from `at`. at() throws if a patch runs past the end.
Bytes Patched(Bytes b, size_t at, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t v : bytes)
        b.at(at++) = v;
    return b;
}

// Offset of the first occurrence. Throwing when the pattern is missing keeps a case from patching
// the wrong place.
size_t Find(const Bytes& b, std::initializer_list<uint8_t> pattern)
{
    const Bytes p(pattern);
    const auto it = std::search(b.begin(), b.end(), p.begin(), p.end());
    if (it == b.end())
        throw std::runtime_error("pattern not found");
    return size_t(it - b.begin());
}

// A PNG whose header claims the given size, with a correct checksum.
Bytes PngClaiming(uint32_t width, uint32_t height)
{
    Bytes b = EncodePng(GreyPicture(), PngOptions{PNG_COLOR_TYPE_GRAY, 8});
    // After the 8-byte signature and the 4-byte chunk length, the IHDR type sits at 12. Width and
    // height follow it big-endian at 16 to 23.
    const size_t ihdr = 12; // type field of the first chunk
    b = Patched(b, ihdr + 4, {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                              uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height)});
    // The CRC covers the 4-byte chunk type and the 13 bytes of IHDR data, and it is stored right
    // after them at 29.
    const uLong crc = crc32(0, b.data() + ihdr, 17);
    return Patched(b, ihdr + 17, {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

// A minimal little-endian TIFF of one 8-bit grey strip whose header claims width x height.
Bytes TiffClaiming(uint32_t width, uint32_t height, uint32_t stripOffset = 200)
{
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    // Each entry is a TIFF tag, its field type (3 SHORT, 4 LONG) and one value. The tags give
    // width, length, bits per sample, compression, photometric, strip offset, rows per strip and
    // strip byte count of 16.
    const uint32_t entries[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},  {259, 3, 1},
                                   {262, 3, 1},     {273, 4, stripOffset},    {278, 4, height}, {279, 4, 16}};
    put16(8);
    for (const auto& e : entries) {
        put16(e[0]);
        put16(e[1]);
        // Each entry holds a count of 1 and the value in its 4-byte field, lowest byte first.
        put32(1);
        put32(e[2]);
    }
    put32(0);
    // The header (8 bytes), entry count (2), 8 entries of 12 bytes and the next-directory word (4)
    // make 110 bytes. Padding to 216 puts the default 16-byte strip at 200 exactly at the end; an
    // offset of 5000 lies beyond it.
    b.resize(216, 0x55);
    return b;
}

Bytes JpegClaiming(uint16_t width, uint16_t height)
{
    Bytes b = EncodeJpeg(QuarterPicture(true), JpegOptions{true});
    const size_t sof = Find(b, {0xFF, 0xC0});
    // In SOF0, after the marker, the two-byte length and the precision byte, height then width
    // follow big-endian at offset 5.
    return Patched(b, sof + 5, {uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)});
}

Bytes FloatTiff()
{
    const std::string path = TempPath("float.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 2);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_INKSET, INKSET_MULTIINK);
    // One row is 4 pixels of 2 float samples.
    float row[8] = {};
    for (uint32_t y = 0; y < 2; ++y)
        TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes out;
    for (int c; (c = std::fgetc(f)) != EOF;)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

struct BadCase {
    std::string name;
    std::function<Bytes()> make;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadCase> BadCases()
{
    // The lambdas capture these pictures by value, so each case outlives this function.
    const Picture pal = PalettePicture(256), rgb = RgbPicture(), grey = GreyPicture(), bw = BlackWhitePicture();
    auto bmp = [=] { return EncodeBmp(pal, BmpOptions{}); };
    auto rle = [=] { BmpOptions o; o.compression = 1; return EncodeBmp(pal, o); };
    auto pcx = [=] { return EncodePcx(rgb, PcxOptions{8, 3}); };
    auto tga = [=] { return EncodeTga(rgb, TgaOptions{}); };
    auto tgaRle = [=] { TgaOptions o; o.type = 10; return EncodeTga(rgb, o); };
    auto gif = [=] { return EncodeGif(pal, GifOptions{}); };
    auto png = [=] { return EncodePng(rgb, PngOptions{PNG_COLOR_TYPE_RGB, 8}); };
    auto jpeg = [=] { return EncodeJpeg(QuarterPicture(false), JpegOptions{}); };
    auto tiff = [=] { TiffOptions o; o.photometric = PHOTOMETRIC_RGB; o.compression = COMPRESSION_LZW; return EncodeTiff(rgb, o); };
    // BMP offsets 18, 22, 28 and 30 are the width, height, bit count and compression of the info
    // header after the 14-byte file header. Setting height 70 on a 7-row picture claims ten times
    // its rows. TGA offsets 2, 7, 12 and 14 are the image type, colour map entry size, width and
    // height. PCX offsets 3, 8 and 10 are the bits per pixel and the right and bottom edges. GIF
    // offset 6 is the screen width and height.
    return {
        {"empty_file", [] { return Bytes(); }},
        {"unknown_content", [] { return Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}; }},
        // cut short
        {"bmp_truncated", [=] { return Truncated(bmp(), 0.6); }},
        {"bmp_rle_truncated", [=] { return Truncated(rle(), 0.6); }},
        {"pcx_truncated", [=] { return Truncated(pcx(), 0.6); }},
        {"tga_truncated", [=] { return Truncated(tga(), 0.6); }},
        {"tga_rle_truncated", [=] { return Truncated(tgaRle(), 0.6); }},
        {"gif_truncated", [=] { return Truncated(gif(), 0.6); }},
        {"png_truncated", [=] { return Truncated(png(), 0.6); }},
        {"jpeg_truncated", [=] { return Truncated(jpeg(), 0.7); }},
        {"tiff_truncated", [=] { return Truncated(tiff(), 0.5); }},
        {"bmp_header_only", [=] { return Truncated(bmp(), 0.02); }},
        // headers that claim more than the file holds
        {"bmp_claims_more_rows", [=] { return Patched(bmp(), 22, {70}); }},
        {"tga_claims_more_rows", [=] { return Patched(tga(), 14, {70}); }},
        {"pcx_claims_more_rows", [=] { return Patched(pcx(), 10, {70}); }},
        // absurd sizes
        {"bmp_huge", [=] { return Patched(bmp(), 18, {0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"pcx_huge", [=] { return Patched(pcx(), 8, {0xFF, 0xFF, 0xFF, 0xFF}); }},
        {"tga_huge", [=] { return Patched(tga(), 12, {0xFF, 0xFF, 0xFF, 0xFF}); }},
        {"gif_huge", [=] { return Patched(gif(), 6, {0xFF, 0xFF, 0xFF, 0xFF}); }},
        {"png_huge", [] { return PngClaiming(40000, 40000); }},
        {"png_too_many_pixels_for_its_size", [] { return PngClaiming(10000, 10000); }},
        {"jpeg_huge", [] { return JpegClaiming(65000, 65000); }},
        {"jpeg_too_many_pixels_for_its_size", [] { return JpegClaiming(10000, 10000); }},
        {"tiff_huge", [] { return TiffClaiming(100000, 100000); }},
        {"tiff_strip_outside_file", [] { return TiffClaiming(16, 1, 5000); }},
        // damaged data
        {"jpeg_marker_inside_data", [=] { Bytes b = jpeg(); const size_t sos = Find(b, {0xFF, 0xDA}); return Patched(b, sos + 20, {0xFF, 0xD9}); }},
        {"png_bad_checksum", [=] { Bytes b = png(); const size_t idat = Find(b, {'I', 'D', 'A', 'T'}); return Patched(b, idat + 6, {0x00, 0xFF}); }},
        {"bmp_zero_width", [=] { return Patched(bmp(), 18, {0, 0, 0, 0}); }},
        // variants no reader takes
        {"bmp_jpeg_compression", [=] { return Patched(bmp(), 30, {4}); }},
        {"bmp_2_bits", [=] { return Patched(bmp(), 28, {2}); }},
        {"bmp_rle8_on_24_bits", [=] { return Patched(EncodeBmp(rgb, BmpOptions{24}), 30, {1}); }},
        {"pcx_2_bits", [=] { return Patched(EncodePcx(bw, PcxOptions{1, 1}), 3, {2}); }},
        {"tga_unknown_type", [=] { return Patched(tga(), 2, {32}); }},
        {"tga_bad_map_entry", [=] { return Patched(EncodeTga(pal, TgaOptions{1, 8}), 7, {8}); }},
        {"tiff_float_samples", [] { return FloatTiff(); }},
    };
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsQuietlyAndKeepsThePicture)
{
    CImage image;
    // A loaded 24-bit picture with transparency set gives a state that a reset on failure would
    // visibly change.
    ASSERT_TRUE(image.LoadFromMemory(EncodeBmp(RgbPicture(), BmpOptions{24})));
    image.SetTransparentColor(0x123456, true);
    const CImage before(image);
    const Bytes file = GetParam().make();
    bool loaded = true;
    const std::string console = ConsoleOutputOf([&] { loaded = image.LoadFromMemory(file); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(console, "");
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(std::ranges::equal(image.GetPackedBitmap(), before.GetPackedBitmap()));
    EXPECT_EQ(image.GetTransparentColor(), before.GetTransparentColor());
    EXPECT_EQ(image.GetFileFormat(), before.GetFileFormat());
}

// The test names come from the case names, so these use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(BadCases()),
                         [](const auto& file) { return file.param.name; });

// Every prefix and a few hundred random corruptions of one file of each
// format: whatever the reader makes of them, it neither crashes nor prints,
// and a refused file leaves the picture alone.
TEST(BadInput, CutsAndFlipsOfEveryFormat)
{
    const Picture pal = PalettePicture(16), rgb = RgbPicture();
    std::vector<Bytes> files = {
        EncodeBmp(pal, BmpOptions{4, 2}), EncodePcx(pal, PcxOptions{1, 4}), EncodeTga(rgb, TgaOptions{10, 24}),
        EncodeGif(pal, GifOptions{true}), EncodePng(rgb, PngOptions{PNG_COLOR_TYPE_RGB, 8, true}),
        EncodeJpeg(QuarterPicture(false), JpegOptions{false, 0, 1, 1, true}),
        EncodeTiff(rgb, TiffOptions{PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, 2}),
        EncodeOldJpegTiff(QuarterPicture(false)), EncodeYCbCrTiff(GreyPicture(256, 40, 20), 8),
        EncodeGreyPng16(16, 2, std::vector<uint16_t>(32, 1000), 12),
        EncodeJpeg(QuarterPicture(true), [] {
            JpegOptions o;
            o.exif = ExifBlock(300, 1, 150, 1, 2);
            o.photoshop = PhotoshopBlock(300, 150);
            return o;
        }()),
    };
    // Three raw TIFFs: 12-bit min-is-white, 16-bit CIELAB with 3 samples, and 8-bit RGB with
    // associated alpha, each in a different orientation.
    for (auto [photometric, bits, spp, orientation] : {std::array{PHOTOMETRIC_MINISWHITE, 12, 1, 6},
                                                       std::array{PHOTOMETRIC_CIELAB, 16, 3, 8},
                                                       std::array{PHOTOMETRIC_RGB, 8, 4, 5}}) {
        RawTiff t;
        t.width = 5, t.height = 3, t.photometric = photometric, t.bitsPerSample = bits, t.samplesPerPixel = spp;
        t.orientation = orientation, t.extraSample = spp == 4 ? EXTRASAMPLE_ASSOCALPHA : -1;
        // 15 pixels of 5 x 3. Values wrap at the sample size; for 12 bits, i = 200 gives 7400 %
        // 4096 = 3304.
        for (int i = 0; i < 15 * spp; ++i)
            t.samples.push_back(uint16_t(i * 37 % (1 << bits)));
        files.push_back(EncodeRawTiff(t));
    }
    // A fixed seed makes the same corruptions each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string console;
    for (const Bytes& file : files) {
        std::vector<Bytes> variants;
        // About 200 prefixes, stepping size/200 bytes but at least 1. The empty prefix is included
        // and the whole file is not.
        for (size_t n = 0; n < file.size(); n += std::max<size_t>(1, file.size() / 200))
            variants.emplace_back(file.begin(), file.begin() + ptrdiff_t(n));
        for (int k = 0; k < 200; ++k) {
            Bytes v = file;
            for (int flips = 0; flips < 3; ++flips)
                v[random() % v.size()] ^= uint8_t(1u << (random() % 8));
            variants.push_back(std::move(v));
        }
        // One capture covers all variants of a file, and the captures of all files are joined and
        // checked once at the end.
        console += ConsoleOutputOf([&] {
            for (const Bytes& v : variants) {
                CImage image;
                image.Create(3, 2, 8);
                const auto before = std::vector<uint8_t>(image.GetPackedBitmap().begin(), image.GetPackedBitmap().end());
                // Only refused files are checked; a file that loads may yield any picture.
                if (!image.LoadFromMemory(v)) {
                    EXPECT_TRUE(std::ranges::equal(image.GetPackedBitmap(), before));
                }
            }
        });
    }
    EXPECT_EQ(console, "");
}

} // namespace
