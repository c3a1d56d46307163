#pragma once
// Small picture files written by the tests themselves: JPEG, PNG, TIFF and
// GIF through the libraries' encoders, BMP, PCX and TGA by hand, all from
// one reference picture whose colours are known at every pixel.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// 0x00BBGGRR, as the image class gives colours.
constexpr uint32_t Colour(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
inline int Red(uint32_t c) { return int(c & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int((c >> 16) & 0xFF); }
// Two colours within `tolerance` of each other on every channel.
inline bool Near(uint32_t a, uint32_t b, int tolerance)
{
    auto close = [tolerance](int u, int v) { return u - v <= tolerance && v - u <= tolerance; };
    return close(Red(a), Red(b)) && close(Green(a), Green(b)) && close(Blue(a), Blue(b));
}

// The reference picture, rows counted from the top.
struct Picture {
    int width = 13;
    int height = 7;
    int colours = 0;                // palette pictures: entries; 0 for grey and true colour
    std::vector<uint32_t> palette;  // 0x00BBGGRR
    std::vector<uint8_t> index;     // palette pictures: index per pixel
    std::vector<uint8_t> grey;      // grey pictures
    std::vector<uint32_t> rgb;      // true colour pictures

    uint32_t ColourAt(int x, int y) const;
    uint8_t IndexAt(int x, int y) const { return index[size_t(y * width + x)]; }
    uint8_t GreyAt(int x, int y) const { return grey[size_t(y * width + x)]; }
    uint32_t RgbAt(int x, int y) const { return rgb[size_t(y * width + x)]; }
};

Picture PalettePicture(int colours, int width = 13, int height = 7);
Picture BlackWhitePicture(int width = 13, int height = 7);   // palette black, white
Picture GreyPicture(int levels = 256, int width = 13, int height = 7); // levels: 2, 4, 16, 256 evenly spread
Picture RgbPicture(int width = 13, int height = 7);
// 32 x 32 in four flat 16 x 16 quarters, which JPEG keeps almost exactly.
Picture QuarterPicture(bool grey);
// A channel of `bits` bits scaled to 8 bits, as readers of 15- and 16-bit pixels do.
inline int Widen(int v, int bits) { return v * 255 / ((1 << bits) - 1); }
// A colour as a file of 5 bits per channel stores and gives it back.
uint32_t Through555(uint32_t c);

// ---- library encoders ----

struct PngOptions {
    int colourType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    bool alpha = false; // add an alpha channel to grey or RGB
    uint32_t pelsPerMeterX = 0, pelsPerMeterY = 0;
    int significantBits = 0;         // an sBIT chunk for grey, unless 0
    std::vector<uint16_t> samples{}; // 16-bit grey: these samples (rows from the top), not the picture's
};
Bytes EncodePng(const Picture& p, const PngOptions& o);
// A 16-bit grey PNG of the given samples (rows from the top), with an sBIT
// chunk of `significantBits` unless it is 0.
Bytes EncodeGreyPng16(int width, int height, const std::vector<uint16_t>& samples, int significantBits);

struct JpegOptions {
    bool grey = false;
    int densityUnit = 0; // 0 none, 1 per inch, 2 per centimetre
    int densityX = 1, densityY = 1;
    bool progressive = false;
    Bytes exif{};      // an APP1 payload, written when not empty
    Bytes photoshop{}; // an APP13 payload, written when not empty
};
Bytes EncodeJpeg(const Picture& p, const JpegOptions& o);

// The EXIF block of a scanner: the first directory holds XResolution and
// YResolution as the given fractions and, unless `unit` is 0,
// ResolutionUnit (2 inches, 3 centimetres), in either byte order.
Bytes ExifBlock(uint32_t xNumerator, uint32_t xDenominator, uint32_t yNumerator, uint32_t yDenominator, int unit,
                bool bigEndian = false);
// The same block with both resolutions stored as whole numbers of the
// given type (3 SHORT, 4 LONG, 9 SLONG) in the entries themselves, and the
// unit as a whole number of its own type (SHORT as the format defines it).
Bytes ExifWholeNumberBlock(uint16_t type, uint32_t x, uint32_t y, int unit, bool bigEndian = false,
                           uint16_t unitType = 3);
// The Photoshop block: a caption resource of odd size, then the resolution
// resource with both resolutions in pixels per inch (16.16 fixed point).
Bytes PhotoshopBlock(double horizontalDpi, double verticalDpi);

struct TiffOptions {
    int photometric = 1; // PHOTOMETRIC_*
    int bitsPerSample = 8;
    int compression = 1; // COMPRESSION_*
    int predictor = 1;
    bool tiled = false;
    bool separatePlanes = false;
    int orientation = 1;
    float resolutionX = 0, resolutionY = 0;
    int resolutionUnit = 2;
    int rowsPerStrip = 0; // 0: the whole picture in one strip
};
Bytes EncodeTiff(const Picture& p, const TiffOptions& o);

// A TIFF written sample by sample: `samples` holds width x height x
// samplesPerPixel values in the order the file stores them (first stored
// row first), packed at bitsPerSample bits from the most significant bit
// (16-bit samples as libtiff writes them).
struct RawTiff {
    int width = 1, height = 1;
    int photometric = 1; // PHOTOMETRIC_*
    int bitsPerSample = 8;
    int samplesPerPixel = 1;
    int extraSample = -1; // EXTRASAMPLE_* of the last sample, -1 for none
    int compression = 1;
    int orientation = 1;
    double smaxSampleValue = 0; // written when above 0
    float resolutionX = 0, resolutionY = 0; // dots per inch, written when above 0
    std::vector<uint16_t> samples;
};
Bytes EncodeRawTiff(const RawTiff& t);

// A grey picture as YCbCr subsampled 2 x 2 (blue and red differences 128),
// deflate-compressed, in strips of `rowsPerStrip` rows.
Bytes EncodeYCbCrTiff(const Picture& grey, int rowsPerStrip);
// A picture as an old-style JPEG TIFF (compression 6): the whole JPEG
// stream, YCbCr subsampled 2 x 2, as its one strip and its interchange format.
Bytes EncodeOldJpegTiff(const Picture& p);

struct GifOptions {
    bool interlaced = false;
};
Bytes EncodeGif(const Picture& p, const GifOptions& o);

// ---- hand-made files ----

struct BmpOptions {
    int bits = 8;            // 1, 4, 8, 16, 24, 32
    int compression = 0;     // 0, 1 (RLE8), 2 (RLE4), 3 (bit fields)
    bool topDown = false;
    bool coreHeader = false; // the 12-byte OS/2 header
    uint32_t masks[3] = {0, 0, 0};
    int32_t pelsPerMeterX = 0, pelsPerMeterY = 0;
};
Bytes EncodeBmp(const Picture& p, const BmpOptions& o);
// A BMP file with its pixel offset field set to `offset`.
Bytes WithPixelOffset(Bytes bmp, uint32_t offset);
// A palette BMP of 40-byte header that keeps only the first `entries` of
// its colour table, its pixel offset right after them and its header unchanged.
Bytes WithColourTableCut(Bytes bmp, int entries);

struct PcxOptions {
    int bitsPerPlane = 8;
    int planes = 1;
    int dpiX = 0, dpiY = 0;
};
Bytes EncodePcx(const Picture& p, const PcxOptions& o);

struct TgaOptions {
    int type = 2; // 1, 2, 3, 9, 10, 11
    int depth = 24;
    bool topDown = false;
    bool rightToLeft = false;
    int mapEntryBits = 24;
};
Bytes EncodeTga(const Picture& p, const TgaOptions& o);

// ---- helpers ----

std::string TempPath(const std::string& name);
void WriteFile(const std::string& path, const Bytes& bytes);

} // namespace fixtures
