// Truevision TGA files: colour-mapped (types 1 and 9), true colour (2 and
// 10) and grey (3 and 11), uncompressed or run-length encoded, with either
// origin and either column order. Colour maps and true colour become a
// 256-entry palette or 24 bits; alpha is dropped.

#include "platform/archive/LittleEndian.h"
#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/ByteReader.h"
#include "platform/image/formats/Readers.h"

#include <cstring>
#include <vector>

namespace kalvor::image {

namespace {

constexpr size_t kHeaderSize = 18;
// A packet of one pixel can stand for 128 of them.
constexpr size_t kMaxRunPixels = 128;

struct TgaHeader {
    size_t idLength = 0;
    int mapType = 0;
    int type = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    // Bit 4 of the descriptor: the columns of each row are stored right to left.
    bool rightToLeft = false;
    // Bit 5 of the descriptor: the top row is stored first.
    bool topDown = false;
    // The top two descriptor bits; HeaderValid refuses any value but 0.
    int interleave = 0;

    // Types 9 to 11 are the run-length forms of 1 to 3, and the low three bits give the base type:
    // 10 & 7 is 2.
    bool Compressed() const { return type >= 9; }
    int BaseType() const { return type & 7; }
    // Bytes per pixel: 15 bits round up to 2.
    size_t PixelBytes() const { return (size_t(depth) + 7) / 8; }
    // Map bytes count only when a map is present: 256 entries of 24 bits take 768 bytes.
    size_t MapBytes() const { return mapType == 1 ? size_t(mapLength) * ((size_t(mapEntryBits) + 7) / 8) : 0; }
    // Pixel data follows the header, the image ID and the colour map.
    size_t DataOffset() const { return kHeaderSize + idLength + MapBytes(); }
};

TgaHeader ReadHeader(const ByteReader& r)
{
    TgaHeader h;
    h.idLength = r.U8(0);
    h.mapType = r.U8(1);
    h.type = r.U8(2);
    h.mapFirst = r.U16(3);
    h.mapLength = r.U16(5);
    h.mapEntryBits = r.U8(7);
    h.width = r.U16(12);
    h.height = r.U16(14);
    h.depth = r.U8(16);
    const uint8_t descriptor = r.U8(17);
    h.rightToLeft = descriptor & 0x10;
    h.topDown = descriptor & 0x20;
    h.interleave = descriptor >> 6;
    return h;
}

bool MapEntryValid(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool HeaderValid(const TgaHeader& h)
{
    if (h.mapType > 1 || h.interleave != 0 || h.width == 0 || h.height == 0)
        return false;
    if (h.mapType == 1 && !MapEntryValid(h.mapEntryBits))
        return false;
    switch (h.type) {
    case 1:
    case 9:
        // Colour-mapped pictures need a map and 8-bit indexes, which fit the 256-entry palette
        // ReadTga makes.
        return h.mapType == 1 && h.depth == 8;
    case 2:
    case 10:
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    case 3:
    case 11:
        return h.depth == 8 || h.depth == 16;
    default:
        return false;
    }
}

Rgb ColourFrom(const uint8_t* p, int bits)
{
    // Five bits each with blue lowest, and the top bit of a 16-bit value is ignored: 31 gives 255
    // and 16 gives 131.
    if (bits == 15 || bits == 16) {
        const unsigned v = le::Load<uint16_t>(p);
        auto five = [](unsigned c) { return uint8_t(c * 255 / 31); };
        return {five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31), 0};
    }
    // Wider values are stored blue, green, red; any fourth byte is dropped.
    return {p[0], p[1], p[2], 0};
}

void ReadColourMap(const ByteReader& r, const TgaHeader& h, Dib& dib)
{
    const size_t entry = (size_t(h.mapEntryBits) + 7) / 8;
    // The map starts after the header and the image ID; since DataOffset includes the map,
    // LooksLikeTga has already checked that the file reaches past it.
    const size_t at = kHeaderSize + h.idLength;
    for (int i = 0; i < h.mapLength; ++i) {
        const int index = h.mapFirst + i;
        // mapFirst shifts entries up the palette; any entry landing at 256 or beyond is skipped.
        if (index < 256)
            dib.Palette()[index] = ColourFrom(r.At(at + size_t(i) * entry), h.mapEntryBits);
    }
}

// The pixel stream in file order, uncompressed or in run-length packets.
class PixelStream {
public:
    PixelStream(const ByteReader& r, const TgaHeader& h) : m_r(r), m_p(h.DataOffset()), m_size(h.PixelBytes()), m_rle(h.Compressed()) {}

