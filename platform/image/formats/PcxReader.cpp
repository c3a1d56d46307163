// PC Paintbrush files: 1 bit, 4 planes of 1 bit (16 colours), 8 bits with
// the 256-colour table at the end of the file, and 3 planes of 8 bits.
// The run-length stream is read as one sequence of scan lines.

#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/ByteReader.h"
#include "platform/image/formats/Readers.h"

#include <vector>

namespace kalvor::image {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kEndPaletteSize = 769; // marker 12 and 256 RGB triples
// One run pair of two bytes expands to at most 63 bytes.
constexpr size_t kMaxExpansion = 32;

struct PcxHeader {
    int bitsPerPlane = 0;
    int planes = 0;
    int width = 0;
    int height = 0;
    // Bytes of one plane of a scan line, which may be more than the width needs.
    size_t bytesPerLine = 0;
    double xDpi = 0, yDpi = 0;
};

enum class Kind { mono, planar16, indexed256, rgb24, unsupported };

// Only these four depth and plane pairs are decoded; anything else makes ReadPcx return nothing.
Kind KindOf(const PcxHeader& h)
{
    if (h.bitsPerPlane == 1 && h.planes == 1)
        return Kind::mono;
    if (h.bitsPerPlane == 1 && h.planes == 4)
        return Kind::planar16;
    if (h.bitsPerPlane == 8 && h.planes == 1)
        return Kind::indexed256;
    if (h.bitsPerPlane == 8 && h.planes == 3)
        return Kind::rgb24;
    return Kind::unsupported;
}

PcxHeader ReadHeader(const ByteReader& r)
{
    PcxHeader h;
    h.bitsPerPlane = r.U8(3);
    // The window is inclusive: xmin 0 and xmax 639 give a width of 640.
    h.width = int(r.U16(8)) - int(r.U16(4)) + 1;
    h.height = int(r.U16(10)) - int(r.U16(6)) + 1;
    h.xDpi = r.U16(12);
    h.yDpi = r.U16(14);
    h.planes = r.U8(65);
    h.bytesPerLine = r.U16(66);
    return h;
}

// The run-length stream: a byte with its two top bits set repeats the next
// byte (low six bits) times; any other byte stands for itself. A run may
// carry on into the next scan line.
class RunDecoder {
public:
    // ReadPcx bounds the stream by the end of the header and the start of the end palette, or the
    // end of the file.
    RunDecoder(const ByteReader& r, size_t from, size_t end) : m_r(r), m_p(from), m_end(end) {}

    // Fills count bytes, carrying any unfinished run into the next call; false when the stream
    // ends first, which fails the whole picture.
    bool Next(uint8_t* out, size_t count)
    {
        for (size_t n = 0; n < count;) {
            if (m_run == 0 && !Refill())
                return false;
            while (m_run > 0 && n < count) {
                out[n++] = m_value;
                --m_run;
            }
        }
        return true;
    }

private:
    bool Refill()
    {
        if (m_p >= m_end)
            return false;
        m_value = m_r.U8(m_p++);
        m_run = 1;
        if ((m_value & 0xC0) == 0xC0) {
            // A run byte with low bits 0 leaves m_run at 0, so Next refills again and the pair
            // gives nothing.
            m_run = m_value & 0x3F;
            // A run byte with no value byte after it ends the stream as truncated.
            if (m_p >= m_end)
                return false;
            m_value = m_r.U8(m_p++);
        }
        return true;
    }

