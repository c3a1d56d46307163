// TIFF files through libtiff, read from memory: bilevel and palette
// pictures keep 1, 4 or 8 bits (2 bits become 8), grey of 2 to 16 bits
// becomes 8 bits with a grey palette, RGB of 8 or 16 bits becomes 24 bits.
// Any other arrangement libtiff can turn into colour (YCbCr, CMYK, separate
// planes, odd orientations, floating point...) goes through its RGBA
// interface and becomes 24 bits. Only the first directory is read.
// Every codec libtiff was built with is available; its errors and warnings
// go to handlers that print nothing.

#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/Readers.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <tiffio.h>

namespace kalvor::image {

namespace {

constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(256) << 20;
constexpr size_t kRgbaChunkBytes = size_t(4) << 20;

// ---- the file in memory ----

struct MemoryFile {
    Bytes file;
    toff_t position = 0;
};

MemoryFile& FileOf(thandle_t h) { return *static_cast<MemoryFile*>(h); }

tmsize_t OnRead(thandle_t h, void* out, tmsize_t size)
{
    MemoryFile& m = FileOf(h);
    if (size <= 0 || m.position >= m.file.size())
        return 0;
    const size_t n = std::min(size_t(size), size_t(m.file.size() - m.position));
    std::memcpy(out, m.file.data() + m.position, n);
    m.position += n;
    return tmsize_t(n);
}

tmsize_t OnWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t OnSeek(thandle_t h, toff_t offset, int whence)
{
    MemoryFile& m = FileOf(h);
    toff_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? toff_t(m.file.size()) : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return toff_t(-1);
    m.position = base + offset;
    return m.position;
}

int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t h) { return toff_t(FileOf(h).file.size()); }

int OnMap(thandle_t h, void** base, toff_t* size)
{
    *base = const_cast<uint8_t*>(FileOf(h).file.data());
    *size = toff_t(FileOf(h).file.size());
    return 1;
}

void OnUnmap(thandle_t, void*, toff_t) {}

int OnMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle Open(MemoryFile& memory)
{
    // Messages libtiff gives before a handle exists use the process-wide handlers.
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    TIFF* tif = TIFFClientOpenExt("memory", "r", &memory, OnRead, OnWrite, OnSeek, OnClose, OnSize, OnMap,
                                  OnUnmap, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tif);
}

// ---- what the directory describes ----

enum class Kind { bilevel, grey, palette, rgb, viaRgba };

struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT, sampleFormat = SAMPLEFORMAT_UINT;
    Kind kind = Kind::viaRgba;
    int outBits = 24;

    bool MinIsWhite() const { return photometric == PHOTOMETRIC_MINISWHITE; }
    size_t BitsPerPixel() const { return size_t(bps) * spp; }
};

uint16_t Field16(TIFF* tif, ttag_t tag)
{
    uint16_t v = 0;
    TIFFGetFieldDefaulted(tif, tag, &v);
    return v;
}

Kind KindOf(const Layout& l)
{
    const bool plain = l.sampleFormat == SAMPLEFORMAT_UINT &&
                       (l.orientation == ORIENTATION_TOPLEFT || l.orientation == ORIENTATION_BOTLEFT) &&
                       (l.planar == PLANARCONFIG_CONTIG || l.spp == 1);
    if (!plain)
        return Kind::viaRgba;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (l.bps == 1 && l.spp == 1)
            return Kind::bilevel;
        return (l.bps == 2 || l.bps == 4 || l.bps == 8 || l.bps == 16) ? Kind::grey : Kind::viaRgba;
    case PHOTOMETRIC_PALETTE:
        return (l.spp == 1 && (l.bps == 1 || l.bps == 2 || l.bps == 4 || l.bps == 8)) ? Kind::palette : Kind::viaRgba;
    case PHOTOMETRIC_RGB:
        return (l.spp >= 3 && (l.bps == 8 || l.bps == 16)) ? Kind::rgb : Kind::viaRgba;
    default:
        return Kind::viaRgba;
    }
}

