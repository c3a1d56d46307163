/*
 * Generates one synthetic grey radiograph and writes it to disk in four formats. The pixels depend
 * only on the side, so every call for a side returns the same image. The first request for any
 * format of a side writes all four files into one folder for this process and records their paths
 * in a function-local static map. Later requests return the recorded path, and the map's
 * destructor at exit deletes the files and then the folder.
 */
#include "Radiograph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace bench {

namespace {

void WriteJpeg(const std::string& path, const std::vector<uint8_t>& pixels, int side)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = info.image_height = JDIMENSION(side);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // One grey component at quality 90; TRUE forces baseline quantisation tables.
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const row pointers, hence the const_cast. Rows go one at a time from
        // the top, at next_scanline times side.
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(info.next_scanline) * size_t(side);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

void WritePng(const std::string& path, const std::vector<uint8_t>& pixels, int side)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y)
        png_write_row(png, pixels.data() + size_t(y) * size_t(side));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteTiff(const std::string& path, const std::vector<uint8_t>& pixels, int side)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // LZW with the horizontal predictor, which stores each pixel as its difference from the one to
    // its left.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // Rows go in increasing order, as libtiff requires when writing compressed strips.
    for (int y = 0; y < side; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(pixels.data()) + size_t(y) * size_t(side), uint32_t(y), 0);
    TIFFClose(tif);
}

// Writes little-endian, as BMP fields are: PutU32 of 0x01020304 writes 04 03 02 01.
void PutU16(std::FILE* f, uint32_t v)
{
    std::fputc(int(v & 0xFF), f);
    std::fputc(int((v >> 8) & 0xFF), f);
}

void PutU32(std::FILE* f, uint32_t v)
{
    PutU16(f, v & 0xFFFF);
    PutU16(f, v >> 16);
}

// An 8-bit BMP with a grey colour table, rows from the bottom.
void WriteBmp(const std::string& path, const std::vector<uint8_t>& pixels, int side)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    // BMP rows are padded to a multiple of 4 bytes: side 4097 gives 4100, while 4096 and 10000
    // need no padding.
    const uint32_t stride = (uint32_t(side) + 3) / 4 * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 256 palette
    // entries, at byte 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::fputc('B', f);
    std::fputc('M', f);
    // For side 4096 the file size is 1078 + 16777216 = 16778294.
    PutU32(f, offset + stride * uint32_t(side));
    PutU32(f, 0);
    PutU32(f, offset);
    PutU32(f, 40);
    PutU32(f, uint32_t(side));
    // A positive height marks the rows as bottom-up, which the write loop below follows.
    PutU32(f, uint32_t(side));
    PutU16(f, 1);
    PutU16(f, 8);
    PutU32(f, 0);
    PutU32(f, stride * uint32_t(side));
    PutU32(f, 2954);
    PutU32(f, 2954);
    PutU32(f, 256);
    PutU32(f, 0);
    for (uint32_t i = 0; i < 256; ++i)
        PutU32(f, i | i << 8 | i << 16);
    // The row buffer is zeroed once and only its first side bytes are overwritten, so the padding
    // stays zero.
    std::vector<uint8_t> row(stride, 0);
    for (int y = side - 1; y >= 0; --y) {
        std::copy_n(pixels.data() + size_t(y) * size_t(side), size_t(side), row.data());
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

struct Written {
    std::map<std::pair<int, int>, std::string> paths;
    ~Written()
    {
        std::error_code ignored;
        // The files go first, then their shared folder, which is removed only once it is empty.
        // Errors are ignored.
        for (const auto& [key, path] : paths)
            std::filesystem::remove(path, ignored);
        if (!paths.empty())
            std::filesystem::remove(std::filesystem::path(paths.begin()->second).parent_path(), ignored);
    }
};

Written& TheFiles()
{
    // Created on first use and destroyed at exit, which is when the files are removed.
    static Written written;
    return written;
}

} // namespace

const char* FormatName(Format format)
{
    switch (format) {
    case Format::jpeg: return "jpeg";
    case Format::png: return "png";
    case Format::tiffLzw: return "tiff_lzw";
    case Format::bmp: return "bmp";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

std::vector<uint8_t> RadiographPixels(int side)
{
    std::vector<uint8_t> pixels(size_t(side) * size_t(side));
    // The sine of each column and the cosine of each row are computed once, not once per pixel.
    std::vector<double> across(static_cast<size_t>(side)), down(static_cast<size_t>(side));
    for (int i = 0; i < side; ++i) {
        across[size_t(i)] = std::sin(i / 310.0);
        down[size_t(i)] = std::cos(i / 205.0);
    }
    uint32_t seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The body is a sine-cosine product plus a top-to-bottom ramp: 110 at (0, 0), and
            // always between 50 and 210. The grain then adds -4 to 4.
            const double body = 110 + 60 * across[size_t(x)] * down[size_t(y)] + 40.0 * y / side;
            const int grain = int((seed >> 24) % 9) - 4;
            pixels[size_t(y) * size_t(side) + size_t(x)] = uint8_t(std::clamp(int(body) + grain, 0, 255));
        }
    return pixels;
}

const std::string& RadiographFile(int side, Format format)
{
    Written& written = TheFiles();
    const auto key = std::make_pair(side, int(format));
    // References into a std::map stay valid across later inserts, so a returned path stays usable.
    if (const auto it = written.paths.find(key); it != written.paths.end())
        return it->second;
    // One folder per process: other runs of the benchmarks may share the machine.
    const auto folder = std::filesystem::temp_directory_path() / ("kalvor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> pixels = RadiographPixels(side);
    const std::string stem = (folder / ("radiograph-" + std::to_string(side))).string();
    // All four paths of the side are recorded before any file is written.
    written.paths[{side, int(Format::jpeg)}] = stem + ".jpg";
    written.paths[{side, int(Format::png)}] = stem + ".png";
    written.paths[{side, int(Format::tiffLzw)}] = stem + ".tif";
    written.paths[{side, int(Format::bmp)}] = stem + ".bmp";
    WriteJpeg(stem + ".jpg", pixels, side);
    WritePng(stem + ".png", pixels, side);
    WriteTiff(stem + ".tif", pixels, side);
    WriteBmp(stem + ".bmp", pixels, side);
    return written.paths[key];
}

} // namespace bench