    const ByteReader& m_r;
    size_t m_p;
    size_t m_end;
    size_t m_run = 0;
    uint8_t m_value = 0;
};

// Plane p of pixel x is bit 7 - x % 8 of byte x / 8 in the p-th stretch of bytesPerLine bytes, and
// becomes bit p of its 4-bit index. Even pixels take the high nibble and clear the low one before
// the odd pixel ORs into it; pixel 9 reads bit 6 of byte 1 into the low nibble of dst[4].
void PlanarRow(const uint8_t* line, size_t bytesPerLine, int width, uint8_t* dst)
{
    for (int x = 0; x < width; ++x) {
        uint8_t v = 0;
        for (int plane = 0; plane < 4; ++plane)
            v |= uint8_t(((line[plane * bytesPerLine + size_t(x >> 3)] >> (7 - (x & 7))) & 1) << plane);
        if (x & 1)
            dst[x >> 1] |= v;
        else
            dst[x >> 1] = uint8_t(v << 4);
    }
}

// The red, green and blue planes follow one another in the line; the picture stores blue first.
void RgbRow(const uint8_t* line, size_t bytesPerLine, int width, uint8_t* dst)
{
    for (int x = 0; x < width; ++x) {
        dst[3 * x + 2] = line[size_t(x)];
        dst[3 * x + 1] = line[bytesPerLine + size_t(x)];
        dst[3 * x + 0] = line[2 * bytesPerLine + size_t(x)];
    }
}

void SetPalette(const ByteReader& r, Kind kind, bool endPalette, Dib& dib)
{
    if (kind == Kind::mono) {
        // Only entry 1 is set here; entry 0 stays as Create left it.
        dib.Palette()[1] = {255, 255, 255, 0};
    } else if (kind == Kind::planar16) {
        // The 16-colour palette lies in the header from offset 16, three bytes a colour in red,
        // green, blue order.
        for (int i = 0; i < 16; ++i)
            dib.Palette()[i] = {r.U8(18 + 3 * size_t(i)), r.U8(17 + 3 * size_t(i)), r.U8(16 + 3 * size_t(i)), 0};
    } else if (kind == Kind::indexed256) {
        if (!endPalette) {
            SetGreyRamp(dib);
            return;
        }
        // Skips the marker byte: the triples begin one byte after it.
        const size_t at = r.Size() - kEndPaletteSize + 1;
        for (int i = 0; i < 256; ++i)
            dib.Palette()[i] = {r.U8(at + 3 * size_t(i) + 2), r.U8(at + 3 * size_t(i) + 1), r.U8(at + 3 * size_t(i)), 0};
    }
}

} // namespace

bool LooksLikePcx(Bytes file)
{
    const ByteReader r(file);
    if (!r.Has(0, kHeaderSize) || r.U8(0) != 0x0A || r.U8(2) != 1)
        return false;
    const uint8_t version = r.U8(1);
    // Bits per plane of 2 pass this test, and so does 4 in a single plane, but KindOf refuses
    // both, so ReadPcx returns nothing for them.
    return (version == 0 || version == 2 || version == 3 || version == 4 || version == 5) &&
           (r.U8(3) == 1 || r.U8(3) == 2 || r.U8(3) == 4 || r.U8(3) == 8);
}

std::optional<Dib> ReadPcx(Bytes file)
{
    const ByteReader r(file);
    if (!LooksLikePcx(file))
        return std::nullopt;
    const PcxHeader h = ReadHeader(r);
    const Kind kind = KindOf(h);
    // A plane line must hold width bits per plane: 641 pixels of 1 bit need at least 81 bytes.
    if (kind == Kind::unsupported || !SizeAcceptable(h.width, h.height) ||
        h.bytesPerLine < (size_t(h.width) * size_t(h.bitsPerPlane) + 7) / 8)
        return std::nullopt;
    // Only 8-bit single-plane files long enough for a header plus the block, with 12 at its start,
    // have an end palette; otherwise dataEnd stays at the file end and SetPalette sets a grey
    // ramp.
    const bool endPalette = kind == Kind::indexed256 && r.Size() >= kHeaderSize + kEndPaletteSize &&
                            r.U8(r.Size() - kEndPaletteSize) == 12;
    const size_t dataEnd = endPalette ? r.Size() - kEndPaletteSize : r.Size();
    const size_t lineBytes = h.bytesPerLine * size_t(h.planes);
    // Refuses before allocating when the compressed bytes cannot fill the picture: 1,000 data
    // bytes allow at most 32,000 bytes of scan lines.
    if (lineBytes * size_t(h.height) > (dataEnd - kHeaderSize) * kMaxExpansion)
        return std::nullopt;

    const int bits = kind == Kind::mono ? 1 : kind == Kind::planar16 ? 4 : kind == Kind::indexed256 ? 8 : 24;
    auto dib = Dib::Create(h.width, h.height, bits, bits <= 8 ? 1 << bits : 0);
    if (!dib)
        return std::nullopt;
    SetPalette(r, kind, endPalette, *dib);

    std::vector<uint8_t> line(lineBytes);
    RunDecoder runs(r, kHeaderSize, dataEnd);
    for (int y = 0; y < h.height; ++y) {
        if (!runs.Next(line.data(), lineBytes))
            return std::nullopt;
        uint8_t* dst = dib->RowFromTop(y);
        if (kind == Kind::planar16)
            PlanarRow(line.data(), h.bytesPerLine, h.width, dst);
        else if (kind == Kind::rgb24)
            RgbRow(line.data(), h.bytesPerLine, h.width, dst);
        else
            std::copy(line.begin(), line.begin() + ptrdiff_t(dib->RowBytes()), dst);
    }
    // Header dots per inch; SetResolution turns a zero or implausible value into the default.
    SetResolution(*dib, DotsPerInchToPelsPerMeter(h.xDpi), DotsPerInchToPelsPerMeter(h.yDpi));
    dib->ClearPadding();
    return dib;
}

} // namespace kalvor::image