int OutBits(const Layout& l)
{
    switch (l.kind) {
    case Kind::bilevel:
        return 1;
    case Kind::grey:
        return 8;
    case Kind::palette:
        return l.bps == 2 ? 8 : l.bps;
    default:
        return 24;
    }
}

bool ReadLayout(TIFF* tif, Layout& l)
{
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return false;
    l.bps = Field16(tif, TIFFTAG_BITSPERSAMPLE);
    l.spp = Field16(tif, TIFFTAG_SAMPLESPERPIXEL);
    l.planar = Field16(tif, TIFFTAG_PLANARCONFIG);
    l.orientation = Field16(tif, TIFFTAG_ORIENTATION);
    l.sampleFormat = Field16(tif, TIFFTAG_SAMPLEFORMAT);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.bps == 1 ? PHOTOMETRIC_MINISWHITE : l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (Field16(tif, TIFFTAG_COMPRESSION) == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR) {
        // libtiff's JPEG codec turns YCbCr into RGB itself.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.photometric = PHOTOMETRIC_RGB;
    }
    // Beyond these no picture of the kinds read here can be meant.
    if (l.spp == 0 || l.spp > 8 || l.bps == 0 || l.bps > 32)
        return false;
    l.kind = KindOf(l);
    l.outBits = OutBits(l);
    return true;
}

// ---- palettes and resolution ----

bool SetPalette(TIFF* tif, const Layout& l, Dib& dib)
{
    if (l.kind == Kind::bilevel) {
        dib.Palette()[l.MinIsWhite() ? 0 : 1] = {255, 255, 255, 0};
        return true;
    }
    if (l.kind == Kind::grey) {
        SetGreyRamp(dib);
        return true;
    }
    if (l.kind != Kind::palette)
        return true;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
        return false;
    const int count = 1 << l.bps;
    // Some writers store 8-bit values in the 16-bit map.
    bool eightBit = true;
    for (int i = 0; i < count; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < count; ++i)
        dib.Palette()[i] = {uint8_t(blue[i] >> shift), uint8_t(green[i] >> shift), uint8_t(red[i] >> shift), 0};
    return true;
}

void ReadResolution(TIFF* tif, Dib& dib)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        x = y = 0;
    const double scale = unit == RESUNIT_INCH ? 1 / 0.0254 : unit == RESUNIT_CENTIMETER ? 100 : 0;
    SetResolution(dib, x * scale, y * scale);
}

// ---- scan lines to rows ----

unsigned Sample(const uint8_t* line, size_t bitOffset, int bits)
{
    if (bits == 8)
        return line[bitOffset / 8];
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, line + bitOffset / 8, 2);
        return v >> 8;
    }
    const unsigned byte = line[bitOffset / 8];
    return (byte >> (8 - bits - int(bitOffset % 8))) & ((1u << bits) - 1);
}

// True when a scan line is already the row the picture stores.
bool Identity(const Layout& l)
{
    return (l.kind == Kind::bilevel || (l.kind == Kind::palette && l.bps != 2) ||
            (l.kind == Kind::grey && l.bps == 8 && l.spp == 1 && !l.MinIsWhite()));
}

