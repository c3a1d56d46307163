/*
 * Copies a widget's area from the screen into an image, and packs an image into a
 * device-independent bitmap in memory: an info header, a colour table of four bytes per entry,
 * then bottom-up rows. Only 1, 4, 8 and 24 bits are written; PackedDepth rounds any depth up to
 * one of them. PaletteForDepth builds the colour table for the three palette depths.
 * CaptureWindowClient, and BitmapToDib when no palette is given, take the screen's palette from
 * CreateSystemPalette.
 */
#include "measuring/WindowCapture.h"

#include "platform/image/Dib.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

using kalvor::image::DibStride;
using kalvor::image::kInfoHeaderSize;
using kalvor::image::PackedSize;
using kalvor::image::WriteInfoHeader;

namespace {

// Colour bits of a packed bitmap for a bitmap or screen of `depth` bits.
int PackedDepth(int depth)
{
    // Example: 2 gives 4; 16 and 32 give 24.
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 8)
        return 8;
    return 24;
}

uint32_t ColorRef(int r, int g, int b)
{
    // Red goes in the lowest byte and blue in the third; ToQRgb reads the bytes back in that
    // order.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

QRgb ToQRgb(uint32_t colorRef)
{
    return qRgb(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

} // namespace

std::optional<CLogicalPalette> PaletteForDepth(int depth)
{
    // Only depths 1 to 8 have a palette: 1 gives 2 entries, 2 to 4 give 16, 5 to 8 give 256.
    if (depth <= 0 || depth > 8)
        return std::nullopt;
    const int bits = PackedDepth(depth);
    CLogicalPalette palette;
    if (bits == 1) {
        palette = {ColorRef(0, 0, 0), ColorRef(255, 255, 255)};
    } else {
        // The sixteen standard colours.
        static constexpr std::array<std::array<int, 3>, 16> kStandard{{
            {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
            {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
        }};
        if (bits == 4) {
            for (const auto& c : kStandard)
                palette.push_back(ColorRef(c[0], c[1], c[2]));
        } else {
            // A 6 x 6 x 6 colour cube, then 40 greys between its own.
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        palette.push_back(ColorRef(r * 51, g * 51, b * 51));
            // The cube gives 216 entries, so i runs from 1 to 40 and the greys go from 6 up to
            // 248.
            for (int i = 1; palette.size() < 256; ++i) {
                const int grey = std::min(255, i * 255 / 41);
                palette.push_back(ColorRef(grey, grey, grey));
            }
        }
    }
    return palette;
}

std::optional<CLogicalPalette> CreateSystemPalette()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return PaletteForDepth(screen->depth());
}

std::optional<QImage> CaptureWindowClient(const QWidget* window)
{
    if (!window)
        return std::nullopt;
    QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (client.isEmpty())
        return std::nullopt;
    QScreen* screen = window->screen();
    if (!screen)
        return std::nullopt;
    // Clipped to the screen.
    const QRect onScreen = client.intersected(screen->geometry());
    if (onScreen.isEmpty())
        return std::nullopt;
    // The grab is relative to the screen, so the clipped rectangle is shifted by the screen's
    // origin. A widget 400 wide at global x 1900 on a 1920-wide screen gives a 20-pixel grab.
    const QPoint origin = onScreen.topLeft() - screen->geometry().topLeft();
    QImage copy = screen->grabWindow(0, origin.x(), origin.y(), onScreen.width(), onScreen.height()).toImage();
    if (copy.isNull())
        return std::nullopt;
    // A palette screen gives its bitmaps the system palette.
    if (screen->depth() <= 8) {
        const std::optional<CLogicalPalette> palette = CreateSystemPalette();
        if (!palette)
            return std::nullopt;
        QList<QRgb> table;
        for (uint32_t c : *palette)
            table.push_back(ToQRgb(c));
        // A 1-bit screen gives a mono image with the two-entry palette; any other palette screen
        // gives an 8-bit indexed image.
        copy = copy.convertToFormat(screen->depth() <= 1 ? QImage::Format_Mono : QImage::Format_Indexed8, table);
    } else {
        copy = copy.convertToFormat(QImage::Format_RGB32);
    }
    return copy;
}

std::optional<std::vector<uint8_t>> BitmapToDib(const QImage& bitmap, const std::optional<CLogicalPalette>& palette)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return std::nullopt;
    // RGB32 has depth 32, which packs at 24 bits with no colour table; 1-, 4- and 8-bit images get
    // 2, 16 and 256 entries.
    const int bits = PackedDepth(bitmap.depth());
    const int entries = bits == 24 ? 0 : 1 << bits;
    const int64_t width = bitmap.width(), height = bitmap.height();
    const size_t stride = DibStride(bitmap.width(), bits);

    // The colour table: the palette given, else the screen's, else the
    // bitmap's own.
    std::vector<QRgb> table;
    if (entries > 0) {
        // A screen deeper than 8 bits has no palette, and the image's own table is used then.
        std::optional<CLogicalPalette> colours = palette ? palette : CreateSystemPalette();
        if (colours) {
            for (uint32_t c : *colours)
                table.push_back(ToQRgb(c));
        } else {
            const QList<QRgb> own = bitmap.colorTable();
            table.assign(own.begin(), own.end());
        }
        // Padded with black, or cut, to exactly the entry count.
        table.resize(size_t(entries), qRgb(0, 0, 0));
    }

    std::vector<uint8_t> dib;
    try {
        // The zero fill supplies the fourth byte of each colour entry and the padding at row ends.
        // The 4- and 1-bit rows are built by OR and also rely on it.
        dib.assign(PackedSize(bitmap.width(), bitmap.height(), bits, entries), 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // The colour table is whole: no count of the colours used.
    WriteInfoHeader(dib.data(), bitmap.width(), bitmap.height(), bits, 0);
    uint8_t* colourTable = dib.data() + kInfoHeaderSize;
    for (int i = 0; i < entries; ++i) {
        colourTable[4 * i] = uint8_t(qBlue(table[size_t(i)]));
        colourTable[4 * i + 1] = uint8_t(qGreen(table[size_t(i)]));
        colourTable[4 * i + 2] = uint8_t(qRed(table[size_t(i)]));
    }
    uint8_t* pixels = colourTable + 4 * entries;

    if (bits == 24) {
        const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
        for (int64_t y = 0; y < height; ++y) {
            // Rows are stored bottom-up: row 0 of the bitmap is the image's last scanline.
            const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(int(height - 1 - y)));
            uint8_t* row = pixels + size_t(y) * stride;
            for (int64_t x = 0; x < width; ++x) {
                row[3 * x] = uint8_t(qBlue(src[x]));
                row[3 * x + 1] = uint8_t(qGreen(src[x]));
                row[3 * x + 2] = uint8_t(qRed(src[x]));
            }
        }
        return dib;
    }

    // Indexes into the colour table, the nearest colour for each pixel.
    const QList<QRgb> qtTable(table.begin(), table.end());
    // Goes through RGB32 first so that any format can be indexed; ThresholdDither gives each pixel
    // a colour of the table without dithering.
    const QImage indexed = bitmap.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, qtTable, Qt::ThresholdDither);
    if (indexed.isNull())
        return std::nullopt;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* src = indexed.constScanLine(int(height - 1 - y));
        uint8_t* row = pixels + size_t(y) * stride;
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t index = uint8_t(std::min<int>(src[x], entries - 1));
            // 4-bit rows hold two pixels a byte, the even one in the high nibble. 1-bit rows hold
            // eight pixels a byte, the leftmost in the top bit: x = 10 sets 0x20 in byte 1, and
            // index 0 leaves its bit clear.
            if (bits == 8)
                row[x] = index;
            else if (bits == 4)
                row[x / 2] |= uint8_t(x % 2 == 0 ? index << 4 : index);
            else if (index != 0)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return dib;
}
