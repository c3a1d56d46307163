// The packed bitmaps of a window capture, byte for byte: the header, the
// colour table and the rows, for each depth a bitmap can have.

#include "measuring/WindowCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the parts in the order given. Each expected file below is built this way from its
// header, its optional colour table and its rows, bottom row first.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Low byte first: Word(24) gives {24, 0}. The uint8_t casts keep only the low 8 bits of each
// shift.
Bytes Word(uint16_t w)
{
    return {uint8_t(w), uint8_t(w >> 8)};
}
// Four bytes, least significant first: Dword(40) gives {40, 0, 0, 0}.
Bytes Dword(uint32_t d)
{
    return {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}
Bytes Zeros(size_t n)
{
    return Bytes(n, 0);
}

// The 40-byte header: one plane, uncompressed, rows from the bottom up;
// resolutions, colours used and important colours left 0.
Bytes Header(uint32_t width, uint32_t height, uint16_t bits, uint32_t imageSize)
{
    return Concat({Dword(40), Dword(width), Dword(height), Word(1), Word(bits), Dword(0), Dword(imageSize), Dword(0),
                   Dword(0), Dword(0), Dword(0)});
}

// A colour-table entry: blue, green, red, 0.
Bytes Entry(uint8_t red, uint8_t green, uint8_t blue)
{
    return {blue, green, red, 0};
}

// One bitmap and the palette handed to BitmapToDib, with the exact bytes it must return. The name
// only labels failures through SCOPED_TRACE.
struct PinnedCase {
    std::string name;
    QImage bitmap;
    // std::nullopt passes no palette. The two 24-bit cases expect the same bytes with or without
    // one.
    std::optional<CLogicalPalette> palette;
    Bytes expected;
};

// Each channel encodes the pixel's position: red 10x+1, green 20y+2, blue 30+x+y. Pixel (2, 1) is
// red 21, green 22, blue 33, so it appears as 33, 22, 21 at the end of the first row written.
QImage Colours()
{
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(10 * x + 1, 20 * y + 2, 30 + x + y));
    return image;
}

// Five one-byte pixels fill 5 bytes, padded to 8, the next multiple of 4. Two rows give the image
// size 16.
QImage Indexed()
{
    QImage image(5, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)});
    const uint8_t pixels[2][5] = {{0, 1, 2, 3, 1}, {3, 3, 0, 2, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, pixels[y][x]);
    return image;
}

// Nine one-bit pixels fill 2 bytes, padded to 4. The top row sets only pixel 8, the top bit of its
// second byte (0x80). The bottom row sets pixels 0 and 2, giving 0x80 | 0x20 = 0xA0, and it is
// written first.
QImage Mono()
{
    QImage image(9, 2, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Clears every pixel to index 0 first, so only the three pixels set below are 1.
    image.fill(0);
    image.setPixel(8, 0, 1);
    image.setPixel(0, 1, 1);
    image.setPixel(2, 1, 1);
    return image;
}

// The expected table shows the layout: 0x000000FF becomes Entry(255, 0, 0) and 0x0000FF00 becomes
// Entry(0, 255, 0). The low byte is red, the next byte green.
const CLogicalPalette kFourColours = {0x00000000, 0x00FFFFFF, 0x000000FF, 0x0000FF00};

} // namespace

TEST(CaptureBitmap, PackedBitmapsPinnedByteForByte)
{
    // For 24 bits, 3 pixels of 3 bytes make 9 bytes, padded to 12, and 2 rows give 24. For 8 bits,
    // 4 palette entries plus 252 black ones make 256 entries of 4 bytes.
    const std::vector<PinnedCase> cases = {
        {"24 bits: rows of 3 pixels padded to 12 bytes, no colour table", Colours(), std::nullopt,
         Concat({Header(3, 2, 24, 24),
                 // The bottom row (y = 1) first, each pixel blue, green, red.
                 {31, 22, 1, 32, 22, 11, 33, 22, 21, 0, 0, 0},
                 {30, 2, 1, 31, 2, 11, 32, 2, 21, 0, 0, 0}})},
        {"24 bits whatever the palette", Colours(), kFourColours,
         Concat({Header(3, 2, 24, 24),
                 {31, 22, 1, 32, 22, 11, 33, 22, 21, 0, 0, 0},
                 {30, 2, 1, 31, 2, 11, 32, 2, 21, 0, 0, 0}})},
        {"8 bits: the palette given, filled to 256 with black; rows of 8 bytes", Indexed(), kFourColours,
         Concat({Header(5, 2, 8, 16),
                 Entry(0, 0, 0),
                 Entry(255, 255, 255),
                 Entry(255, 0, 0),
                 Entry(0, 255, 0),
                 Zeros(4 * 252),
                 {3, 3, 0, 2, 0, 0, 0, 0},
                 {0, 1, 2, 3, 1, 0, 0, 0}})},
        {"1 bit: two entries, rows of 4 bytes, the first pixel in the top bit", Mono(), PaletteForDepth(1),
         Concat({Header(9, 2, 1, 8), Entry(0, 0, 0), Entry(255, 255, 255), {0xA0, 0, 0, 0}, {0, 0x80, 0, 0}})},
    };
    for (const PinnedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<uint8_t>> dib = BitmapToDib(c.bitmap, c.palette);
        // Ends this test on an empty result, before the dereference below.
        ASSERT_TRUE(dib);
        EXPECT_EQ(*dib, c.expected);
    }
}
