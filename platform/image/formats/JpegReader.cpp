// JPEG files through libjpeg: grey pictures become 8 bits with a grey
// palette, colour pictures 24 bits (libjpeg writes blue, green, red straight
// into the rows). The JFIF density gives the resolution.
//
// libjpeg reports a fatal error by calling error_exit, which must not
// return: ours jumps back to the setjmp of the step that called the
// library. Each step that may jump lives in its own function and touches no
// C++ object that it owns, so the jump skips no destructor.

#include "platform/image/DecodeLimits.h"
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

bool ReadHeader(jpeg_decompress_struct& info, ErrorTrap& trap, Bytes file)
{
    if (setjmp(trap.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    info.progress = &trap.progress;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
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

void SetDensity(const jpeg_decompress_struct& info, Dib& dib)
{
    double scale = 0; // pixels per metre for one density unit
    if (info.density_unit == 1)
        scale = 1 / 0.0254;
    else if (info.density_unit == 2)
        scale = 100;
    SetResolution(dib, info.X_density * scale, info.Y_density * scale);
}

} // namespace

std::optional<Dib> ReadJpeg(Bytes file)
{
    jpeg_decompress_struct info{};
    ErrorTrap trap;
    InstallTrap(info, trap);
    std::optional<Dib> dib;
    if (ReadHeader(info, trap, file)) {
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
                SetDensity(info, *dib);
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
