// TIFF files through libtiff, read from memory: bilevel and palette
// pictures keep 1, 4 or 8 bits (2 bits become 8), grey of 2 to 16 bits
// becomes 8 bits with a grey palette (beyond 8 bits over the range the
// samples really use), RGB of 8 or 16 bits and CIE L*a*b* become 24 bits.
// Premultiplied colour is divided by its alpha before alpha is dropped.
// Any other arrangement libtiff can turn into colour (YCbCr, old-style
// JPEG, CMYK, separate planes, floating point...) goes through its RGBA
// interface and becomes 24 bits. All eight orientations give the picture as
// it is meant to be seen. Only the first directory is read. Large pictures
// whose strips or tiles decode on their own are decoded on all the
// machine's cores at once.
// Every codec libtiff was built with is available; its errors and warnings
// go to handlers that print nothing.

#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/GreyDepth.h"
#include "platform/image/formats/LabColour.h"
#include "platform/image/formats/Readers.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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

enum class Kind { bilevel, grey, deepGrey, palette, rgb, lab, viaRgba };

struct Layout {
    uint32_t width = 0, height = 0; // as stored
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT, sampleFormat = SAMPLEFORMAT_UINT;
    Kind kind = Kind::viaRgba;
    int outBits = 24;
    int alphaSample = -1; // the sample that holds a premultiplied alpha, -1 when there is none
    double statedTop = 0; // deep grey: the largest sample the file states, 0 when it states none
    float whiteX = float(LabToSrgb::kD50x), whiteY = float(LabToSrgb::kD50y);

    bool MinIsWhite() const { return photometric == PHOTOMETRIC_MINISWHITE; }
    size_t BitsPerPixel() const { return size_t(bps) * spp; }
    // Orientations 5 to 8 store the rows of the picture as its columns.
    bool Transposed() const { return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT; }
    // Orientations 3 and 4 store the bottom row first.
    bool BottomRowFirst() const { return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT; }
};

uint16_t Field16(TIFF* tif, ttag_t tag)
{
    uint16_t v = 0;
    TIFFGetFieldDefaulted(tif, tag, &v);
    return v;
}

Kind KindOf(const Layout& l)
{
    const bool plain = l.sampleFormat == SAMPLEFORMAT_UINT && (l.planar == PLANARCONFIG_CONTIG || l.spp == 1);
    if (!plain)
        return Kind::viaRgba;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (l.bps == 1)
            return l.spp == 1 ? Kind::bilevel : Kind::viaRgba;
        return l.bps <= 8 ? Kind::grey : l.bps <= 16 ? Kind::deepGrey : Kind::viaRgba;
    case PHOTOMETRIC_PALETTE:
        return (l.spp == 1 && (l.bps == 1 || l.bps == 2 || l.bps == 4 || l.bps == 8)) ? Kind::palette : Kind::viaRgba;
    case PHOTOMETRIC_RGB:
        return (l.spp >= 3 && (l.bps == 8 || l.bps == 16)) ? Kind::rgb : Kind::viaRgba;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        return (l.spp >= 3 && (l.bps == 8 || l.bps == 16)) ? Kind::lab : Kind::viaRgba;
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
    case Kind::deepGrey:
        return 8;
    case Kind::palette:
        return l.bps == 2 ? 8 : l.bps;
    default:
        return 24;
    }
}

// The sample after the colour ones, when the file says it holds an alpha
// that the colour is already multiplied by.
int PremultipliedAlphaSample(TIFF* tif, const Layout& l)
{
    uint16_t count = 0;
    uint16_t* types = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &types) || count == 0 || !types || count >= l.spp)
        return -1;
    return types[0] == EXTRASAMPLE_ASSOCALPHA ? l.spp - count : -1;
}

bool ReadLayout(TIFF* tif, Layout& l)
{
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return false;
    l.bps = Field16(tif, TIFFTAG_BITSPERSAMPLE);
    l.spp = Field16(tif, TIFFTAG_SAMPLESPERPIXEL);
    l.planar = Field16(tif, TIFFTAG_PLANARCONFIG);
    l.orientation = Field16(tif, TIFFTAG_ORIENTATION);
    if (l.orientation < ORIENTATION_TOPLEFT || l.orientation > ORIENTATION_LEFTBOT)
        l.orientation = ORIENTATION_TOPLEFT;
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
    l.alphaSample = PremultipliedAlphaSample(tif, l);
    if (l.kind == Kind::deepGrey && !TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &l.statedTop))
        l.statedTop = 0;
    float* white = nullptr;
    if (l.kind == Kind::lab && TIFFGetField(tif, TIFFTAG_WHITEPOINT, &white) && white)
        l.whiteX = white[0], l.whiteY = white[1];
    return true;
}

