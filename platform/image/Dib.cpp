/*
 * Builds, reads and edits packed bitmaps held in one heap block. Allocate checks the depth, size
 * limits and palette count, then reserves header, palette and rows together. Create zeroes the
 * palette and writes the header. FromPacked and FromCutShortPacked first validate an incoming
 * header with ReadPackedHeader and then copy the bytes in. Pixel, row and padding access all rely
 * on the m_stride and m_bitsOffset fixed by Allocate. Copying duplicates the block and moving
 * transfers it.
 */
#include "platform/image/Dib.h"

#include "platform/archive/LargeBlock.h"
#include "platform/archive/LittleEndian.h"
#include "platform/image/DecodeLimits.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kalvor::image {

namespace {

bool DepthSupported(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// A 24-bit picture may still carry up to 256 colour-table entries.
int MaxPalette(int bits) { return bits <= 8 ? 1 << bits : 256; }

} // namespace

std::optional<Dib> Dib::Allocate(int width, int height, int bits, int paletteCount)
{
    if (!DepthSupported(bits) || !SizeAcceptable(width, height) || paletteCount < 0 || paletteCount > MaxPalette(bits))
        return std::nullopt;
    Dib dib;
    dib.m_width = width;
    dib.m_height = height;
    dib.m_bits = bits;
    dib.m_paletteCount = paletteCount;
    // Width 10 at 4 bits gives 40 bits, so (40+31)/32 = 2 words, or 8 bytes per row.
    dib.m_stride = DibStride(width, bits);
    // Entries are 4 bytes each after the 40-byte header: an 8-bit picture with 256 entries has its
    // pixels at byte 1064.
    dib.m_bitsOffset = kInfoHeaderSize + 4 * size_t(paletteCount);
    dib.m_size = PackedSize(width, height, bits, paletteCount);
    // Not value-initialised: the pixel pages are only committed as a decoder
    // writes them, so a file that fails early costs little memory.
    dib.m_block = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[dib.m_size]);
    if (!dib.m_block)
        return std::nullopt;
    AdviseLargeBlock(dib.m_block.get(), dib.m_size);
    return dib;
}

std::optional<Dib> Dib::Create(int width, int height, int bits, int paletteCount)
{
    auto dib = Allocate(width, height, bits, paletteCount);
    if (!dib)
        return std::nullopt;
    // Only the colour table is zeroed here. The header is written next, and the pixel bytes are
    // left to the caller.
    std::memset(dib->m_block.get() + kInfoHeaderSize, 0, dib->m_bitsOffset - kInfoHeaderSize);
    WriteInfoHeader(dib->m_block.get(), width, height, bits, uint32_t(paletteCount));
    return dib;
}

void WriteInfoHeader(uint8_t* header, int width, int height, int bits, uint32_t coloursUsed)
{
    std::memset(header, 0, kInfoHeaderSize);
    le::Store<uint32_t>(header + 0, uint32_t(kInfoHeaderSize));
    le::Store<uint32_t>(header + 4, uint32_t(width));
    le::Store<uint32_t>(header + 8, uint32_t(height)); // positive: rows from the bottom up
    le::Store<uint16_t>(header + 12, 1);               // planes
    le::Store<uint16_t>(header + 14, uint16_t(bits));
    le::Store<uint32_t>(header + 16, 0); // uncompressed
    // The image-size field is the padded stride times the row count.
    le::Store<uint32_t>(header + 20, uint32_t(DibStride(width, bits) * size_t(height)));
    // Resolutions (24, 28) and important colours (36) stay 0.
    le::Store<uint32_t>(header + 32, coloursUsed);
}

