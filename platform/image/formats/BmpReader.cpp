// Windows and OS/2 bitmap files: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, RLE8, RLE4 and bit-field masks. Palette depths are kept;
// 16 and 32 bits become 24 (alpha dropped).

#include "platform/archive/LittleEndian.h"
#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/ByteReader.h"
#include "platform/image/formats/Readers.h"

#include <bit>
#include <cstring>

namespace kalvor::image {

namespace {

constexpr size_t kFileHeaderSize = 14;
enum Compression : uint32_t { rgb = 0, rle8 = 1, rle4 = 2, bitfields = 3, alphaBitfields = 6 };

struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = rgb;
    int32_t xPels = 0, yPels = 0;
    uint32_t colorsUsed = 0;
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;
    uint32_t masks[3] = {0, 0, 0};
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            width = std::bit_width(m >> shift);
        }
    }
    uint8_t Extract(uint32_t pixel) const
    {
        if (width == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (width >= 8)
            return uint8_t(v >> (width - 8));
        return uint8_t(v * 255 / ((1u << width) - 1));
    }
};

bool ReadCoreHeader(const ByteReader& r, BmpHeader& h)
{
    if (!r.Has(kFileHeaderSize, 12))
        return false;
    h.width = r.U16(18);
    h.height = r.U16(20);
    if (r.U16(22) != 1)
        return false;
    h.bits = r.U16(24);
    h.paletteOffset = kFileHeaderSize + 12;
    h.paletteEntrySize = 3;
    return true;
}

bool ReadInfoHeader(const ByteReader& r, uint32_t headerSize, BmpHeader& h)
{
    if (headerSize < 40 || headerSize > 1024 || !r.Has(kFileHeaderSize, headerSize))
        return false;
    h.width = r.I32(18);
    const int64_t height = r.I32(22);
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    if (r.U16(26) != 1)
        return false;
    h.bits = r.U16(28);
    h.compression = r.U32(30);
    h.xPels = r.I32(38);
    h.yPels = r.I32(42);
    h.colorsUsed = r.U32(46);
    h.paletteOffset = kFileHeaderSize + headerSize;
    if (h.compression == bitfields || h.compression == alphaBitfields) {
        const size_t masksEnd = kFileHeaderSize + 40 + 12;
        if (!r.Has(kFileHeaderSize + 40, 12))
            return false;
        for (int i = 0; i < 3; ++i)
            h.masks[i] = r.U32(kFileHeaderSize + 40 + 4 * size_t(i));
        if (headerSize == 40)
            h.paletteOffset = masksEnd + (h.compression == alphaBitfields ? 4 : 0);
    } else if (h.bits == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
    return true;
}

bool HeaderSupported(const BmpHeader& h)
{
    if (!SizeAcceptable(h.width, h.height))
        return false;
    switch (h.compression) {
    case rgb:
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    case rle8:
        return h.bits == 8 && !h.topDown;
    case rle4:
        return h.bits == 4 && !h.topDown;
    case bitfields:
    case alphaBitfields:
        return h.bits == 16 || h.bits == 32;
    default:
        return false;
    }
}

// The colour-table entries the header announces.
uint32_t PaletteEntries(const BmpHeader& h)
{
    const uint32_t full = h.bits <= 8 ? 1u << h.bits : 0;
    return (h.colorsUsed == 0 || h.colorsUsed > full) ? full : h.colorsUsed;
}

// Reads `count` entries; the others stay black.
bool ReadPalette(const ByteReader& r, const BmpHeader& h, uint32_t count, Dib& dib)
{
    if (h.bits > 8)
        return true;
    if (!r.Has(h.paletteOffset, size_t(count) * h.paletteEntrySize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = h.paletteOffset + size_t(i) * h.paletteEntrySize;
        dib.Palette()[i] = {r.U8(at), r.U8(at + 1), r.U8(at + 2), 0};
    }
    return true;
}

void ConvertMaskedRow(const uint8_t* src, uint8_t* dst, int width, int bits, const Channel (&ch)[3])
{
    for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        if (bits == 16) {
            pixel = le::Load<uint16_t>(src);
            src += 2;
        } else {
            pixel = le::Load<uint32_t>(src);
            src += 4;
        }
        dst[0] = ch[2].Extract(pixel);
        dst[1] = ch[1].Extract(pixel);
        dst[2] = ch[0].Extract(pixel);
        dst += 3;
    }
}

bool ReadUncompressed(const ByteReader& r, const BmpHeader& h, size_t offset, Dib& dib)
{
    const int width = int(h.width), height = int(h.height);
    const size_t srcStride = DibStride(width, h.bits);
    const size_t lastRow = (size_t(width) * size_t(h.bits) + 7) / 8;
    // The last row may come without its padding.
    if (!r.Has(offset, srcStride * size_t(height - 1) + lastRow))
        return false;
    const Channel ch[3] = {Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2])};
    for (int i = 0; i < height; ++i) {
        const uint8_t* src = r.At(offset + size_t(i) * srcStride);
        uint8_t* dst = h.topDown ? dib.RowFromTop(i) : dib.Row(i);
        if (h.bits == 16 || h.bits == 32)
            ConvertMaskedRow(src, dst, width, h.bits, ch);
        else
            std::memcpy(dst, src, dib.RowBytes());
    }
    return true;
}

