// JPEG files through libjpeg: grey pictures become 8 bits with a grey
// palette, colour pictures 24 bits (libjpeg writes blue, green, red straight
// into the rows). The resolution is the JFIF density when it is an absolute
// one, else the one of the EXIF block, else the one of the Photoshop block.
//
// libjpeg reports a fatal error by calling error_exit, which must not
// return: ours jumps back to the setjmp of the step that called the
// library. Each step that may jump lives in its own function and touches no
// C++ object that it owns, so the jump skips no destructor.

#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/EmbeddedResolution.h"
#include "platform/image/formats/Readers.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace kalvor::image {

namespace {

constexpr long kMaxLibraryMemory = 512L << 20;
constexpr int kMaxScans = 500;
constexpr int kExifMarker = JPEG_APP0 + 1, kPhotoshopMarker = JPEG_APP0 + 13;
// Huffman coding spends at least one bit on each 8 x 8 block, so a file
// cannot hold more than 512 pixels per byte: a header that claims more is lying.
constexpr int64_t kMaxPixelsPerFileByte = 1024;

struct ErrorTrap {
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    int damage = 0; // warnings that mean the picture is not what the file should hold
};

ErrorTrap& TrapOf(j_common_ptr info) { return *reinterpret_cast<ErrorTrap*>(info->err); }

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(TrapOf(info).jump, 1); }

void OnMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_TOO_MUCH_DATA:
        break; // harmless oddities of real-world writers
    default:
        ++TrapOf(info).damage;
    }
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        OnError(info);
}

void InstallTrap(jpeg_decompress_struct& info, ErrorTrap& trap)
{
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = OnError;
    trap.manager.emit_message = OnMessage;
    trap.manager.output_message = OnOutput;
    trap.progress = {};
    trap.progress.progress_monitor = OnProgress;
}

std::optional<Resolution> JfifResolution(const jpeg_decompress_struct& info)
{
    double scale = 0; // pixels per metre for one density unit; 0: an aspect ratio only
    if (info.density_unit == 1)
        scale = 1 / 0.0254;
    else if (info.density_unit == 2)
        scale = 100;
    return Resolution{info.X_density * scale, info.Y_density * scale};
}

// The first source that holds a plausible resolution: the JFIF density,
// then each EXIF block, then each Photoshop block; none gives 0 by 0. The
// blocks are kept by libjpeg only until the picture is decoded.
Resolution FindResolution(const jpeg_decompress_struct& info)
{
    auto plausible = [](const std::optional<Resolution>& r) {
        return r && PlausibleResolution(r->xPelsPerMeter, r->yPelsPerMeter);
    };
    std::optional<Resolution> found = JfifResolution(info);
    for (int wanted : {kExifMarker, kPhotoshopMarker})
        for (jpeg_saved_marker_ptr m = info.marker_list; m && !plausible(found); m = m->next) {
            if (m->marker != wanted)
                continue;
            const Bytes block(m->data, m->data_length);
            found = wanted == kExifMarker ? ExifResolution(block) : PhotoshopResolution(block);
        }
    return plausible(found) ? *found : Resolution{};
}

bool ReadHeader(jpeg_decompress_struct& info, ErrorTrap& trap, Bytes file, Resolution& resolution)
{
    if (setjmp(trap.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    info.progress = &trap.progress;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&info, kExifMarker, 0xFFFF);
    jpeg_save_markers(&info, kPhotoshopMarker, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        break;
    default:
        info.out_color_space = JCS_EXT_BGR;
        break;
    }
    jpeg_calc_output_dimensions(&info);
    resolution = FindResolution(info);
    return true;
}

// Adobe writers store CMYK inverted; others store it plain.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = uint8_t(y * k / 255);
        bgr[1] = uint8_t(m * k / 255);
        bgr[2] = uint8_t(c * k / 255);
    }
}

bool ReadRows(jpeg_decompress_struct& info, ErrorTrap& trap, Dib& dib, uint8_t* cmykRow)
{
    if (setjmp(trap.jump))
        return false;
    if (!jpeg_start_decompress(&info))
        return false;
    if (int(info.output_width) != dib.Width() || int(info.output_height) != dib.Height())
        return false;
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = cmykRow ? cmykRow : dib.RowFromTop(y);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (cmykRow)
            CmykToBgr(cmykRow, dib.RowFromTop(y), dib.Width(), info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return trap.damage == 0;
}

} // namespace

std::optional<Dib> ReadJpeg(Bytes file)
{
    jpeg_decompress_struct info{};
    ErrorTrap trap;
    InstallTrap(info, trap);
    std::optional<Dib> dib;
    Resolution resolution;
    if (ReadHeader(info, trap, file, resolution)) {
        const int64_t width = info.output_width, height = info.output_height;
        const bool grey = info.out_color_space == JCS_GRAYSCALE;
        const bool plausible = info.arith_code || width * height <= int64_t(file.size()) * kMaxPixelsPerFileByte;
        if (SizeAcceptable(width, height) && plausible)
            dib = Dib::Create(int(width), int(height), grey ? 8 : 24, grey ? 256 : 0);
        if (dib) {
            std::vector<uint8_t> cmyk(info.out_color_space == JCS_CMYK ? size_t(width) * 4 : 0);
            if (ReadRows(info, trap, *dib, cmyk.empty() ? nullptr : cmyk.data())) {
                if (grey)
                    SetGreyRamp(*dib);
                SetResolution(*dib, resolution.xPelsPerMeter, resolution.yPelsPerMeter);
                dib->ClearPadding();
            } else {
                dib.reset();
            }
        }
    }
    jpeg_destroy_decompress(&info);
    return dib;
}

} // namespace kalvor::image