// ---- palettes and resolution ----

bool SetPalette(TIFF* tif, const Layout& l, Dib& dib)
{
    if (l.kind == Kind::bilevel) {
        dib.Palette()[l.MinIsWhite() ? 0 : 1] = {255, 255, 255, 0};
        return true;
    }
    if (l.kind == Kind::grey || l.kind == Kind::deepGrey) {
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

// The resolution along the picture as it is shown: the columns of a
// transposed picture run along its stored rows.
void ReadResolution(TIFF* tif, const Layout& l, Dib& dib)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        x = y = 0;
    const double scale = unit == RESUNIT_INCH ? 1 / 0.0254 : unit == RESUNIT_CENTIMETER ? 100 : 0;
    if (l.Transposed())
        std::swap(x, y);
    SetResolution(dib, x * scale, y * scale);
}

// ---- scan lines to rows ----

// The sample of `bits` bits (1 to 16) at a bit offset of a scan line.
// Samples of whole bytes are as libtiff gives them (16 bits in the
// machine's order); others are packed from the most significant bit.
unsigned Sample(const uint8_t* line, size_t bitOffset, int bits)
{
    const uint8_t* p = line + bitOffset / 8;
    if (bits == 8)
        return *p;
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    const int shift = int(bitOffset % 8);
    const int bytes = (shift + bits + 7) / 8;
    uint32_t window = 0;
    for (int i = 0; i < bytes; ++i)
        window = window << 8 | p[i];
    return (window >> (8 * bytes - shift - bits)) & TopOfBits(bits);
}

// A colour sample taken back from its premultiplied form.
unsigned Unpremultiplied(unsigned value, unsigned alpha, unsigned top)
{
    if (alpha == 0)
        return 0;
    return std::min(top, (value * top + alpha / 2) / alpha);
}

// True when a scan line is already the row the picture stores.
bool Identity(const Layout& l)
{
    return (l.kind == Kind::bilevel || (l.kind == Kind::palette && l.bps != 2) ||
            (l.kind == Kind::grey && l.bps == 8 && l.spp == 1 && !l.MinIsWhite()));
}

// Turns scan lines into rows of the picture; deep grey lines are taken
// apart into samples elsewhere.
class LineConverter {
public:
    explicit LineConverter(const Layout& l) : m_l(l)
    {
        if (l.kind == Kind::lab)
            m_lab.emplace(l.whiteX, l.whiteY);
    }

    void operator()(const uint8_t* line, uint8_t* row, size_t rowBytes) const
    {
        if (Identity(m_l)) {
            std::memcpy(row, line, rowBytes);
            return;
        }
        if (m_l.kind == Kind::rgb)
            Rgb(line, row);
        else if (m_l.kind == Kind::lab)
            Lab(line, row);
        else
            Grey(line, row);
    }

private:
    unsigned At(const uint8_t* line, uint32_t x, int sample) const
    {
        return Sample(line, x * m_l.BitsPerPixel() + size_t(sample) * m_l.bps, m_l.bps);
    }

    void Rgb(const uint8_t* line, uint8_t* row) const
    {
        const unsigned top = TopOfBits(m_l.bps);
        const int down = m_l.bps - 8;
        for (uint32_t x = 0; x < m_l.width; ++x) {
            unsigned c[3] = {At(line, x, 0), At(line, x, 1), At(line, x, 2)};
            if (m_l.alphaSample >= 0)
                for (unsigned& v : c)
                    v = Unpremultiplied(v, At(line, x, m_l.alphaSample), top);
            row[3 * x + 2] = uint8_t(c[0] >> down);
            row[3 * x + 1] = uint8_t(c[1] >> down);
            row[3 * x + 0] = uint8_t(c[2] >> down);
        }
    }

    void Lab(const uint8_t* line, uint8_t* row) const
    {
        const bool wide = m_l.bps == 16, icc = m_l.photometric == PHOTOMETRIC_ICCLAB;
        const double lightness = 100.0 / TopOfBits(m_l.bps);
        for (uint32_t x = 0; x < m_l.width; ++x) {
            const unsigned a = At(line, x, 1), b = At(line, x, 2);
            double da, db;
            if (icc) { // unsigned, 128 (or 32768) standing for 0
                da = wide ? a / 256.0 - 128 : double(a) - 128;
                db = wide ? b / 256.0 - 128 : double(b) - 128;
            } else { // two's complement
                da = wide ? int16_t(a) / 256.0 : int8_t(a);
                db = wide ? int16_t(b) / 256.0 : int8_t(b);
            }
            const kalvor::image::Rgb c = (*m_lab)(At(line, x, 0) * lightness, da, db);
            row[3 * x + 0] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
    }

    // Grey of 2 to 8 bits, or 2-bit palette indexes, one byte per pixel.
    void Grey(const uint8_t* line, uint8_t* row) const
    {
        const bool grey = m_l.kind == Kind::grey;
        const unsigned top = TopOfBits(m_l.bps);
        for (uint32_t x = 0; x < m_l.width; ++x) {
            unsigned v = At(line, x, 0);
            if (!grey) {
                row[x] = uint8_t(v);
                continue;
            }
            if (m_l.alphaSample >= 0)
                v = Unpremultiplied(v, At(line, x, m_l.alphaSample), top);
            v = v * 255 / top;
            row[x] = uint8_t(m_l.MinIsWhite() ? 255 - v : v);
        }
    }

    const Layout& m_l;
    std::optional<LabToSrgb> m_lab;
};

// Stored row y of the picture, in the order the file stores it; the
// orientation is applied once every row is in.
uint8_t* RowFor(const Layout& l, Dib& dib, uint32_t y)
{
    return l.BottomRowFirst() ? dib.Row(int(y)) : dib.RowFromTop(int(y));
}

// Memory for a decoder to fill: not value-initialised, so pages are only
// committed as they are written and a file that fails early costs little.
template <class T>
std::unique_ptr<T[]> Scratch(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// Decodes the picture a band of rows at a time (one strip, or one row of
// tiles) as scan lines across the whole width. A reader works on one
// handle; several readers on handles of their own can share the bands out.
class CBandReader {
public:
    CBandReader(TIFF* tif, const Layout& l) : m_tif(tif), m_l(l), m_tiled(TIFFIsTiled(tif) != 0)
    {
        m_lineSize = TIFFScanlineSize(tif);
        if (m_lineSize <= 0)
            return;
        if (m_tiled) {
            uint32_t tileWidth = 0, tileHeight = 0;
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
            const tmsize_t tileSize = TIFFTileSize(tif);
            if (tileWidth == 0 || tileHeight == 0 || tileWidth > kMaxSide || tileHeight > kMaxSide ||
                (tileWidth * l.BitsPerPixel()) % 8 != 0 || tileSize <= 0 || tileSize > kMaxLibraryAllocation)
                return;
            m_tileWidth = tileWidth;
            m_bandRows = tileHeight;
            m_tile = Scratch<uint8_t>(size_t(tileSize));
            if (!m_tile)
                return;
        } else {
            uint32_t rowsPerStrip = l.height;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            m_bandRows = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
        }
        m_band = Scratch<uint8_t>(size_t(m_lineSize) * std::min(m_bandRows, l.height));
        m_ok = m_band != nullptr;
    }

    bool Ok() const { return m_ok; }
    uint32_t Bands() const { return m_ok ? (m_l.height - 1) / m_bandRows + 1 : 0; }

    // Every scan line of band `band`, in stored order, handed to `use(y, line)`.
    template <class Use>
    bool Read(uint32_t band, Use&& use)
    {
        const uint32_t y = band * m_bandRows;
        const uint32_t rows = std::min(m_bandRows, m_l.height - y);
        if (!(m_tiled ? ReadTileRow(y, rows) : ReadStrip(band, rows)))
            return false;
        for (uint32_t i = 0; i < rows; ++i)
            use(y + i, m_band.get() + size_t(i) * size_t(m_lineSize));
        return true;
    }

private:
    bool ReadStrip(uint32_t strip, uint32_t rows)
    {
        const tmsize_t want = m_lineSize * tmsize_t(rows);
        return TIFFReadEncodedStrip(m_tif, strip, m_band.get(), want) == want;
    }

    bool ReadTileRow(uint32_t y, uint32_t rows)
    {
        const size_t tileLine = m_tileWidth * m_l.BitsPerPixel() / 8;
        for (uint32_t x = 0; x < m_l.width; x += m_tileWidth) {
            if (TIFFReadTile(m_tif, m_tile.get(), x, y, 0, 0) < 0)
                return false;
            const size_t at = size_t(x) * m_l.BitsPerPixel() / 8;
            const size_t bytes = std::min(tileLine, size_t(m_lineSize) - at);
            for (uint32_t i = 0; i < rows; ++i)
                std::memcpy(m_band.get() + size_t(i) * size_t(m_lineSize) + at, m_tile.get() + i * tileLine, bytes);
        }
        return true;
    }

    TIFF* m_tif;
    const Layout& m_l;
    bool m_tiled;
    bool m_ok = false;
    tmsize_t m_lineSize = 0;
    uint32_t m_bandRows = 1;
    uint32_t m_tileWidth = 0;
    std::unique_ptr<uint8_t[]> m_tile;
    std::unique_ptr<uint8_t[]> m_band;
};

// Compressions whose every strip and tile decodes on its own, from any
// handle and in any order. Old-style JPEG and the fax codes may carry state
// from one strip to the next, so they stay on one thread.
bool BandsIndependent(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_JPEG:
        return true;
    default:
        return false;
    }
}

// Below this many bytes of scan lines a picture decodes faster than
// threads can be started for it.
constexpr uint64_t kParallelBytes = uint64_t(1) << 20;

unsigned ThreadsFor(TIFF* tif, const Layout& l, uint32_t bands)
{
    const uint64_t bytes = uint64_t(TIFFScanlineSize64(tif)) * l.height;
    if (bands < 2 || bytes < kParallelBytes || !BandsIndependent(Field16(tif, TIFFTAG_COMPRESSION)))
        return 1;
    return std::min(std::max(1u, std::thread::hardware_concurrency()), bands);
}

// Every scan line of the picture handed to `use(y, line)`, each once, in
// stored order within a band. Given the file, large pictures whose bands
// decode on their own are shared out over the machine's cores, each
// thread on a handle of its own over the same bytes; `use` must then be
// safe to call for different lines at once.
template <class Use>
bool ForEachLine(TIFF* tif, const Layout& l, Use&& use, Bytes file = {})
{
    CBandReader first(tif, l);
    if (!first.Ok())
        return false;
    const uint32_t bands = first.Bands();
    const unsigned threads = file.empty() ? 1 : ThreadsFor(tif, l, bands);
    // Threads take runs of neighbouring bands, so that each writes its own
    // stretch of the picture's memory rather than all of them crowding
    // the same pages at once; eight runs a thread keep them evenly busy.
    const uint32_t run = std::max<uint32_t>(1, bands / (threads * 8));
    std::atomic<uint32_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](CBandReader& reader) {
        for (uint32_t start = next.fetch_add(run); start < bands && !failed; start = next.fetch_add(run))
            for (uint32_t band = start; band < std::min(bands, start + run) && !failed; ++band)
                if (!reader.Read(band, use))
                    failed = true;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads); // before any thread starts: nothing can throw past them
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back([&] {
                // A helper that cannot get going leaves its share to the others.
                MemoryFile memory{file, 0};
                TiffHandle own = Open(memory);
                Layout same;
                if (!own || !ReadLayout(own.get(), same) || same.width != l.width || same.height != l.height)
                    return;
                CBandReader reader(own.get(), l);
                if (reader.Ok() && reader.Bands() == bands)
                    work(reader);
            });
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer do the work
        }
    }
    work(first);
    for (std::thread& helper : helpers)
        helper.join();
    return !failed;
}

