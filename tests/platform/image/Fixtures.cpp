/*
 * Builds small reference pictures from fixed formulas and encodes them as PNG, JPEG, TIFF, GIF,
 * BMP, PCX and TGA bytes, along with hand-made EXIF and Photoshop resolution blocks. A Picture
 * holds palette indices, grey levels or RGB colours, and the encoders read its pixels through
 * ColourAt, IndexAt and GreyAt, so one picture can feed several formats. PNG, JPEG and GIF go
 * through their libraries into memory, while libtiff writes a file under TempPath that is read
 * back and removed. The rest is assembled byte by byte with Put16, Put32, Set16 and PutOrdered,
 * with option structs choosing each variant.
 */
#include "Fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

namespace fixtures {

// ---- reference pictures ----

uint32_t Picture::ColourAt(int x, int y) const
{
    // Palette pictures are tested first, so colours > 0 wins over any grey samples; grey is
    // repeated on all three channels, and only a picture with neither falls back to its RGB
    // samples.
    if (colours > 0)
        return palette[IndexAt(x, y)];
    if (!grey.empty()) {
        const int g = GreyAt(x, y);
        return Colour(g, g, g);
    }
    return RgbAt(x, y);
}

// Entry 0 is black and the others come from fixed multipliers masked to 0..255. Each pixel's index
// is (x*7 + y*31) % colours, so neighbours differ: with 16 colours, (1, 1) gives 38 % 16 = 6.
// `colours` must be at least 1, since it is a divisor.
Picture PalettePicture(int colours, int width, int height)
{
    Picture p;
    p.width = width, p.height = height, p.colours = colours;
    for (int i = 0; i < colours; ++i)
        p.palette.push_back(i == 0 ? 0 : Colour((i * 37 + 11) & 255, (i * 91 + 7) & 255, (i * 53 + 3) & 255));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.index.push_back(uint8_t((x * 7 + y * 31) % colours));
    return p;
}

// Index 1, white, wherever (x + y) % 3 == 0, for example (0, 0), (1, 2) and (2, 1); black
// elsewhere.
Picture BlackWhitePicture(int width, int height)
{
    Picture p;
    p.width = width, p.height = height, p.colours = 2;
    p.palette = {Colour(0, 0, 0), Colour(255, 255, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.index.push_back((x + y) % 3 == 0 ? 1 : 0);
    return p;
}

// Levels are whole multiples of step = 255 / (levels − 1): 4 levels give 0, 85, 170, 255, while 3
// levels give 0, 127, 254 because the division truncates. `levels` must be at least 2.
Picture GreyPicture(int levels, int width, int height)
{
    Picture p;
    p.width = width, p.height = height;
    const int step = 255 / (levels - 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.grey.push_back(uint8_t(step * ((x * 3 + y * 5) % levels)));
    return p;
}

// Each channel is a linear formula in x and y masked with & 255, so values wrap instead of
// saturating; a negative blue term wraps too, as −1 & 255 = 255.
Picture RgbPicture(int width, int height)
{
    Picture p;
    p.width = width, p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgb.push_back(Colour((x * 19) & 255, (y * 35 + 10) & 255, (255 - x * 9 - y * 5) & 255));
    return p;
}

// Four flat 16 × 16 quadrants numbered q = (y / 16) * 2 + x / 16: top-left 0, top-right 1,
// bottom-left 2, bottom-right 3, so (20, 5) is in quadrant 1. With `grey` only grey samples are
// filled, otherwise only RGB.
Picture QuarterPicture(bool grey)
{
    Picture p;
    p.width = p.height = 32;
    const uint32_t colours[4] = {Colour(200, 40, 40), Colour(40, 180, 60), Colour(30, 60, 220), Colour(128, 128, 128)};
    const uint8_t greys[4] = {30, 100, 170, 240};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int q = (y / 16) * 2 + x / 16;
            if (grey)
                p.grey.push_back(greys[q]);
            else
                p.rgb.push_back(colours[q]);
        }
    return p;
}

// Keeps the top five bits of each channel (200 >> 3 = 25) and passes each to Widen with a width of
// 5.
uint32_t Through555(uint32_t c)
{
    return Colour(Widen(Red(c) >> 3, 5), Widen(Green(c) >> 3, 5), Widen(Blue(c) >> 3, 5));
}

namespace {

// Little-endian, low byte first; only the low 16 bits of v are written.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Overwrites two bytes in place, little-endian; `at + 1` must already lie inside b.
void Set16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Values of `bits` bits each, packed from the most significant bit.
Bytes Pack(const std::vector<unsigned>& values, int bits)
{
    // Eight-bit values are simply truncated to a byte each. Otherwise each value is shifted into
    // its byte from the top: for bits = 4 and {1, 2, 3} the output is 0x12, 0x30. This needs bits
    // to divide 8 (1, 2 or 4), so no value straddles two bytes, and each value to fit in `bits`.
    if (bits == 8) {
        Bytes out;
        for (unsigned v : values)
            out.push_back(uint8_t(v));
        return out;
    }
    Bytes out((values.size() * size_t(bits) + 7) / 8, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t bit = i * size_t(bits);
        out[bit / 8] |= uint8_t(values[i] << (8 - bits - int(bit % 8)));
    }
    return out;
}

std::vector<unsigned> IndexRow(const Picture& p, int y)
{
    std::vector<unsigned> row;
    for (int x = 0; x < p.width; ++x)
        row.push_back(p.IndexAt(x, y));
    return row;
}

// Grey levels of a row brought down to `bits` bits.
std::vector<unsigned> GreyRow(const Picture& p, int y, int bits)
{
    // Below 8 bits each level is divided by 255 / (2^bits − 1), matching the steps of GreyPicture:
    // with 2 bits the divisor is 85, so 170 becomes 2.
    std::vector<unsigned> row;
    for (int x = 0; x < p.width; ++x)
        row.push_back(bits >= 8 ? p.GreyAt(x, y) : p.GreyAt(x, y) / (255 / ((1 << bits) - 1)));
    return row;
}

// Reads the whole file as bytes; a path that cannot be opened gives an empty vector.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// ---- PNG ----

namespace {

// libpng's write callback: appends each chunk to the Bytes that EncodePng registered as the io
// pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}
// libpng's error callback jumps back to the setjmp in EncodePng, which frees the structures and
// throws.
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Palette rows are packed indices. Other rows hold one sample per channel: RGB from ColourAt when
// the colour type has colour, otherwise grey, where a palette picture gives index × 255 (0 or 255
// for black and white). Alpha rises by 20 per column and wraps in uint8_t, so x = 13 gives 260 →
// 4. For depths below 8 the built row is dropped and grey levels are packed instead.
Bytes PngRow(const Picture& p, const PngOptions& o, int y)
{
    if (o.colourType == PNG_COLOR_TYPE_PALETTE)
        return Pack(IndexRow(p, y), o.bitDepth);
    Bytes row;
    for (int x = 0; x < p.width; ++x) {
        std::vector<unsigned> samples;
        if (o.colourType & PNG_COLOR_MASK_COLOR) {
            const uint32_t c = p.ColourAt(x, y);
            samples = {unsigned(Red(c)), unsigned(Green(c)), unsigned(Blue(c))};
        } else {
            samples = {p.colours ? p.IndexAt(x, y) * 255u : p.GreyAt(x, y)};
        }
        if (o.alpha)
            samples.push_back(unsigned(x * 20));
        for (unsigned s : samples) {
            row.push_back(uint8_t(s));
            if (o.bitDepth == 16)
                row.push_back(uint8_t(s)); // s * 257: the high byte is s
        }
    }
    if (o.bitDepth < 8) // grey of fewer bits
        return Pack(GreyRow(p, y, o.bitDepth), o.bitDepth);
    return row;
}

// Row y of 16-bit samples, most significant byte first as PNG stores them.
Bytes SampleRow(const std::vector<uint16_t>& samples, int width, int y)
{
    // Each 16-bit value goes out high byte first, 0x1234 as 0x12, 0x34; `samples` must hold width
    // × height values, row by row.
    Bytes row;
    for (int x = 0; x < width; ++x) {
        const uint16_t v = samples[size_t(y * width + x)];
        row.insert(row.end(), {uint8_t(v >> 8), uint8_t(v)});
    }
    return row;
}

} // namespace

// The structures are created, setjmp is armed before any call that can fail, the header and the
// PLTE, pHYs and sBIT chunks are set before png_write_info, and all rows are written at once. The
// row buffers stay in `rows` so the pointers handed to png_write_image remain valid. The alpha
// flag adds the alpha bit to the colour type.
Bytes EncodePng(const Picture& p, const PngOptions& o)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows;
    // Any later libpng failure longjmps here through PngFail; the structures are destroyed and the
    // failure becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encoder failed");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    int type = o.colourType;
    if (o.alpha)
        type |= PNG_COLOR_MASK_ALPHA;
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), o.bitDepth, type,
                 o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (o.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        for (uint32_t c : p.palette)
            colours.push_back({uint8_t(Red(c)), uint8_t(Green(c)), uint8_t(Blue(c))});
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    }
    // pHYs is written only when the X density is nonzero, with the Y density taken as given.
    if (o.pelsPerMeterX)
        png_set_pHYs(png, info, o.pelsPerMeterX, o.pelsPerMeterY, PNG_RESOLUTION_METER);
    // Only the grey field of sBIT is set, which suits grey colour types.
    if (o.significantBits) {
        png_color_8 bits{};
        bits.gray = png_byte(o.significantBits);
        png_set_sBIT(png, info, &bits);
    }
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y)
        rows.push_back(o.samples.empty() ? PngRow(p, o, y) : SampleRow(o.samples, p.width, y));
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The picture carries only the size; every pixel comes from `samples` through SampleRow.
Bytes EncodeGreyPng16(int width, int height, const std::vector<uint16_t>& samples, int significantBits)
{
    Picture p;
    p.width = width, p.height = height;
    PngOptions o{PNG_COLOR_TYPE_GRAY, 16};
    o.samples = samples, o.significantBits = significantBits;
    return EncodePng(p, o);
}

// ---- JPEG ----

Bytes EncodeJpeg(const Picture& p, const JpegOptions& o)
{
    // libjpeg compresses into a buffer that jpeg_mem_dest allocates and grows; it is copied into
    // `out` before being freed. Quality is fixed at 95 and the JFIF density comes from the
    // options.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(p.width);
    info.image_height = JDIMENSION(p.height);
    info.input_components = o.grey ? 1 : 3;
    info.in_color_space = o.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (o.progressive)
        jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    info.density_unit = UINT8(o.densityUnit);
    info.X_density = UINT16(o.densityX);
    info.Y_density = UINT16(o.densityY);
    jpeg_start_compress(&info, TRUE);
    // Markers have to be written after jpeg_start_compress and before the first scanline; the EXIF
    // block becomes APP1 and the Photoshop block APP13, each as given.
    if (!o.exif.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, o.exif.data(), unsigned(o.exif.size()));
    if (!o.photoshop.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 13, o.photoshop.data(), unsigned(o.photoshop.size()));
    // Sized for three samples per pixel; a grey picture uses only the first width bytes.
    Bytes row(size_t(p.width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < p.width; ++x) {
            if (o.grey) {
                row[size_t(x)] = p.GreyAt(x, y);
            } else {
                const uint32_t c = p.ColourAt(x, y);
                row[3 * size_t(x)] = uint8_t(Red(c)), row[3 * size_t(x) + 1] = uint8_t(Green(c)),
                                row[3 * size_t(x) + 2] = uint8_t(Blue(c));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

namespace {

// Writes the low `bytes` bytes of v, most significant first when bigEndian: 42 over 2 bytes is 00
// 2A big-endian, 2A 00 little-endian.
void PutOrdered(Bytes& b, uint32_t v, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * (bigEndian ? bytes - 1 - i : i))));
}

// An EXIF block whose first directory holds XResolution and YResolution of
// `type`, with the given values in their entries (`fieldBytes` of the four),
// then ResolutionUnit unless `unit` is 0; `data` follows the directory.
Bytes ExifResolutionDirectory(uint16_t type, uint32_t xField, uint32_t yField, int fieldBytes, int unit,
                              uint16_t unitType, bool bigEndian, std::initializer_list<uint32_t> data)
{
    // The header points to a directory right after itself (offset 8, counted from the byte-order
    // mark at 6). Each 12-byte entry holds tag, type, a count of 1 and a four-byte value field
    // whose first `fieldBytes` carry the value and the rest zeros. A nonzero unit adds a third
    // entry, whose value takes 2 bytes when unitType is 3 and 4 otherwise.
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    b.insert(b.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    auto put = [&](uint32_t v, int bytes) { PutOrdered(b, v, bytes, bigEndian); };
    put(42, 2);
    put(8, 4);
    put(unit ? 3 : 2, 2);
    put(0x011A, 2), put(type, 2), put(1, 4), put(xField, fieldBytes), put(0, 4 - fieldBytes);
    put(0x011B, 2), put(type, 2), put(1, 4), put(yField, fieldBytes), put(0, 4 - fieldBytes);
    if (unit) {
        const int unitBytes = unitType == 3 ? 2 : 4;
        put(0x0128, 2), put(unitType, 2), put(1, 4), put(uint32_t(unit), unitBytes), put(0, 4 - unitBytes);
    }
    put(0, 4); // no further directory
    for (uint32_t v : data)
        put(v, 4);
    return b;
}

} // namespace

Bytes ExifBlock(uint32_t xNumerator, uint32_t xDenominator, uint32_t yNumerator, uint32_t yDenominator, int unit,
                bool bigEndian)
{
    // With a unit, 8 + 2 + 12 × 3 + 4 = 50, which is byte 56 of the block after the six-byte Exif
    // prefix; without one, 38. The X rational sits there and the Y rational 8 bytes later, each
    // numerator then denominator.
    const uint32_t rationals = 8 + 2 + 12 * (unit ? 3 : 2) + 4; // after the header, the directory, the link
    return ExifResolutionDirectory(5, rationals, rationals + 8, 4, unit, 3, bigEndian,
                                   {xNumerator, xDenominator, yNumerator, yDenominator});
}

Bytes ExifWholeNumberBlock(uint16_t type, uint32_t x, uint32_t y, int unit, bool bigEndian, uint16_t unitType)
{
    // Type 3 values fill two bytes of their field and other types four, so x and y sit directly in
    // the entries with no data after the directory.
    return ExifResolutionDirectory(type, x, y, type == 3 ? 2 : 4, unit, unitType, bigEndian, {});
}

// After the NUL-terminated signature come resources, each '8BIM', a big-endian id, an empty name
// padded to two bytes, a big-endian size and the data padded to an even length. The three-byte
// caption therefore spans 14..29, putting the resolution resource at 30 and its data at 42.
Bytes PhotoshopBlock(double horizontalDpi, double verticalDpi)
{
    const std::string signature = "Photoshop 3.0";
    Bytes b(signature.begin(), signature.end());
    b.push_back(0);
    auto resource = [&](uint16_t id, const Bytes& data) {
        b.insert(b.end(), {'8', 'B', 'I', 'M'});
        PutOrdered(b, id, 2, true);
        b.insert(b.end(), {0, 0}); // an empty name, padded
        PutOrdered(b, uint32_t(data.size()), 4, true);
        b.insert(b.end(), data.begin(), data.end());
        if (data.size() & 1)
            b.push_back(0);
    };
    resource(0x0404, {0x1C, 0x02, 0x78}); // a caption, of odd size
    Bytes resolution;
    // Each axis is a 16.16 fixed-point number truncated to whole units of 1/65536: 100.5 dpi
    // becomes 6586368, that is 0x00648000.
    auto fixed = [&](double v) { PutOrdered(resolution, uint32_t(v * 65536), 4, true); };
    fixed(horizontalDpi);
    PutOrdered(resolution, 1, 2, true); // shown in pixels per inch
    PutOrdered(resolution, 2, 2, true); // widths shown in centimetres
    fixed(verticalDpi);
    PutOrdered(resolution, 1, 2, true);
    PutOrdered(resolution, 2, 2, true);
    resource(0x03ED, resolution);
    return b;
}

// ---- TIFF ----

namespace {

// Two-colour pictures become one bit per pixel, inverted for MINISWHITE. Other grey rows are
// brought to `bitsPerSample` by GreyRow and, for MINISWHITE, subtracted from the top value (255,
// or 2^bits − 1 below 8 bits). 16-bit samples are the 8-bit value × 257, so 200 becomes 51400,
// stored in the machine's byte order.
Bytes TiffRow(const Picture& p, const TiffOptions& o, int y)
{
    switch (o.photometric) {
    case PHOTOMETRIC_PALETTE:
        return Pack(IndexRow(p, y), o.bitsPerSample);
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: {
        const bool white = o.photometric == PHOTOMETRIC_MINISWHITE;
        if (p.colours == 2) { // bilevel
            std::vector<unsigned> bits;
            for (int x = 0; x < p.width; ++x)
                bits.push_back(white ? 1u - p.IndexAt(x, y) : p.IndexAt(x, y));
            return Pack(bits, 1);
        }
        std::vector<unsigned> row = GreyRow(p, y, o.bitsPerSample);
        if (white)
            for (auto& v : row)
                v = (o.bitsPerSample >= 8 ? 255u : (1u << o.bitsPerSample) - 1) - v;
        if (o.bitsPerSample == 16) {
            Bytes out;
            for (unsigned v : row) {
                const uint16_t s = uint16_t(v * 257);
                out.insert(out.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 2);
            }
            return out;
        }
        return Pack(row, o.bitsPerSample);
    }
    default: { // RGB, interleaved
        Bytes out;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.ColourAt(x, y);
            for (int v : {Red(c), Green(c), Blue(c)}) {
                if (o.bitsPerSample == 16) {
                    const uint16_t s = uint16_t(v * 257);
                    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 2);
                } else {
                    out.push_back(uint8_t(v));
                }
            }
        }
        return out;
    }
    }
}

// Rows are built once, then copied into 16 × 16 tiles left to right, top to bottom. Each tile is
// cleared first, so any part past the right or bottom edge stays zero: for a width of 20 the
// second tile column copies 4 pixels per row. pixelBytes needs bitsPerSample to be a multiple of
// 8.
void WriteTiffTiles(TIFF* tif, const Picture& p, const TiffOptions& o, int spp)
{
    const int tile = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
    const size_t pixelBytes = size_t(spp) * size_t(o.bitsPerSample) / 8;
    std::vector<Bytes> rows;
    for (int y = 0; y < p.height; ++y)
        rows.push_back(TiffRow(p, o, y));
    Bytes buffer(size_t(TIFFTileSize(tif)));
    for (int ty = 0; ty < p.height; ty += tile)
        for (int tx = 0; tx < p.width; tx += tile) {
            std::fill(buffer.begin(), buffer.end(), 0);
            for (int y = ty; y < std::min(p.height, ty + tile); ++y) {
                const size_t n = size_t(std::min(tile, p.width - tx)) * pixelBytes;
                std::memcpy(buffer.data() + size_t(y - ty) * tile * pixelBytes, rows[size_t(y)].data() + size_t(tx) * pixelBytes, n);
            }
            TIFFWriteTile(tif, buffer.data(), uint32_t(tx), uint32_t(ty), 0, 0);
        }
}

} // namespace

// libtiff writes to a path, so the file is made under TempPath, closed, read back and removed.
Bytes EncodeTiff(const Picture& p, const TiffOptions& o)
{
    const std::string path = TempPath("fixture.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + path);
    const int spp = o.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, o.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, o.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, o.orientation);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, o.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // JPEG compression is declared as YCbCr, with JPEGCOLORMODE_RGB so libtiff converts the RGB
    // rows it is given.
    if (o.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, o.photometric);
    }
    if (o.predictor != 1)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, o.predictor);
    if (o.resolutionX > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, o.resolutionX);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, o.resolutionY);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, o.resolutionUnit);
    }
    // The colour map has 2^bitsPerSample entries of 16 bits; palette colours are scaled by 257 so
    // 255 becomes 65535, and unused entries stay black.
    if (o.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> r(size_t(1) << o.bitsPerSample), g(r.size()), b(r.size());
        for (size_t i = 0; i < p.palette.size(); ++i) {
            r[i] = uint16_t(Red(p.palette[i]) * 257);
            g[i] = uint16_t(Green(p.palette[i]) * 257);
            b[i] = uint16_t(Blue(p.palette[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    if (o.tiled) {
        WriteTiffTiles(tif, p, o, spp);
    } else {
        // A rowsPerStrip of 0 puts the whole picture in one strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, o.rowsPerStrip ? o.rowsPerStrip : p.height);
        // Separate planes are written one whole plane after the other.
        for (int s = 0; s < (o.separatePlanes ? spp : 1); ++s)
            for (int y = 0; y < p.height; ++y) {
                // With ORIENTATION_BOTLEFT the picture's last row is written first, so a reader
                // that honours the orientation gets the picture back upright.
                const int row = o.orientation == ORIENTATION_BOTLEFT ? p.height - 1 - y : y;
                Bytes line = TiffRow(p, o, row);
                // Keeps sample s of each pixel, one byte per sample, so this path holds only for
                // 8-bit samples.
                if (o.separatePlanes) {
                    Bytes plane;
                    for (int x = 0; x < p.width; ++x)
                        plane.push_back(line[size_t(x * spp + s)]);
                    line = plane;
                }
                TIFFWriteScanline(tif, line.data(), uint32_t(y), uint16_t(s));
            }
    }
    TIFFClose(tif);
    Bytes out = ReadAll(path);
    std::filesystem::remove(path);
    return out;
}

namespace {

// Values of up to 16 bits each, packed from the most significant bit.
Bytes PackWide(const uint16_t* values, size_t count, int bits)
{
    // Unlike Pack, values may cross byte boundaries because each bit is placed on its own: 12-bit
    // values 0xABC, 0x123 become AB C1 23.
    Bytes out((count * size_t(bits) + 7) / 8, 0);
    size_t bit = 0;
    for (size_t i = 0; i < count; ++i)
        for (int b = bits - 1; b >= 0; --b, ++bit)
            if ((values[i] >> b) & 1u)
                out[bit / 8] |= uint8_t(0x80 >> (bit % 8));
    return out;
}

// Throws instead of returning null, so callers set fields without checking.
TIFF* OpenTiffForWriting(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + path);
    return tif;
}

// Closing flushes the file before it is read back; the file is removed afterwards.
Bytes CloseAndRead(TIFF* tif, const std::string& path)
{
    TIFFClose(tif);
    Bytes out = ReadAll(path);
    std::filesystem::remove(path);
    return out;
}

} // namespace

Bytes EncodeRawTiff(const RawTiff& t)
{
    // Each row takes width × samplesPerPixel values from t.samples, row by row, all in one strip.
    // 16-bit values are copied as they lie in memory; other depths are packed by PackWide. The
    // extra-sample, maximum-value and resolution tags are written only when set (≥ 0, > 0 and >
    // 0), resolution always per inch.
    const std::string path = TempPath("raw.tif");
    TIFF* tif = OpenTiffForWriting(path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, t.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, t.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, t.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, t.samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, t.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, t.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, t.orientation);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.height);
    if (t.extraSample >= 0) {
        const uint16_t type = uint16_t(t.extraSample);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    if (t.smaxSampleValue > 0)
        TIFFSetField(tif, TIFFTAG_SMAXSAMPLEVALUE, t.smaxSampleValue);
    if (t.resolutionX > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, t.resolutionX);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, t.resolutionY);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const size_t perRow = size_t(t.width) * size_t(t.samplesPerPixel);
    for (int y = 0; y < t.height; ++y) {
        const uint16_t* row = t.samples.data() + size_t(y) * perRow;
        Bytes line;
        if (t.bitsPerSample == 16)
            line.assign(reinterpret_cast<const uint8_t*>(row), reinterpret_cast<const uint8_t*>(row + perRow));
        else
            line = PackWide(row, perRow, t.bitsPerSample);
        TIFFWriteScanline(tif, line.data(), uint32_t(y), 0);
    }
    return CloseAndRead(tif, path);
}

Bytes EncodeYCbCrTiff(const Picture& grey, int rowsPerStrip)
{
    // Both differences are 128, the neutral value, so only the grey levels carry the picture. Each
    // strip is encoded directly from rowsPerStrip rows, and rowsPerStrip must be even for every
    // strip to hold whole blocks.
    const std::string path = TempPath("ycbcr.tif");
    TIFF* tif = OpenTiffForWriting(path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, grey.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, grey.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Blocks of 2 x 2 pixels: the four luma samples, then the two differences.
    const int blocksAcross = (grey.width + 1) / 2;
    // Coordinates past the last column or row are clamped, so an odd size repeats the edge pixel:
    // width 5 gives three blocks, the last using column 4 twice.
    auto luma = [&](int x, int y) { return grey.GreyAt(std::min(x, grey.width - 1), std::min(y, grey.height - 1)); };
    uint32_t strip = 0;
    for (int top = 0; top < grey.height; top += rowsPerStrip, ++strip) {
        Bytes data;
        for (int y = top; y < std::min(grey.height, top + rowsPerStrip); y += 2)
            for (int b = 0; b < blocksAcross; ++b)
                data.insert(data.end(), {luma(2 * b, y), luma(2 * b + 1, y), luma(2 * b, y + 1), luma(2 * b + 1, y + 1),
                                         128, 128});
        TIFFWriteEncodedStrip(tif, strip, data.data(), tmsize_t(data.size()));
    }
    return CloseAndRead(tif, path);
}

namespace {

// One 12-byte little-endian directory entry; the value is always written as four bytes, so short
// values go in the low half.
void PutTiffEntry(Bytes& b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    Put32(b, value);
}

} // namespace

// The whole TIFF is built by hand: an eight-byte header, one directory of 13 entries at offset 8,
// then three BitsPerSample shorts and the complete JPEG stream, which both the strip offset and
// the JPEG interchange tags point to. Entries must stay in ascending tag order, and kEntries must
// match their number when one is added.
Bytes EncodeOldJpegTiff(const Picture& p)
{
    const Bytes jpeg = EncodeJpeg(p, JpegOptions{});
    constexpr uint16_t kShort = 3, kLong = 4;
    constexpr uint32_t kEntries = 13;
    // bitsAt = 8 + 2 + 12 × 13 + 4 = 170, and jpegAt = 176 after the three two-byte values.
    const uint32_t ifd = 8, bitsAt = ifd + 2 + 12 * kEntries + 4, jpegAt = bitsAt + 6;
    Bytes b = {'I', 'I', 42, 0};
    Put32(b, ifd);
    Put16(b, kEntries);
    PutTiffEntry(b, TIFFTAG_IMAGEWIDTH, kLong, 1, uint32_t(p.width));
    PutTiffEntry(b, TIFFTAG_IMAGELENGTH, kLong, 1, uint32_t(p.height));
    PutTiffEntry(b, TIFFTAG_BITSPERSAMPLE, kShort, 3, bitsAt);
    PutTiffEntry(b, TIFFTAG_COMPRESSION, kShort, 1, COMPRESSION_OJPEG);
    PutTiffEntry(b, TIFFTAG_PHOTOMETRIC, kShort, 1, PHOTOMETRIC_YCBCR);
    PutTiffEntry(b, TIFFTAG_STRIPOFFSETS, kLong, 1, jpegAt);
    PutTiffEntry(b, TIFFTAG_SAMPLESPERPIXEL, kShort, 1, 3);
    PutTiffEntry(b, TIFFTAG_ROWSPERSTRIP, kLong, 1, uint32_t(p.height));
    PutTiffEntry(b, TIFFTAG_STRIPBYTECOUNTS, kLong, 1, uint32_t(jpeg.size()));
    PutTiffEntry(b, TIFFTAG_PLANARCONFIG, kShort, 1, PLANARCONFIG_CONTIG);
    PutTiffEntry(b, TIFFTAG_JPEGIFOFFSET, kLong, 1, jpegAt);
    PutTiffEntry(b, TIFFTAG_JPEGIFBYTECOUNT, kLong, 1, uint32_t(jpeg.size()));
    // Two shorts packed into the four-byte field: 2 | 2 << 16 is written as 02 00 02 00.
    PutTiffEntry(b, TIFFTAG_YCBCRSUBSAMPLING, kShort, 2, 2 | 2 << 16);
    Put32(b, 0); // no further directory
    for (int i = 0; i < 3; ++i)
        Put16(b, 8);
    b.insert(b.end(), jpeg.begin(), jpeg.end());
    return b;
}

// ---- GIF ----

namespace {

// giflib's output callback; returning `length` reports every byte as written.
int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

// A global colour map from the palette, one image covering the screen, and lines handed over in
// stored order. Interlaced GIFs store four passes: every eighth row from 0, every eighth from 4,
// every fourth from 2, every second from 1, so a height of 10 is written 0, 8, 4, 2, 6, 1, 3, 5,
// 7, 9. The map is freed only after the file is closed.
Bytes EncodeGif(const Picture& p, const GifOptions& o)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    std::vector<GifColorType> colours;
    for (uint32_t c : p.palette)
        colours.push_back({GifByteType(Red(c)), GifByteType(Green(c)), GifByteType(Blue(c))});
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    EGifPutScreenDesc(gif, p.width, p.height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, p.width, p.height, o.interlaced, nullptr);
    std::vector<int> order;
    if (o.interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < p.height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < p.height; ++y)
            order.push_back(y);
    }
    for (int y : order) {
        std::vector<GifPixelType> line;
        for (int x = 0; x < p.width; ++x)
            line.push_back(p.IndexAt(x, y));
        EGifPutLine(gif, line.data(), p.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// ---- BMP ----

namespace {

// Up to 8 bits the row is packed palette indices; 24 bits are blue, green, red. 16 bits use 5-6-5
// only for bitfields whose green mask is 0x07E0, otherwise 5-5-5: red 255, green 128, blue 0 gives
// 0x7E00 as 5-5-5 and 0xFC00 as 5-6-5. 32 bits carry 0xFF on top, with red in the low byte for
// bitfields and blue there otherwise.
Bytes BmpRowPixels(const Picture& p, const BmpOptions& o, int y)
{
    if (o.bits <= 8)
        return Pack(IndexRow(p, y), o.bits);
    Bytes row;
    for (int x = 0; x < p.width; ++x) {
        const uint32_t c = p.ColourAt(x, y);
        const unsigned r = unsigned(Red(c)), g = unsigned(Green(c)), b = unsigned(Blue(c));
        if (o.bits == 24) {
            row.insert(row.end(), {uint8_t(b), uint8_t(g), uint8_t(r)});
        } else if (o.bits == 16) {
            const bool six = o.compression == 3 && o.masks[1] == 0x07E0;
            const uint32_t v = six ? ((r >> 3) << 11 | (g >> 2) << 5 | b >> 3) : ((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
            Put16(row, v);
        } else if (o.compression == 3) { // 32 bits, red in the low byte
            Put32(row, r | g << 8 | b << 16 | 0xFF000000u);
        } else {
            Put32(row, b | g << 8 | r << 16 | 0xFF000000u);
        }
    }
    return row;
}

// Even rows in absolute mode, odd rows in runs; end of line after each row.
Bytes BmpRunLength(const Picture& p, const BmpOptions& o)
{
    // Compression 2 means four-bit indices, anything else here eight-bit. Rows go bottom-up. An
    // absolute row is 0, the pixel count, then the packed indices padded to an even byte count, so
    // the width must fit in one byte. A run is a count of up to 255 and the index, doubled into
    // both nibbles for four bits: index 5 becomes 0x55. The bitmap ends with 0 1.
    const bool four = o.compression == 2;
    Bytes out;
    for (int y = p.height - 1; y >= 0; --y) {
        const std::vector<unsigned> row = IndexRow(p, y);
        if (y % 2 == 0) {
            out.push_back(0);
            out.push_back(uint8_t(row.size()));
            const Bytes packed = Pack(row, four ? 4 : 8);
            out.insert(out.end(), packed.begin(), packed.end());
            if (packed.size() & 1)
                out.push_back(0);
        } else {
            for (size_t x = 0; x < row.size();) {
                size_t n = 1;
                while (x + n < row.size() && row[x + n] == row[x] && n < 255)
                    ++n;
                out.push_back(uint8_t(n));
                out.push_back(four ? uint8_t(row[x] << 4 | row[x]) : uint8_t(row[x]));
                x += n;
            }
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

} // namespace

// Either a 12-byte core header with 16-bit sizes or a 40-byte info header, followed for bitfields
// by o.masks, then for depths up to 8 a table of 2^bits colours (three bytes each with the core
// header, four otherwise), black past the palette. A negative height marks top-down rows. The
// 14-byte file header goes first, with the total size and the pixel offset 14 + info size.
Bytes EncodeBmp(const Picture& p, const BmpOptions& o)
{
    Bytes info;
    const int colours = o.bits <= 8 ? 1 << o.bits : 0;
    if (o.coreHeader) {
        Put32(info, 12);
        Put16(info, uint32_t(p.width));
        Put16(info, uint32_t(p.height));
        Put16(info, 1);
        Put16(info, uint32_t(o.bits));
    } else {
        Put32(info, 40);
        Put32(info, uint32_t(p.width));
        Put32(info, uint32_t(o.topDown ? -p.height : p.height));
        Put16(info, 1);
        Put16(info, uint32_t(o.bits));
        Put32(info, uint32_t(o.compression));
        Put32(info, 0);
        Put32(info, uint32_t(o.pelsPerMeterX));
        Put32(info, uint32_t(o.pelsPerMeterY));
        Put32(info, 0);
        Put32(info, 0);
        if (o.compression == 3)
            for (uint32_t m : o.masks)
                Put32(info, m);
    }
    for (int i = 0; i < colours; ++i) {
        const uint32_t c = i < int(p.palette.size()) ? p.palette[size_t(i)] : 0;
        info.insert(info.end(), {uint8_t(Blue(c)), uint8_t(Green(c)), uint8_t(Red(c))});
        if (!o.coreHeader)
            info.push_back(0);
    }
    Bytes pixels;
    if (o.compression == 1 || o.compression == 2) {
        pixels = BmpRunLength(p, o);
    } else {
        // Rows are padded to a multiple of four bytes: 10 pixels at 4 bits are 40 bits, rounded up
        // to 64, so 8 bytes.
        const size_t stride = ((size_t(p.width) * size_t(o.bits) + 31) / 32) * 4;
        for (int i = 0; i < p.height; ++i) {
            Bytes row = BmpRowPixels(p, o, o.topDown ? i : p.height - 1 - i);
            row.resize(stride, 0);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    Bytes file = {'B', 'M'};
    Put32(file, uint32_t(14 + info.size() + pixels.size()));
    Put32(file, 0);
    Put32(file, uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Rewrites the pixel-data offset at bytes 10–13 of the file header, little-endian; vector::at
// throws if the file is shorter.
Bytes WithPixelOffset(Bytes bmp, uint32_t offset)
{
    for (int i = 0; i < 4; ++i)
        bmp.at(size_t(10 + i)) = uint8_t(offset >> (8 * i));
    return bmp;
}

// Assumes a 40-byte info header with no masks, so the table starts at byte 54 and ends at the old
// pixel offset. Entries past `entries` are erased and the file size at bytes 2–5 and the pixel
// offset rewritten: an 8-bit file cut to 16 entries loses bytes 118..1077 and gets offset 118.
Bytes WithColourTableCut(Bytes bmp, int entries)
{
    const size_t table = 14 + 40;
    const size_t tableEnd = bmp[10] | size_t(bmp[11]) << 8 | size_t(bmp[12]) << 16 | size_t(bmp[13]) << 24;
    bmp.erase(bmp.begin() + ptrdiff_t(table + 4 * size_t(entries)), bmp.begin() + ptrdiff_t(tableEnd));
    const uint32_t size = uint32_t(bmp.size());
    for (int i = 0; i < 4; ++i)
        bmp[size_t(2 + i)] = uint8_t(size >> (8 * i));
    return WithPixelOffset(std::move(bmp), uint32_t(table + 4 * size_t(entries)));
}

// ---- PCX ----

namespace {

// A run of 2..63 equal bytes, or a single byte of 0xC0 or more, is written as 0xC0 | count then
// the byte, since a lone high byte would read as a count: 0xC5 alone becomes C1 C5, four zeros C4
// 00.
void PcxRunLength(const Bytes& line, Bytes& out)
{
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        while (i + n < line.size() && line[i + n] == line[i] && n < 63)
            ++n;
        if (n > 1 || line[i] >= 0xC0)
            out.push_back(uint8_t(0xC0 | n));
        out.push_back(line[i]);
        i += n;
    }
}

} // namespace

// The 128-byte header takes its fields at fixed offsets, a 16-colour palette for four planes, and
// an even bytesPerLine: width 10 at 1 bit is (10 + 15) / 16 × 2 = 2. Each line holds every plane
// packed and padded to bytesPerLine, compressed as one stream. Three planes are red, green and
// blue; four planes carry bit `plane` of the index each; one plane carries the index. Eight-bit
// single-plane files end with a marker byte and 256 RGB entries.
Bytes EncodePcx(const Picture& p, const PcxOptions& o)
{
    const size_t bytesPerLine = ((size_t(p.width) * size_t(o.bitsPerPlane) + 15) / 16) * 2;
    Bytes file(128, 0);
    file[0] = 0x0A, file[1] = 5, file[2] = 1, file[3] = uint8_t(o.bitsPerPlane);
    Set16(file, 8, uint32_t(p.width - 1));
    Set16(file, 10, uint32_t(p.height - 1));
    Set16(file, 12, uint32_t(o.dpiX));
    Set16(file, 14, uint32_t(o.dpiY));
    if (o.planes == 4)
        for (size_t i = 0; i < 16; ++i) {
            // Reads 16 palette entries, so a four-plane picture needs at least 16.
            const uint32_t c = p.palette[i];
            file[16 + 3 * i] = uint8_t(Red(c)), file[17 + 3 * i] = uint8_t(Green(c)), file[18 + 3 * i] = uint8_t(Blue(c));
        }
    file[65] = uint8_t(o.planes);
    Set16(file, 66, uint32_t(bytesPerLine));
    file[68] = 1;
    for (int y = 0; y < p.height; ++y) {
        Bytes line;
        for (int plane = 0; plane < o.planes; ++plane) {
            std::vector<unsigned> values;
            for (int x = 0; x < p.width; ++x) {
                if (o.planes == 3) {
                    const uint32_t c = p.ColourAt(x, y);
                    values.push_back(unsigned(plane == 0 ? Red(c) : plane == 1 ? Green(c) : Blue(c)));
                } else {
                    values.push_back(o.planes == 4 ? (p.IndexAt(x, y) >> plane) & 1u : p.IndexAt(x, y));
                }
            }
            Bytes packed = Pack(values, o.bitsPerPlane);
            packed.resize(bytesPerLine, 0);
            line.insert(line.end(), packed.begin(), packed.end());
        }
        PcxRunLength(line, file);
    }
    if (o.bitsPerPlane == 8 && o.planes == 1) {
        file.push_back(12);
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = i < int(p.palette.size()) ? p.palette[size_t(i)] : 0;
            file.insert(file.end(), {uint8_t(Red(c)), uint8_t(Green(c)), uint8_t(Blue(c))});
        }
    }
    return file;
}

// ---- TGA ----

namespace {

// The low three bits of the type choose the pixel form, so run-length types 9, 10 and 11 share the
// forms of 1, 2 and 3: an index, a grey level or a colour. 16-bit colour is 5-5-5 with blue lowest
// and the top bit set; 24 and 32 bits are blue, green, red, with 0x80 as the fourth byte at 32.
Bytes TgaPixel(const Picture& p, const TgaOptions& o, int x, int y)
{
    if ((o.type & 7) == 1)
        return {p.IndexAt(x, y)};
    if ((o.type & 7) == 3)
        return {p.GreyAt(x, y)};
    const uint32_t c = p.ColourAt(x, y);
    if (o.depth == 16) {
        Bytes b;
        Put16(b, uint32_t(Blue(c) >> 3 | (Green(c) >> 3) << 5 | (Red(c) >> 3) << 10 | 0x8000));
        return b;
    }
    Bytes b = {uint8_t(Blue(c)), uint8_t(Green(c)), uint8_t(Red(c))};
    if (o.depth == 32)
        b.push_back(0x80);
    return b;
}

// Runs of equal pixels as run packets, the rest as raw packets.
void TgaRunLength(const std::vector<Bytes>& pixels, Bytes& out)
{
    // Packets hold at most 128 pixels. A run packet is 0x80 | (n − 1) and one pixel. A raw packet
    // stops before any pair of equal pixels so that pair can start a run: A A A B C C gives 0x82
    // A, 0x00 B, 0x81 C.
    for (size_t i = 0; i < pixels.size();) {
        size_t n = 1;
        while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < 128)
            ++n;
        if (n > 1) {
            out.push_back(uint8_t(0x80 | (n - 1)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i += n;
            continue;
        }
        size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 && !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            ++raw;
        out.push_back(uint8_t(raw - 1));
        for (size_t k = 0; k < raw; ++k)
            out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
        i += raw;
    }
}

} // namespace

// The 18-byte header is followed by a three-byte id, the palette for mapped types (three bytes per
// entry, blue first), then the pixels. Bit 0x20 of the descriptor marks top-down rows and 0x10
// right-to-left ones; pixels are gathered in that storage order, bottom-up and left-to-right by
// default. Types 9 and above are run-length encoded.
Bytes EncodeTga(const Picture& p, const TgaOptions& o)
{
    const bool mapped = (o.type & 7) == 1;
    Bytes file(18, 0);
    const std::string id = "ref";
    file[0] = uint8_t(id.size());
    file[1] = mapped ? 1 : 0;
    file[2] = uint8_t(o.type);
    if (mapped) {
        Set16(file, 5, uint32_t(p.palette.size()));
        file[7] = uint8_t(o.mapEntryBits);
    }
    Set16(file, 12, uint32_t(p.width));
    Set16(file, 14, uint32_t(p.height));
    file[16] = uint8_t(o.depth);
    file[17] = uint8_t((o.topDown ? 0x20 : 0) | (o.rightToLeft ? 0x10 : 0));
    for (char ch : id)
        file.push_back(uint8_t(ch));
    if (mapped)
        for (uint32_t c : p.palette)
            file.insert(file.end(), {uint8_t(Blue(c)), uint8_t(Green(c)), uint8_t(Red(c))});
    std::vector<Bytes> pixels;
    for (int i = 0; i < p.height; ++i) {
        const int y = o.topDown ? i : p.height - 1 - i;
        for (int k = 0; k < p.width; ++k)
            pixels.push_back(TgaPixel(p, o, o.rightToLeft ? p.width - 1 - k : k, y));
    }
    if (o.type >= 9)
        TgaRunLength(pixels, file);
    else
        for (const Bytes& px : pixels)
            file.insert(file.end(), px.begin(), px.end());
    return file;
}

// ---- helpers ----

std::string TempPath(const std::string& name)
{
    // One folder per process id under the system temporary folder, created if missing, so test
    // processes running at once do not overwrite each other's files.
    const auto folder = std::filesystem::temp_directory_path() / ("kalvor-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Binary mode, so bytes are written unchanged on every platform.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace fixtures