void ConvertLine(const Layout& l, const uint8_t* line, uint8_t* row, size_t rowBytes)
{
    if (Identity(l)) {
        std::memcpy(row, line, rowBytes);
        return;
    }
    const size_t step = l.BitsPerPixel();
    if (l.kind == Kind::rgb) {
        for (uint32_t x = 0; x < l.width; ++x) {
            row[3 * x + 2] = uint8_t(Sample(line, x * step, l.bps));
            row[3 * x + 1] = uint8_t(Sample(line, x * step + l.bps, l.bps));
            row[3 * x + 0] = uint8_t(Sample(line, x * step + 2 * size_t(l.bps), l.bps));
        }
        return;
    }
    // Grey of any depth, or 2-bit palette indexes, one byte per pixel.
    const bool scale = l.kind == Kind::grey && l.bps < 8;
    const unsigned top = (1u << std::min<int>(l.bps, 8)) - 1;
    for (uint32_t x = 0; x < l.width; ++x) {
        unsigned v = Sample(line, x * step, l.bps);
        if (scale)
            v = v * 255 / top;
        if (l.kind == Kind::grey && l.MinIsWhite())
            v = 255 - v;
        row[x] = uint8_t(v);
    }
}

// Strips decoded straight into the picture's memory, top row first, then
// turned bottom-up: no second copy of the image.
bool ReadStripsInPlace(TIFF* tif, const Layout& l, Dib& dib)
{
    uint32_t rowsPerStrip = l.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
    const size_t stride = dib.Stride();
    for (uint32_t row = 0, strip = 0; row < l.height; row += rowsPerStrip, ++strip) {
        const uint32_t rows = std::min(rowsPerStrip, l.height - row);
        const tmsize_t want = tmsize_t(rows * stride);
        if (TIFFReadEncodedStrip(tif, strip, dib.Pixels() + size_t(row) * stride, want) != want)
            return false;
    }
    if (l.orientation == ORIENTATION_TOPLEFT) {
        std::vector<uint8_t> swap(stride);
        for (int top = 0, bottom = dib.Height() - 1; top < bottom; ++top, --bottom) {
            std::memcpy(swap.data(), dib.Row(top), stride);
            std::memcpy(dib.Row(top), dib.Row(bottom), stride);
            std::memcpy(dib.Row(bottom), swap.data(), stride);
        }
    }
    return true;
}

uint8_t* RowFor(const Layout& l, Dib& dib, uint32_t y)
{
    return l.orientation == ORIENTATION_BOTLEFT ? dib.Row(int(y)) : dib.RowFromTop(int(y));
}

bool ReadStrips(TIFF* tif, const Layout& l, Dib& dib)
{
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    uint32_t rowsPerStrip = l.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
    if (lineSize <= 0)
        return false;
    std::vector<uint8_t> buffer(size_t(lineSize) * rowsPerStrip);
    for (uint32_t row = 0, strip = 0; row < l.height; row += rowsPerStrip, ++strip) {
        const uint32_t rows = std::min(rowsPerStrip, l.height - row);
        const tmsize_t want = lineSize * tmsize_t(rows);
        if (TIFFReadEncodedStrip(tif, strip, buffer.data(), want) != want)
            return false;
        for (uint32_t i = 0; i < rows; ++i)
            ConvertLine(l, buffer.data() + size_t(i) * size_t(lineSize), RowFor(l, dib, row + i), dib.RowBytes());
    }
    return true;
}

bool ReadTiles(TIFF* tif, const Layout& l, Dib& dib)
{
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const tmsize_t tileSize = TIFFTileSize(tif);
    if (tileWidth == 0 || tileHeight == 0 || tileWidth > kMaxSide || tileHeight > kMaxSide ||
        (tileWidth * l.BitsPerPixel()) % 8 != 0 || lineSize <= 0 || tileSize <= 0 || tileSize > kMaxLibraryAllocation)
        return false;
    const size_t tileLine = tileWidth * l.BitsPerPixel() / 8;
    std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
    std::vector<uint8_t> band(size_t(lineSize) * tileHeight);
    for (uint32_t y = 0; y < l.height; y += tileHeight) {
        const uint32_t rows = std::min(tileHeight, l.height - y);
        for (uint32_t x = 0; x < l.width; x += tileWidth) {
            if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0)
                return false;
            const size_t at = size_t(x) * l.BitsPerPixel() / 8;
            const size_t bytes = std::min(tileLine, size_t(lineSize) - at);
            for (uint32_t i = 0; i < rows; ++i)
                std::memcpy(band.data() + size_t(i) * size_t(lineSize) + at, tile.data() + i * tileLine, bytes);
        }
        for (uint32_t i = 0; i < rows; ++i)
            ConvertLine(l, band.data() + size_t(i) * size_t(lineSize), RowFor(l, dib, y + i), dib.RowBytes());
    }
    return true;
}