// Grey of 9 to 16 bits: every sample is kept until the largest is known,
// then the picture is reduced over the file's stated range, or else over
// the smallest depth that holds its largest sample.
bool ReadDeepGrey(TIFF* tif, const Layout& l, Dib& dib)
{
    auto samples = Scratch<uint16_t>(size_t(l.width) * l.height);
    if (!samples)
        return false;
    const unsigned top = TopOfBits(l.bps);
    unsigned largest = 0;
    const bool read = ForEachLine(tif, l, [&](uint32_t y, const uint8_t* line) {
        uint16_t* out = samples.get() + size_t(y) * l.width;
        for (uint32_t x = 0; x < l.width; ++x) {
            const size_t at = x * l.BitsPerPixel();
            unsigned v = Sample(line, at, l.bps);
            if (l.alphaSample >= 0)
                v = Unpremultiplied(v, Sample(line, at + size_t(l.alphaSample) * l.bps, l.bps), top);
            out[x] = uint16_t(v);
            largest = std::max(largest, v);
        }
    });
    if (!read)
        return false;
    const bool stated = l.statedTop >= 1 && l.statedTop < double(top);
    const GreyReduction reduce(stated ? uint32_t(l.statedTop) : TopOfBits(BitsHolding(largest)));
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint16_t* in = samples.get() + size_t(y) * l.width;
        uint8_t* row = RowFor(l, dib, y);
        for (uint32_t x = 0; x < l.width; ++x)
            row[x] = l.MinIsWhite() ? uint8_t(255 - reduce(in[x])) : reduce(in[x]);
    }
    return true;
}