namespace {

// What a packed bitmap's header describes, when it is a header this class
// takes: 40 bytes, one plane, uncompressed, a supported depth, a colour
// count that depth can hold, and a size within the decoding limits.
struct PackedLayout {
    int32_t width = 0;
    int32_t height = 0;
    int bits = 0;
    int paletteCount = 0;
};

std::optional<PackedLayout> ReadPackedHeader(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kInfoHeaderSize)
        return std::nullopt;
    const uint8_t* h = bytes.data();
    PackedLayout layout;
    layout.width = le::Load<int32_t>(h + 4);
    layout.height = le::Load<int32_t>(h + 8);
    layout.bits = le::Load<uint16_t>(h + 14);
    if (le::Load<uint32_t>(h) != kInfoHeaderSize || le::Load<uint16_t>(h + 12) != 1 ||
        le::Load<uint32_t>(h + 16) != 0 || !DepthSupported(layout.bits))
        return std::nullopt;
    const uint32_t used = le::Load<uint32_t>(h + 32);
    if (used > uint32_t(MaxPalette(layout.bits)))
        return std::nullopt;
    // A zero colours-used field means the depth's full table (2, 16 or 256 entries) for palette
    // depths and no table for 24 bits. An 8-bit header with 0 therefore takes 256 entries.
    layout.paletteCount = used != 0 ? int(used) : (layout.bits <= 8 ? 1 << layout.bits : 0);
    // SizeAcceptable needs a positive height, so top-down bitmaps, which store a negative height,
    // are refused.
    if (!SizeAcceptable(layout.width, layout.height))
        return std::nullopt;
    return layout;
}

} // namespace

std::optional<Dib> Dib::FromPacked(std::span<const uint8_t> bytes)
{
    const std::optional<PackedLayout> l = ReadPackedHeader(bytes);
    // The block must hold the whole bitmap its header describes; a header
    // that claims more is refused before the picture is allocated.
    if (!l || PackedSize(l->width, l->height, l->bits, l->paletteCount) > bytes.size())
        return std::nullopt;
    auto dib = Allocate(l->width, l->height, l->bits, l->paletteCount);
    if (!dib || dib->m_size > bytes.size())
        return std::nullopt;
    std::memcpy(dib->m_block.get(), bytes.data(), dib->m_size);
    return dib;
}

std::optional<Dib> Dib::FromCutShortPacked(std::span<const uint8_t> bytes, size_t blockSize)
{
    const std::optional<PackedLayout> l = ReadPackedHeader(bytes);
    if (!l || l->bits != 1)
        return std::nullopt;
    // For 1 bit at 800×600, the stride is 100 bytes, pixelBytes is 60000 and pixelsAt is 48. The
    // block must then hold at least 48+7500 bytes, and blockSize at least 60048.
    const size_t pixelsAt = kInfoHeaderSize + 4 * size_t(l->paletteCount);
    const size_t pixelBytes = DibStride(l->width, l->bits) * size_t(l->height);
    // Checked before the picture is allocated: its size depends on the
    // header alone, what backs it on the bytes there.
    if (pixelsAt > bytes.size() || pixelsAt + pixelBytes > blockSize ||
        (bytes.size() - pixelsAt) * kCutShortShare < pixelBytes)
        return std::nullopt;
    auto dib = Allocate(l->width, l->height, l->bits, l->paletteCount);
    if (!dib)
        return std::nullopt;
    // A span longer than the bitmap is clamped to the bitmap's own size.
    const size_t present = std::min(bytes.size(), dib->m_size);
    std::memcpy(dib->m_block.get(), bytes.data(), present);
    // Rows are stored bottom-up, so the missing rows are the top of the picture and read as
    // palette index 0.
    std::memset(dib->m_block.get() + present, 0, dib->m_size - present);
    return dib;
}

// Unlike Allocate, a refused allocation here throws std::bad_alloc instead of giving nothing.
Dib::Dib(const Dib& other)
    : m_block(new uint8_t[other.m_size]), m_size(other.m_size), m_bitsOffset(other.m_bitsOffset),
      m_stride(other.m_stride), m_width(other.m_width), m_height(other.m_height), m_bits(other.m_bits),
      m_paletteCount(other.m_paletteCount)
{
    AdviseLargeBlock(m_block.get(), m_size);
    std::memcpy(m_block.get(), other.m_block.get(), m_size);
}