bool ReadViaRgba(TIFF* tif, const Layout& l, Dib& dib)
{
    char message[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 0, message))
        return false;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const uint32_t chunk = uint32_t(std::max<size_t>(1, kRgbaChunkBytes / (size_t(l.width) * 4)));
    std::vector<uint32_t> raster(size_t(l.width) * std::min(chunk, l.height));
    bool ok = true;
    for (uint32_t row = 0; ok && row < l.height; row += chunk) {
        const uint32_t rows = std::min(chunk, l.height - row);
        image.row_offset = int(row);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, raster.data(), l.width, rows) != 0;
        for (uint32_t i = 0; ok && i < rows; ++i) {
            uint8_t* out = dib.RowFromTop(int(row + i));
            const uint32_t* in = raster.data() + size_t(i) * l.width;
            for (uint32_t x = 0; x < l.width; ++x) {
                out[3 * x + 0] = uint8_t(TIFFGetB(in[x]));
                out[3 * x + 1] = uint8_t(TIFFGetG(in[x]));
                out[3 * x + 2] = uint8_t(TIFFGetR(in[x]));
            }
        }
    }
    TIFFRGBAImageEnd(&image);
    return ok;
}

// How many bytes of samples one byte of the file can give at most under a
// compression, with room to spare (PackBits 64, deflate 1032, LZW a little
// over 1000); 0 where there is no such bound (fax codes, JPEG).
uint64_t MaxExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 128;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 2048;
    case COMPRESSION_LZW: return 4096;
    default: return 0;
    }
}

bool IsFax(uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

bool ReadPixels(TIFF* tif, const Layout& l, Dib& dib)
{
    if (l.kind == Kind::viaRgba)
        return ReadViaRgba(tif, l, dib);
    if (TIFFIsTiled(tif))
        return ReadTiles(tif, l, dib);
    if (Identity(l) && TIFFScanlineSize(tif) == tmsize_t(dib.Stride()))
        return ReadStripsInPlace(tif, l, dib);
    return ReadStrips(tif, l, dib);
}

} // namespace

std::optional<Dib> ReadTiff(Bytes file)
{
    MemoryFile memory{file, 0};
    TiffHandle tif = Open(memory);
    Layout layout;
    if (!tif || !ReadLayout(tif.get(), layout) || !SizeAcceptable(layout.width, layout.height))
        return std::nullopt;
    // A file cannot hold more samples than its compression can expand to:
    // a header that promises more is refused before the picture is allocated.
    const uint64_t expansion = MaxExpansion(Field16(tif.get(), TIFFTAG_COMPRESSION));
    if (expansion != 0 &&
        (uint64_t(layout.width) * layout.BitsPerPixel() + 7) / 8 * layout.height > uint64_t(file.size()) * expansion)
        return std::nullopt;
    // Fax codes take at least one bit for every row.
    if (IsFax(Field16(tif.get(), TIFFTAG_COMPRESSION)) && uint64_t(layout.height) > uint64_t(file.size()) * 8)
        return std::nullopt;
    auto dib = Dib::Create(int(layout.width), int(layout.height), layout.outBits,
                           layout.outBits <= 8 ? 1 << layout.outBits : 0);
    if (!dib || !SetPalette(tif.get(), layout, *dib) || !ReadPixels(tif.get(), layout, *dib))
        return std::nullopt;
    ReadResolution(tif.get(), *dib);
    dib->ClearPadding();
    return dib;
}

} // namespace kalvor::image