// Through libtiff's RGBA interface, in the stored order of the rows. Each
// call starts on a strip (or tile row) boundary: codecs such as old-style
// JPEG decode a strip from its start only once, and subsampled YCbCr comes
// in blocks of rows, so a call that began inside a strip would read the
// wrong rows from there on.
bool ReadViaRgba(TIFF* tif, const Layout& l, Dib& dib)
{
    char message[1024] = {};
    TIFFRGBAImage image{};
    // A strip that cannot be decoded fails the picture, as on every other path.
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 1, message))
        return false;
    image.req_orientation = image.orientation; // rows as stored: no flip by libtiff
    uint32_t unit = l.height;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, l.height);
    const size_t units = std::max<size_t>(1, kRgbaChunkBytes / (size_t(l.width) * 4 * unit));
    const uint32_t chunk = uint32_t(std::min<size_t>(units * unit, l.height));
    auto raster = Scratch<uint32_t>(size_t(l.width) * chunk);
    // libtiff gives colour multiplied by alpha, whatever kind of alpha the file holds.
    const bool premultiplied = image.alpha != 0;
    bool ok = raster != nullptr;
    for (uint32_t row = 0; ok && row < l.height; row += chunk) {
        const uint32_t rows = std::min(chunk, l.height - row);
        image.row_offset = int(row);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, raster.get(), l.width, rows) != 0;
        for (uint32_t i = 0; ok && i < rows; ++i) {
            uint8_t* out = RowFor(l, dib, row + i);
            const uint32_t* in = raster.get() + size_t(i) * l.width;
            for (uint32_t x = 0; x < l.width; ++x) {
                unsigned r = TIFFGetR(in[x]), g = TIFFGetG(in[x]), b = TIFFGetB(in[x]);
                if (premultiplied) {
                    const unsigned a = TIFFGetA(in[x]);
                    r = Unpremultiplied(r, a, 255), g = Unpremultiplied(g, a, 255), b = Unpremultiplied(b, a, 255);
                }
                out[3 * x + 0] = uint8_t(b);
                out[3 * x + 1] = uint8_t(g);
                out[3 * x + 2] = uint8_t(r);
            }
        }
    }
    TIFFRGBAImageEnd(&image);
    return ok;
}

