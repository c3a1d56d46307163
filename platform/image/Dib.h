#pragma once
// The in-memory picture: one packed device-independent bitmap, laid out as
// Windows defines it (BITMAPINFOHEADER, colour table, rows from the bottom
// up, each padded to a multiple of 4 bytes), held in a single block.
// Only the forms the image class works on are built here: 1, 4, 8 or 24
// bits per pixel, uncompressed, bottom-up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace kalvor::image {

struct Rgb {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0; // the order of a colour-table entry

    static Rgb FromColorRef(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0}; }
    uint32_t ToColorRef() const { return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16; }
    bool SameColour(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

constexpr size_t kInfoHeaderSize = 40;
constexpr int32_t kDefaultPelsPerMeter = 2954; // 75 dots per inch

// Row length in bytes of a row of `width` pixels of `bits` each, padded to 4 bytes.
constexpr size_t DibStride(int width, int bits) { return ((size_t(width) * size_t(bits) + 31) / 32) * 4; }
// The whole packed bitmap: header, `paletteCount` colour-table entries and rows.
constexpr size_t PackedSize(int width, int height, int bits, int paletteCount)
{
    return kInfoHeaderSize + 4 * size_t(paletteCount) + DibStride(width, bits) * size_t(height);
}

// Writes the kInfoHeaderSize bytes at `header`: the header of an uncompressed
// packed bitmap of that size and depth, rows from the bottom up, saying
// `coloursUsed` colour-table entries; resolutions and important colours 0.
void WriteInfoHeader(uint8_t* header, int width, int height, int bits, uint32_t coloursUsed);

class Dib {
public:
    // A picture of the given size and depth with `paletteCount` colour-table
    // entries (all black). Pixel bytes are not initialised: the caller writes
    // every row (or calls Fill) and then ClearPadding. Nothing on a bad size.
    static std::optional<Dib> Create(int width, int height, int bits, int paletteCount);

    // A copy of a packed bitmap in the form above. A block longer than the
    // bitmap it holds is accepted; the header, not the block size, decides.
    static std::optional<Dib> FromPacked(std::span<const uint8_t> bytes);
    // A 1-bit packed bitmap whose pixel rows stop short of what its header
    // describes: the rows that are there, the rest 0. `blockSize` is the size
    // the block was stored with, which must hold that bitmap as a whole block
    // must. The header and the colour table must be whole, and at least an
    // eighth of the pixel rows' bytes there: a block that holds less is no
    // picture cut short but a header claiming what the file never held.
    // Other depths are refused. Together this bounds what a short block can
    // make the program allocate to eight times what it holds.
    static std::optional<Dib> FromCutShortPacked(std::span<const uint8_t> bytes, size_t blockSize);
    // What is missing of a cut-short bitmap may be at most this many times
    // what the block holds of its pixel rows, less one.
    static constexpr size_t kCutShortShare = 8;

    Dib(const Dib& other);
    Dib& operator=(const Dib& other);
    Dib(Dib&&) noexcept = default;
    Dib& operator=(Dib&&) noexcept = default;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Bits() const { return m_bits; }
    int PaletteCount() const { return m_paletteCount; }
    size_t Stride() const { return m_stride; }
    size_t RowBytes() const { return (size_t(m_width) * size_t(m_bits) + 7) / 8; }

    int32_t XPelsPerMeter() const;
    int32_t YPelsPerMeter() const;
    void SetPelsPerMeter(int32_t x, int32_t y);

    Rgb* Palette() { return reinterpret_cast<Rgb*>(m_block.get() + kInfoHeaderSize); }
    const Rgb* Palette() const { return reinterpret_cast<const Rgb*>(m_block.get() + kInfoHeaderSize); }

    // Rows counted from the bottom, as stored.
    uint8_t* Row(int fromBottom) { return m_block.get() + m_bitsOffset + size_t(fromBottom) * m_stride; }
    const uint8_t* Row(int fromBottom) const { return m_block.get() + m_bitsOffset + size_t(fromBottom) * m_stride; }
    // Rows counted from the top, as most files store them.
    uint8_t* RowFromTop(int y) { return Row(m_height - 1 - y); }
    const uint8_t* RowFromTop(int y) const { return Row(m_height - 1 - y); }

    uint8_t* Pixels() { return m_block.get() + m_bitsOffset; }
    size_t ImageSize() const { return m_stride * size_t(m_height); }

    // Sets every pixel byte (padding included) to `byte`.
    void Fill(uint8_t byte);
    // Zeroes the bytes that pad each row, so saved files are reproducible.
    void ClearPadding();

    // The whole packed bitmap.
    std::span<const uint8_t> Packed() const { return {m_block.get(), m_size}; }

    // Palette pictures whose every entry is a grey.
    bool HasGreyPalette() const;

    // Pixel values: palette index (1, 4, 8 bits) or 0x00BBGGRR (24 bits).
    uint32_t Get(int x, int fromBottom) const;
    void Set(int x, int fromBottom, uint32_t value);

private:
    Dib() = default;
    static std::optional<Dib> Allocate(int width, int height, int bits, int paletteCount);

    std::unique_ptr<uint8_t[]> m_block;
    size_t m_size = 0;
    size_t m_bitsOffset = 0;
    size_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    int m_paletteCount = 0;
};

// Fills a palette with a ramp of `count` greys from black to white.
void SetGreyRamp(Dib& dib);

} // namespace kalvor::image
