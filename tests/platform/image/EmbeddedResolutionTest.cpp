// The resolution blocks of JPEG files read field by field: every field is
// checked against the block, so a damaged or hostile block gives no
// resolution and never a read outside it.

#include "platform/image/formats/EmbeddedResolution.h"
#include "Fixtures.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace fixtures;
using kalvor::image::ExifResolution;
using kalvor::image::PhotoshopResolution;
using kalvor::image::Resolution;

namespace {

using Reader = std::optional<Resolution> (*)(kalvor::image::Bytes);

// Returns a copy of the block with `bytes` written in order from offset `at`; vector::at throws
// std::out_of_range if the patch would run past the end, so a misplaced patch fails loudly instead
// of overrunning the block.
Bytes Patched(Bytes b, size_t at, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t v : bytes)
        b.at(at++) = v;
    return b;
}

// Pixels per metre for one pixel per inch: 1 / 0.0254 ≈ 39.37, so 300 dpi expects about 11811
// pixels per metre.
constexpr double kPerInch = 1 / 0.0254;

// Each case pairs a well-formed block with the pixels per metre its reader must give. Per
// centimetre the value is scaled by 100: in the big-endian case 81/2 = 40.5 becomes 4050 and 20/1
// becomes 2000. The fractions-and-SLONG case rewrites only the type of the unit entry (byte 42) to
// 9; its value bytes, read as four bytes, still give 2.
TEST(EmbeddedResolution, BlocksAsScannersWriteThem)
{
    struct Case {
        const char* what;
        Reader read;
        Bytes block;
        double x, y; // pixels per metre
    } cases[] = {
        {"exif, little-endian, inches", ExifResolution, ExifBlock(300, 1, 150, 1, 2), 300 * kPerInch, 150 * kPerInch},
        {"exif, big-endian, centimetres", ExifResolution, ExifBlock(81, 2, 20, 1, 3, true), 4050, 2000},
        {"exif without a unit: inches", ExifResolution, ExifBlock(72, 1, 72, 1, 0), 72 * kPerInch, 72 * kPerInch},
        {"exif, whole numbers of type LONG", ExifResolution, ExifWholeNumberBlock(4, 300, 150, 2), 300 * kPerInch,
         150 * kPerInch},
        {"exif, big-endian, whole numbers of type SHORT per centimetre", ExifResolution,
         ExifWholeNumberBlock(3, 118, 59, 3, true), 11800, 5900},
        {"exif, whole numbers of type SLONG", ExifResolution, ExifWholeNumberBlock(9, 200, 600, 0), 200 * kPerInch,
         600 * kPerInch},
        {"exif, all three of type SLONG", ExifResolution, ExifWholeNumberBlock(9, 72, 72, 2, false, 9), 72 * kPerInch,
         72 * kPerInch},
        {"exif, big-endian, the unit of type LONG per centimetre", ExifResolution,
         ExifWholeNumberBlock(3, 118, 59, 3, true, 4), 11800, 5900},
        {"exif, fractions and the unit of type SLONG", ExifResolution,
         Patched(ExifBlock(300, 1, 150, 1, 2), 42, {9, 0}), 300 * kPerInch, 150 * kPerInch},
        {"photoshop, pixels per inch", PhotoshopResolution, PhotoshopBlock(200, 100.5), 200 * kPerInch,
         100.5 * kPerInch},
    };
    for (const auto& c : cases) {
        const auto r = c.read(c.block);
        // A missing result ends the test here, so the EXPECTs below never dereference an empty
        // optional.
        ASSERT_TRUE(r) << c.what;
        EXPECT_NEAR(r->xPelsPerMeter, c.x, 1e-6) << c.what;
        EXPECT_NEAR(r->yPelsPerMeter, c.y, 1e-6) << c.what;
    }
}