bool ReadPixels(TIFF* tif, const Layout& l, Dib& dib, Bytes file)
{
    if (l.kind == Kind::viaRgba)
        return ReadViaRgba(tif, l, dib);
    if (l.kind == Kind::deepGrey)
        return ReadDeepGrey(tif, l, dib);
    const LineConverter convert(l);
    const size_t rowBytes = dib.RowBytes();
    return ForEachLine(
        tif, l, [&](uint32_t y, const uint8_t* line) { convert(line, RowFor(l, dib, y), rowBytes); }, file);
}

// ---- orientation ----

// Left and right exchanged in every row.
void Mirror(Dib& dib)
{
    const int w = dib.Width();
    for (int y = 0; y < dib.Height(); ++y)
        for (int a = 0, b = w - 1; a < b; ++a, --b) {
            const uint32_t left = dib.Get(a, y);
            dib.Set(a, y, dib.Get(b, y));
            dib.Set(b, y, left);
        }
}

// The picture shown from one whose stored rows are its columns: stored
// row r, column c (from the top left as stored) goes to column r or its
// mirror, and row c or its mirror, as the orientation says.
std::optional<Dib> Transpose(const Dib& stored, uint16_t orientation)
{
    const int w = stored.Height(), h = stored.Width(); // as shown
    auto shown = Dib::Create(w, h, stored.Bits(), stored.PaletteCount());
    if (!shown)
        return std::nullopt;
    std::copy(stored.Palette(), stored.Palette() + stored.PaletteCount(), shown->Palette());
    const bool rowZeroRight = orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
    const bool columnZeroBottom = orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
    for (int y = 0; y < h; ++y) {
        const int c = columnZeroBottom ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            const int r = rowZeroRight ? w - 1 - x : x;
            shown->Set(x, h - 1 - y, stored.Get(c, stored.Height() - 1 - r));
        }
    }
    return shown;
}

