// Loading a 4096 x 4096 8-bit grey radiograph stored as JPEG, PNG and LZW
// TIFF, each against its decoding library alone on the same file, and
// drawing a 1920 x 1080 view of it at zoom 1 against Qt drawing the same
// region already converted. Counters: peak heap during one load, and that
// peak over (decoded size + file size).

#include "AllocationMeter.h"
#include "platform/image/Image.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

constexpr int kSide = 4096;
constexpr size_t kDecodedBytes = size_t(kSide) * kSide;

// A smooth body of grey levels with the grain of a scanned film.
std::vector<uint8_t> Radiograph()
{
    std::vector<uint8_t> pixels(kDecodedBytes);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double body = 110 + 60 * std::sin(x / 310.0) * std::cos(y / 205.0) + 40.0 * y / kSide;
            const int grain = int((seed >> 24) % 9) - 4;
            pixels[size_t(y) * kSide + size_t(x)] = uint8_t(std::clamp(int(body) + grain, 0, 255));
        }
    return pixels;
}

std::string Folder()
{
    const auto folder = std::filesystem::temp_directory_path() / "kalvor-image-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

void WriteJpeg(const std::string& path, const std::vector<uint8_t>& pixels)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = info.image_height = kSide;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(info.next_scanline) * kSide;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

void WritePng(const std::string& path, const std::vector<uint8_t>& pixels)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y)
        png_write_row(png, pixels.data() + size_t(y) * kSide);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteTiff(const std::string& path, const std::vector<uint8_t>& pixels)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    for (int y = 0; y < kSide; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(pixels.data()) + size_t(y) * kSide, uint32_t(y), 0);
    TIFFClose(tif);
}

struct Files {
    std::string jpeg, png, tiff;
    Files()
    {
        const std::vector<uint8_t> pixels = Radiograph();
        jpeg = Folder() + "/radiograph.jpg";
        png = Folder() + "/radiograph.png";
        tiff = Folder() + "/radiograph.tif";
        WriteJpeg(jpeg, pixels);
        WritePng(png, pixels);
        WriteTiff(tiff, pixels);
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

// ---- the libraries alone ----

void LibraryJpeg(const std::string& path, std::vector<uint8_t>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    out.resize(size_t(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + size_t(info.output_scanline) * info.output_width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
}

void LibraryPng(const std::string& path, std::vector<uint8_t>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    out.resize(size_t(w) * h);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = out.data() + size_t(y) * w;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
}

void LibraryTiff(const std::string& path, std::vector<uint8_t>& out)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint32_t w = 0, h = 0, rowsPerStrip = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    out.resize(size_t(w) * h);
    for (uint32_t row = 0, strip = 0; row < h; row += rowsPerStrip, ++strip)
        TIFFReadEncodedStrip(tif, strip, out.data() + size_t(row) * w, tmsize_t(std::min(rowsPerStrip, h - row)) * w);
    TIFFClose(tif);
}

// ---- loading ----

void Report(benchmark::State& state, const std::string& path, size_t peak)
{
    const double file = double(std::filesystem::file_size(path));
    state.counters["file_MiB"] = file / (1 << 20);
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["peak_over_budget_base"] = double(peak) / (double(kDecodedBytes) + file);
}

void Ours(benchmark::State& state, const std::string& path)
{
    size_t peak = 0;
    for (auto _ : state) {
        allocation_meter::ResetPeak();
        const size_t base = allocation_meter::Current();
        CImage image;
        if (!image.Load(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.GetPixel(0, 0));
        peak = std::max(peak, allocation_meter::Peak() - base);
    }
    Report(state, path, peak);
}

void Library(benchmark::State& state, const std::string& path, void (*decode)(const std::string&, std::vector<uint8_t>&))
{
    size_t peak = 0;
    for (auto _ : state) {
        allocation_meter::ResetPeak();
        const size_t base = allocation_meter::Current();
        std::vector<uint8_t> pixels;
        decode(path, pixels);
        benchmark::DoNotOptimize(pixels.data());
        peak = std::max(peak, allocation_meter::Peak() - base);
    }
    Report(state, path, peak);
}

void BM_LoadJpeg_CImage(benchmark::State& s) { Ours(s, TheFiles().jpeg); }
void BM_LoadJpeg_Library(benchmark::State& s) { Library(s, TheFiles().jpeg, LibraryJpeg); }
void BM_LoadPng_CImage(benchmark::State& s) { Ours(s, TheFiles().png); }
void BM_LoadPng_Library(benchmark::State& s) { Library(s, TheFiles().png, LibraryPng); }
void BM_LoadTiffLzw_CImage(benchmark::State& s) { Ours(s, TheFiles().tiff); }
void BM_LoadTiffLzw_Library(benchmark::State& s) { Library(s, TheFiles().tiff, LibraryTiff); }

BENCHMARK(BM_LoadJpeg_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpeg_CImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_CImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiffLzw_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiffLzw_CImage)->Unit(benchmark::kMillisecond);

// ---- drawing a 1920 x 1080 view at zoom 1 ----

const QRect kView(1000, 1200, 1920, 1080);

const CImage& Loaded()
{
    static const CImage image = [] {
        CImage i;
        i.Load(TheFiles().jpeg);
        return i;
    }();
    return image;
}

QImage Window() { return QImage(kView.size(), QImage::Format_ARGB32_Premultiplied); }

void BM_Draw_CImage(benchmark::State& state)
{
    QImage window = Window();
    for (auto _ : state) {
        QPainter painter(&window);
        Loaded().Draw(painter, QRect(QPoint(0, 0), kView.size()), 0x1FF, kView);
    }
}

void DrawConverted(benchmark::State& state, const QImage& converted)
{
    QImage window = Window();
    for (auto _ : state) {
        QPainter painter(&window);
        painter.drawImage(QPoint(0, 0), converted);
    }
}

// The region as the image class hands it out for drawing (indexed 8-bit).
void BM_Draw_QtRegionIndexed8(benchmark::State& state) { DrawConverted(state, Loaded().ToQImage(kView)); }
// The region already in the window's own pixel format: a plain copy.
void BM_Draw_QtRegionRgb32(benchmark::State& state)
{
    DrawConverted(state, Loaded().ToQImage(kView).convertToFormat(QImage::Format_RGB32));
}

BENCHMARK(BM_Draw_QtRegionIndexed8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_QtRegionRgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_CImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