TEST(EmbeddedResolution, DamagedBlocksGiveNone)
{
    const Bytes exif = ExifBlock(300, 1, 300, 1, 2);  // directory at 14, rationals at 56
    const Bytes photoshop = PhotoshopBlock(300, 300); // the resolution resource at 30, its data at 42
    // In the little-endian block the first entry's type sits at 18 and its value (the offset to
    // the X rational) at 24, the second entry's tag at 28, the unit entry's type at 42 and its
    // value at 48, the X numerator at 56 and its denominator at 60; the patches below aim at
    // these.
    struct Case {
        const char* what;
        Reader read;
        Bytes block;
    } cases[] = {
        {"no Exif signature", ExifResolution, Patched(exif, 0, {'E', 'x', 'i', 'g'})},
        {"neither byte order", ExifResolution, Patched(exif, 6, {'I', 'M'})},
        {"not 42", ExifResolution, Patched(exif, 8, {43, 0})},
        {"directory beyond the block", ExifResolution, Patched(exif, 10, {0xF0, 0xFF, 0xFF, 0xFF})},
        {"entries beyond the block", ExifResolution, Patched(exif, 14, {0xFF, 0xFF})},
        {"rational beyond the block", ExifResolution, Patched(exif, 24, {0xFC, 0xFF, 0xFF, 0xFF})},
        {"rational partly beyond the block", ExifResolution,
         Patched(exif, 24, {uint8_t(exif.size() - 6 - 4), 0, 0, 0})},
        {"zero denominator", ExifResolution, Patched(exif, 60, {0, 0, 0, 0})},
        {"zero resolution", ExifResolution, Patched(exif, 56, {0, 0, 0, 0})},
        {"resolution of a type that is no number", ExifResolution, Patched(exif, 18, {2, 0})},
        {"negative whole number", ExifResolution, ExifWholeNumberBlock(9, uint32_t(-300), 300, 2)},
        {"zero whole number", ExifResolution, ExifWholeNumberBlock(4, 300, 0, 2)},
        {"whole numbers counted beyond their entry, at an offset beyond the block", ExifResolution,
         Patched(ExifWholeNumberBlock(3, 300, 300, 2), 20, {3, 0, 0, 0})},
        {"no absolute unit", ExifResolution, Patched(exif, 48, {1, 0})},
        {"unit of a type that is no whole number", ExifResolution, Patched(exif, 42, {2, 0})},
        {"unit as a fraction", ExifResolution, Patched(exif, 42, {5, 0})},
        {"no absolute unit, of type SLONG", ExifResolution, ExifWholeNumberBlock(9, 72, 72, 1, false, 9)},
        {"negative unit of type SLONG", ExifResolution, ExifWholeNumberBlock(9, 72, 72, -2, false, 9)},
        {"an axis missing", ExifResolution, Patched(exif, 28, {0x1C, 0x01})},
        {"no Photoshop signature", PhotoshopResolution, Patched(photoshop, 0, {'p'})},
        {"resource size beyond the block", PhotoshopResolution, Patched(photoshop, 40, {0x7F, 0xFF, 0xFF, 0xFF})},
        {"caption size beyond the block", PhotoshopResolution, Patched(photoshop, 20, {0xFF, 0xFF, 0xFF, 0xF0})},
        {"resolution resource too short", PhotoshopResolution, Patched(photoshop, 41, {8})},
        {"name beyond the block", PhotoshopResolution, Patched(photoshop, 36, {0xFF})},
        {"zero resolution", PhotoshopResolution, Patched(photoshop, 42, {0, 0, 0, 0})},
        {"no resource signature", PhotoshopResolution, Patched(photoshop, 14, {'8', 'B', 'I', 'N'})},
    };
    // Offsets stored in the EXIF block count from the byte-order mark at 6, so in the
    // partly-beyond case the stored offset 72 − 6 − 4 = 62 puts the eight-byte rational at 68..75
    // of a 72-byte block. In the missing-axis case the second tag 0x011B becomes 0x011C, leaving
    // only the first axis.
    for (const auto& c : cases)
        EXPECT_FALSE(c.read(c.block)) << c.what;
}

// Every block cut short, and every byte of it set to 0xFF in turn, gives
// the resolution or none, and reads nothing outside the block (the
// sanitizers watch).
TEST(EmbeddedResolution, CutsAndFlipsStayInsideTheBlock)
{
    // Four well-formed blocks, big-endian EXIF in both layouts and one Photoshop block, each read
    // whole first as the reference.
    for (auto [read, block] : {std::pair<Reader, Bytes>{ExifResolution, ExifBlock(300, 1, 150, 1, 2, true)},
                               std::pair<Reader, Bytes>{ExifResolution, ExifWholeNumberBlock(3, 300, 150, 2, true)},
                               std::pair<Reader, Bytes>{ExifResolution, ExifWholeNumberBlock(9, 72, 72, 2, true, 9)},
                               std::pair<Reader, Bytes>{PhotoshopResolution, PhotoshopBlock(300, 150)}}) {
        const auto whole = read(block);
        ASSERT_TRUE(whole);
        // For each length n, the first n bytes must give nothing or the same X resolution as the
        // whole block, and the whole block with byte n set to 0xFF must give nothing or a finite
        // positive value.
        for (size_t n = 0; n < block.size(); ++n) {
            const auto cut = read(Bytes(block.begin(), block.begin() + ptrdiff_t(n)));
            EXPECT_TRUE(!cut || (cut->xPelsPerMeter == whole->xPelsPerMeter)) << n;
            Bytes flipped = block;
            flipped[n] = 0xFF;
            const auto r = read(flipped);
            EXPECT_TRUE(!r || (std::isfinite(r->xPelsPerMeter) && r->xPelsPerMeter > 0)) << n;
        }
    }
}

// Both embedded blocks carry an out-of-range value, an X-rational offset of 0xFFFFFFFC and a
// resolution resource size of 0x7FFF; loading must still succeed and report 2954 pixels per metre
// on both axes, not the roughly 11811 that the blocks' 300 dpi would give.
TEST(EmbeddedResolution, AJpegWithAHostileBlockLoadsWithoutResolution)
{
    JpegOptions o;
    o.exif = Patched(ExifBlock(300, 1, 300, 1, 2), 24, {0xFC, 0xFF, 0xFF, 0xFF});
    o.photoshop = Patched(PhotoshopBlock(300, 300), 40, {0x7F, 0xFF, 0xFF, 0xFF});
    CImage image;
    ASSERT_TRUE(image.LoadFromMemory(EncodeJpeg(QuarterPicture(false), o)));
    EXPECT_EQ(image.GetXPelsPerMeter(), 2954);
    EXPECT_EQ(image.GetYPelsPerMeter(), 2954);
}

} // namespace