// Run-length encoded rows: runs, end of line, end of bitmap, deltas and
// literal runs. Pixels that fall outside the picture are dropped; a stream
// that ends before the end-of-bitmap code and before the last row fails.
bool ReadRunLength(const ByteReader& r, const BmpHeader& h, size_t offset, Dib& dib)
{
    const bool four = h.compression == rle4;
    const int width = int(h.width), height = int(h.height);
    dib.Fill(0);
    size_t p = offset;
    int64_t x = 0, y = 0;
    auto put = [&](uint32_t v) {
        if (x < width && y < height)
            dib.Set(int(x), int(y), v);
        ++x;
    };
    while (y < height) {
        if (!r.Has(p, 2))
            return false;
        const uint8_t n = r.U8(p), c = r.U8(p + 1);
        p += 2;
        if (n > 0) {
            for (int k = 0; k < n; ++k)
                put(four ? ((k & 1) ? c & 0x0F : c >> 4) : c);
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (!r.Has(p, 2))
                return false;
            x += r.U8(p);
            y += r.U8(p + 1);
            p += 2;
        } else {
            const size_t bytes = four ? (size_t(c) + 1) / 2 : c;
            if (!r.Has(p, bytes))
                return false;
            for (int k = 0; k < c; ++k) {
                const uint8_t b = r.U8(p + (four ? size_t(k) / 2 : size_t(k)));
                put(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
            }
            p += bytes + (bytes & 1);
        }
    }
    return true;
}

// The bytes the rows of an uncompressed picture take (the last row may come
// without its padding).
size_t UncompressedBytes(const BmpHeader& h)
{
    return DibStride(int(h.width), h.bits) * size_t(h.height - 1) + (size_t(h.width) * size_t(h.bits) + 7) / 8;
}

// Where the pixels start, and how many colour-table entries come before
// them. A stated offset inside the file's own header or colour table cannot
// be where the pixels are: they are read right after the table, where the
// header's sizes place them. Only when the file is too short for that, and
// its rows do fit from a stated offset inside the table, is the table taken
// to end there, as a writer that stored fewer entries than it announced
// leaves it.
struct PixelStart {
    size_t offset;
    uint32_t entries;
};

PixelStart FindPixels(const ByteReader& r, const BmpHeader& h, bool compressed)
{
    const uint32_t entries = PaletteEntries(h);
    const size_t tableEnd = h.paletteOffset + size_t(entries) * h.paletteEntrySize;
    const size_t stated = r.U32(10);
    if (stated >= tableEnd)
        return {stated, entries};
    if (!compressed && !r.Has(tableEnd, UncompressedBytes(h)) && stated >= h.paletteOffset &&
        r.Has(stated, UncompressedBytes(h)))
        return {stated, uint32_t((stated - h.paletteOffset) / h.paletteEntrySize)};
    return {tableEnd, entries};
}

} // namespace

std::optional<Dib> ReadBmp(Bytes file)
{
    const ByteReader r(file);
    if (!r.Has(0, kFileHeaderSize + 4) || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    BmpHeader h;
    const uint32_t headerSize = r.U32(14);
    if (!(headerSize == 12 ? ReadCoreHeader(r, h) : ReadInfoHeader(r, headerSize, h)) || !HeaderSupported(h))
        return std::nullopt;
    const bool compressed = h.compression == rle8 || h.compression == rle4;
    const PixelStart start = FindPixels(r, h, compressed);
    // Uncompressed rows must all be in the file: a header that promises
    // more is refused before the picture is allocated.
    if (!compressed && !r.Has(start.offset, UncompressedBytes(h)))
        return std::nullopt;
    const int outBits = h.bits <= 8 ? h.bits : 24;
    auto dib = Dib::Create(int(h.width), int(h.height), outBits, outBits <= 8 ? 1 << outBits : 0);
    if (!dib || !ReadPalette(r, h, start.entries, *dib))
        return std::nullopt;
    if (!(compressed ? ReadRunLength(r, h, start.offset, *dib) : ReadUncompressed(r, h, start.offset, *dib)))
        return std::nullopt;
    SetResolution(*dib, h.xPels, h.yPels);
    dib->ClearPadding();
    return dib;
}

} // namespace kalvor::image