// Rows are already top or bottom first as stored (RowFor); what is left is
// the mirror of orientations 2 and 3 and the turn of 5 to 8.
std::optional<Dib> Orient(Dib&& dib, const Layout& l)
{
    if (l.Transposed())
        return Transpose(dib, l.orientation);
    if (l.orientation == ORIENTATION_TOPRIGHT || l.orientation == ORIENTATION_BOTRIGHT)
        Mirror(dib);
    return std::move(dib);
}

// How many bytes of samples one byte of the file can give at most under a
// compression, with room to spare (PackBits 64, deflate 1032, LZW a little
// over 1000; JPEG spends at least one bit on each 8 x 8 block, so 1024
// pixels a byte); 0 where there is no such bound (fax codes).
uint64_t MaxExpansion(uint16_t compression, size_t bitsPerPixel)
{
    switch (compression) {
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 1024 * std::max<size_t>(bitsPerPixel / 8, 1);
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

// A file cannot hold more samples than its compression can expand to: a
// header that promises more, in its picture or in its tiles, is refused
// before anything is allocated for it, as is a compression libtiff cannot decode.
bool Plausible(TIFF* tif, const Layout& l, size_t fileSize)
{
    const uint16_t compression = Field16(tif, TIFFTAG_COMPRESSION);
    if (!TIFFIsCODECConfigured(compression))
        return false; // nothing of it could be decoded
    const uint64_t expansion = MaxExpansion(compression, l.BitsPerPixel());
    const uint64_t most = uint64_t(fileSize) * expansion;
    if (expansion != 0 && (uint64_t(l.width) * l.BitsPerPixel() + 7) / 8 * l.height > most)
        return false;
    if (expansion != 0 && TIFFIsTiled(tif)) {
        const uint64_t tiles = TIFFNumberOfTiles(tif), tileBytes = TIFFTileSize64(tif);
        if (tiles != 0 && tileBytes > most / tiles)
            return false;
    }
    // Fax codes take at least one bit for every row.
    return !IsFax(compression) || uint64_t(l.height) <= uint64_t(fileSize) * 8;
}

} // namespace

std::optional<Dib> ReadTiff(Bytes file)
{
    MemoryFile memory{file, 0};
    TiffHandle tif = Open(memory);
    Layout layout;
    if (!tif || !ReadLayout(tif.get(), layout) || !SizeAcceptable(layout.width, layout.height) ||
        !Plausible(tif.get(), layout, file.size()))
        return std::nullopt;
    auto dib = Dib::Create(int(layout.width), int(layout.height), layout.outBits,
                           layout.outBits <= 8 ? 1 << layout.outBits : 0);
    if (!dib || !SetPalette(tif.get(), layout, *dib) || !ReadPixels(tif.get(), layout, *dib, file))
        return std::nullopt;
    dib = Orient(std::move(*dib), layout);
    if (!dib)
        return std::nullopt;
    ReadResolution(tif.get(), layout, *dib);
    dib->ClearPadding();
    return dib;
}

} // namespace kalvor::image