    // Returns a pointer into the file for the next pixel in file order, or null when the data runs
    // out.
    const uint8_t* Next()
    {
        if (!m_rle)
            return Take();
        if (m_left == 0) {
            if (!m_r.Has(m_p, 1))
                return nullptr;
            const uint8_t head = m_r.U8(m_p++);
            // Low seven bits plus one: 1 to 128 pixels in each packet.
            m_left = (head & 0x7F) + 1;
            m_repeat = head & 0x80;
            // A repeat packet reads its one pixel now and hands back the same pointer for each of
            // its pixels; a raw packet takes a fresh pixel on every call.
            if (m_repeat && !(m_pixel = Take()))
                return nullptr;
        }
        --m_left;
        return m_repeat ? m_pixel : Take();
    }

private:
    const uint8_t* Take()
    {
        if (!m_r.Has(m_p, m_size))
            return nullptr;
        const uint8_t* p = m_r.At(m_p);
        m_p += m_size;
        return p;
    }

    const ByteReader& m_r;
    size_t m_p;
    size_t m_size;
    bool m_rle;
    size_t m_left = 0;
    bool m_repeat = false;
    const uint8_t* m_pixel = nullptr;
};

void PutPixel(const TgaHeader& h, const uint8_t* src, uint8_t* dst)
{
    if (h.BaseType() == 2) {
        const Rgb c = ColourFrom(src, h.depth);
        dst[0] = c.blue, dst[1] = c.green, dst[2] = c.red;
    } else {
        dst[0] = src[0]; // index, or the grey of a grey pixel (alpha, if any, follows)
    }
}

} // namespace

bool LooksLikeTga(Bytes file)
{
    const ByteReader r(file);
    if (!r.Has(0, kHeaderSize))
        return false;
    const TgaHeader h = ReadHeader(r);
    return HeaderValid(h) && r.Has(0, h.DataOffset());
}

std::optional<Dib> ReadTga(Bytes file)
{
    const ByteReader r(file);
    if (!LooksLikeTga(file))
        return std::nullopt;
    const TgaHeader h = ReadHeader(r);
    const size_t pixels = size_t(h.width) * size_t(h.height);
    const size_t data = r.Size() - h.DataOffset();
    // Refused before allocating when the data cannot cover the picture. Uncompressed, 100 x 100
    // pixels of 3 bytes need 30,000 data bytes; compressed, each byte can stand for at most 128
    // pixels, so 100 data bytes allow 12,800.
    if (!SizeAcceptable(h.width, h.height) ||
        (h.Compressed() ? pixels > (data * kMaxRunPixels) : pixels * h.PixelBytes() > data))
        return std::nullopt;

    const bool trueColour = h.BaseType() == 2;
    // Colour-mapped and grey pictures become 8 bits with a 256-entry palette.
    auto dib = Dib::Create(h.width, h.height, trueColour ? 24 : 8, trueColour ? 0 : 256);
    if (!dib)
        return std::nullopt;
    if (h.BaseType() == 1)
        ReadColourMap(r, h, *dib);
    else if (h.BaseType() == 3)
        SetGreyRamp(*dib);

    const size_t outBytes = trueColour ? 3 : 1;
    PixelStream stream(r, h);
    for (int i = 0; i < h.height; ++i) {
        // Without the top-first bit, stored row i goes through Row(i) rather than RowFromTop.
        uint8_t* row = h.topDown ? dib->RowFromTop(i) : dib->Row(i);
        for (int k = 0; k < h.width; ++k) {
            const uint8_t* src = stream.Next();
            if (!src)
                return std::nullopt;
            // Right-to-left files fill each row from its last column: k 0 of a 10-pixel row lands
            // at x 9.
            const int x = h.rightToLeft ? h.width - 1 - k : k;
            PutPixel(h, src, row + size_t(x) * outBytes);
        }
    }
    // No resolution is read from the file, so the default goes in both directions.
    dib->SetPelsPerMeter(kDefaultPelsPerMeter, kDefaultPelsPerMeter);
    dib->ClearPadding();
    return dib;
}

} // namespace kalvor::image
