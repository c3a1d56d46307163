// PNG files through libpng, read from memory by callback: palette pictures
// keep 1, 4 or 8 bits (2 bits become 8), grey becomes 8 bits with a grey
// palette (1 bit stays black and white), colour becomes 24 bits; 16-bit
// colour keeps its high byte, 16-bit grey is reduced over its significant
// range (sBIT, or the largest sample), and alpha and tRNS are dropped. pHYs
// in pixels per metre gives the resolution.
//
// libpng reports a fatal error through our error function, which jumps back
// to the setjmp of the step that called the library; each such step is a
// function of its own that owns no C++ object.

#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/GreyDepth.h"
#include "platform/image/formats/Readers.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <png.h>

namespace kalvor::image {

namespace {

// Deflate expands at most about 1032 times.
constexpr int64_t kMaxRawBytesPerFileByte = 1100;
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;

struct Source {
    Bytes file;
    size_t position = 0;
};

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->file.size() - source->position)
        png_error(png, "truncated");
    std::memcpy(out, source->file.data() + source->position, length);
    source->position += length;
}

struct Layout {
    int bits = 0;         // depth of the picture made
    bool grey = false;    // grey ramp, or the file's palette
    bool deepGrey = false; // 16-bit grey samples, read whole before they are reduced
    png_uint_32 width = 0, height = 0;
    int64_t rawBytes = 0; // size of the inflated image data
};

void ChooseTransforms(png_structp png, png_infop info, Layout& out)
{
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int channels = png_get_channels(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.rawBytes = int64_t(out.height) * (1 + (int64_t(out.width) * depth * channels + 7) / 8);
    out.deepGrey = depth == 16 && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA);
    if (depth == 16 && !out.deepGrey)
        png_set_strip_16(png);
    if (type & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        out.bits = depth == 2 ? 8 : depth;
        if (depth == 2)
            png_set_packing(png);
    } else if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        out.grey = true;
        out.bits = depth == 1 ? 1 : 8;
        if (depth == 2 || depth == 4)
            png_set_expand_gray_1_2_4_to_8(png);
    } else {
        out.bits = 24;
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

bool ReadInfo(png_structp png, png_infop info, Layout& layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    ChooseTransforms(png, info, layout);
    return true;
}

bool ReadImage(png_structp png, png_infop info, png_bytepp rows, size_t expectedRowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (png_get_rowbytes(png, info) != expectedRowBytes)
        return false;
    png_read_image(png, rows);
    return true;
}

void CopyPalette(png_structp png, png_infop info, Dib& dib)
{
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) == 0)
        return;
    for (int i = 0; i < count && i < dib.PaletteCount(); ++i)
        dib.Palette()[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
}

void SetPhysicalSize(png_structp png, png_infop info, Dib& dib)
{
    png_uint_32 x = 0, y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &x, &y, &unit) == 0 || unit != PNG_RESOLUTION_METER)
        x = y = 0;
    SetResolution(dib, double(x), double(y));
}

// The significant range of 16-bit grey samples. sBIT gives the depth of the
// samples the writer had: radiograph writers store such samples as they
// are, so when every sample fits in that depth it is the range; samples
// beyond it were scaled up to 16 bits, as the PNG rules ask, and the whole
// range is significant. Without sBIT, the smallest depth that holds the
// largest sample.
uint32_t SignificantTop(png_structp png, png_infop info, uint32_t largest)
{
    png_color_8p significant = nullptr;
    if (png_get_sBIT(png, info, &significant) != 0 && significant && significant->gray >= 1 &&
        significant->gray <= 16)
        return largest <= TopOfBits(significant->gray) ? TopOfBits(significant->gray) : TopOfBits(16);
    return TopOfBits(BitsHolding(largest));
}

// 16-bit grey: the rows are read whole (big-endian samples), then reduced.
bool ReadDeepGrey(png_structp png, png_infop info, const Layout& layout, Dib& dib)
{
    const size_t rowBytes = size_t(layout.width) * 2;
    std::unique_ptr<uint8_t[]> samples(new (std::nothrow) uint8_t[rowBytes * layout.height]);
    if (!samples)
        return false;
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = samples.get() + y * rowBytes;
    if (!ReadImage(png, info, rows.data(), rowBytes))
        return false;
    auto at = [&](png_uint_32 y, png_uint_32 x) { return uint32_t(rows[y][2 * x] << 8 | rows[y][2 * x + 1]); };
    uint32_t largest = 0;
    for (png_uint_32 y = 0; y < layout.height; ++y)
        for (png_uint_32 x = 0; x < layout.width; ++x)
            largest = std::max(largest, at(y, x));
    const GreyReduction reduce(SignificantTop(png, info, largest));
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        uint8_t* out = dib.RowFromTop(int(y));
        for (png_uint_32 x = 0; x < layout.width; ++x)
            out[x] = reduce(at(y, x));
    }
    return true;
}

bool ReadRows(png_structp png, png_infop info, const Layout& layout, Dib& dib)
{
    if (layout.deepGrey)
        return ReadDeepGrey(png, info, layout, dib);
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = dib.RowFromTop(int(y));
    return ReadImage(png, info, rows.data(), dib.RowBytes());
}

std::optional<Dib> Decode(png_structp png, png_infop info, Bytes file)
{
    Layout layout;
    if (!ReadInfo(png, info, layout) || !SizeAcceptable(layout.width, layout.height) ||
        layout.rawBytes > int64_t(file.size()) * kMaxRawBytesPerFileByte)
        return std::nullopt;
    auto dib = Dib::Create(int(layout.width), int(layout.height), layout.bits, layout.bits <= 8 ? 1 << layout.bits : 0);
    if (!dib || !ReadRows(png, info, layout, *dib))
        return std::nullopt;
    if (layout.grey)
        SetGreyRamp(*dib);
    else
        CopyPalette(png, info, *dib);
    SetPhysicalSize(png, info, *dib);
    dib->ClearPadding();
    return dib;
}

} // namespace

std::optional<Dib> ReadPng(Bytes file)
{
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    Source source{file, 0};
    std::optional<Dib> dib;
    if (info) {
        png_set_user_limits(png, png_uint_32(kMaxSide), png_uint_32(kMaxSide));
        png_set_chunk_malloc_max(png, kMaxChunkBytes);
        png_set_read_fn(png, &source, OnRead);
        dib = Decode(png, info, file);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return dib;
}

} // namespace kalvor::image