Dib& Dib::operator=(const Dib& other)
{
    if (this != &other) {
        // The copy is made before anything is replaced, so if it throws the target stays
        // unchanged.
        Dib copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int32_t Dib::XPelsPerMeter() const
{
    // Bytes 24 and 28 of the header hold the horizontal and vertical resolutions.
    return le::Load<int32_t>(m_block.get() + 24);
}
int32_t Dib::YPelsPerMeter() const
{
    return le::Load<int32_t>(m_block.get() + 28);
}

void Dib::SetPelsPerMeter(int32_t x, int32_t y)
{
    le::Store<int32_t>(m_block.get() + 24, x);
    le::Store<int32_t>(m_block.get() + 28, y);
}

void Dib::Fill(uint8_t byte) { std::memset(Pixels(), byte, ImageSize()); }

void Dib::ClearPadding()
{
    const size_t used = RowBytes();
    // There is nothing to clear when a row fills its stride exactly and the last byte has no spare
    // bits.
    if (used == m_stride && (m_width * m_bits) % 8 == 0)
        return;
    // Width 10 at 1 bit gives used = 2 and spare = 6. The mask 0xC0 keeps the last byte's two
    // pixels, and bytes 2 and 3 of the 4-byte stride are zeroed.
    const int spareBits = int(used * 8 - size_t(m_width) * size_t(m_bits));
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = Row(y);
        if (spareBits != 0)
            row[used - 1] &= uint8_t(0xFF << spareBits);
        std::memset(row + used, 0, m_stride - used);
    }
}

bool Dib::HasGreyPalette() const
{
    // 24-bit pictures and pictures without a table are never grey; the reserved byte of an entry
    // is ignored.
    if (m_bits > 8 || m_paletteCount == 0)
        return false;
    for (int i = 0; i < m_paletteCount; ++i) {
        const Rgb& c = Palette()[i];
        if (c.red != c.green || c.green != c.blue)
            return false;
    }
    return true;
}

uint32_t Dib::Get(int x, int fromBottom) const
{
    // There is no bounds check: x must lie in [0, Width()) and fromBottom in [0, Height()).
    const uint8_t* row = Row(fromBottom);
    switch (m_bits) {
    case 1:
        // The leftmost pixel is the most significant bit: x=10 reads byte 1, bit 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        // An even x is the high nibble, an odd x the low one.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
    case 8:
        return row[x];
    default: {
        const uint8_t* p = row + 3 * size_t(x);
        // Stored bytes are blue, green, red; red becomes the low byte, giving 0x00BBGGRR.
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
    }
}

void Dib::Set(int x, int fromBottom, uint32_t value)
{
    uint8_t* row = Row(fromBottom);
    switch (m_bits) {
    case 1: {
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        // Only the pixel's own bit is changed; its neighbours in the byte keep their values.
        row[x >> 3] = (value & 1u) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(0x0F << shift)) | ((value & 0x0Fu) << shift));
        break;
    }
    case 8:
        row[x] = uint8_t(value);
        break;
    default: {
        uint8_t* p = row + 3 * size_t(x);
        p[0] = uint8_t(value >> 16);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value);
        break;
    }
    }
}

void SetGreyRamp(Dib& dib)
{
    const int n = dib.PaletteCount();
    for (int i = 0; i < n; ++i) {
        // 16 entries give i*17 (0, 17 … 255), 2 give 0 and 255, and a single entry is black, which
        // avoids dividing by zero.
        const uint8_t g = uint8_t(n > 1 ? i * 255 / (n - 1) : 0);
        dib.Palette()[i] = {g, g, g, 0};
    }
}

} // namespace kalvor::image
