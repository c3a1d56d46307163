// Loading an 8-bit grey radiograph of 4096 x 4096 and of 10000 x 10000
// (100 MP) stored as JPEG, PNG and LZW TIFF, each against its decoding
// library alone on the same file (the library on one thread, as it comes),
// and drawing a 1920 x 1080 view of it at zoom 1 against Qt drawing the
// same region already converted. Counters: peak heap during one load, and
// that peak over (decoded size + file size); the TIFF loads also give the
// threads the machine offers. BM_Decode*_FromMemory decode the file already
// in memory: what a load costs beyond reading the file.

#include "AllocationMeter.h"
#include "Radiograph.h"
#include "platform/image/Image.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

using bench::Format;
using bench::RadiographFile;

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
    const double decoded = bench::DecodedBytes(int(state.range(0)));
    state.counters["file_MiB"] = file / (1 << 20);
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["peak_over_budget_base"] = double(peak) / (decoded + file);
    state.counters["peak_over_decoded"] = double(peak) / decoded;
}

void Ours(benchmark::State& state, Format format)
{
    const std::string& path = RadiographFile(int(state.range(0)), format);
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

// The decoding alone, from the file already in memory: what the load costs
// beyond reading the file.
void OursFromMemory(benchmark::State& state, Format format)
{
    const std::string& path = RadiographFile(int(state.range(0)), format);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        CImage image;
        if (!image.LoadFromMemory(file))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.GetPixel(0, 0));
    }
}

void Library(benchmark::State& state, Format format, void (*decode)(const std::string&, std::vector<uint8_t>&))
{
    const std::string& path = RadiographFile(int(state.range(0)), format);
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

void BM_LoadJpeg_CImage(benchmark::State& s) { Ours(s, Format::jpeg); }
void BM_LoadJpeg_Library(benchmark::State& s) { Library(s, Format::jpeg, LibraryJpeg); }
void BM_LoadPng_CImage(benchmark::State& s) { Ours(s, Format::png); }
void BM_LoadPng_Library(benchmark::State& s) { Library(s, Format::png, LibraryPng); }
void BM_LoadTiffLzw_CImage(benchmark::State& s)
{
    Ours(s, Format::tiffLzw);
    s.counters["threads"] = double(std::max(1u, std::thread::hardware_concurrency()));
}
void BM_LoadTiffLzw_Library(benchmark::State& s) { Library(s, Format::tiffLzw, LibraryTiff); }
void BM_DecodeJpeg_FromMemory(benchmark::State& s) { OursFromMemory(s, Format::jpeg); }
void BM_DecodePng_FromMemory(benchmark::State& s) { OursFromMemory(s, Format::png); }
void BM_DecodeTiffLzw_FromMemory(benchmark::State& s) { OursFromMemory(s, Format::tiffLzw); }

void Sides(benchmark::internal::Benchmark* b)
{
    b->ArgName("side")->Arg(bench::kCommonSide)->Arg(bench::kLargeSide)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadJpeg_Library)->Apply(Sides);
BENCHMARK(BM_LoadJpeg_CImage)->Apply(Sides);
BENCHMARK(BM_LoadPng_Library)->Apply(Sides);
BENCHMARK(BM_LoadPng_CImage)->Apply(Sides);
BENCHMARK(BM_LoadTiffLzw_Library)->Apply(Sides);
BENCHMARK(BM_LoadTiffLzw_CImage)->Apply(Sides);
BENCHMARK(BM_DecodeJpeg_FromMemory)->Apply(Sides);
BENCHMARK(BM_DecodePng_FromMemory)->Apply(Sides);
BENCHMARK(BM_DecodeTiffLzw_FromMemory)->Apply(Sides);

// ---- drawing a 1920 x 1080 view at zoom 1 ----

const QRect kView(1000, 1200, 1920, 1080);

const CImage& Loaded()
{
    static const CImage image = [] {
        CImage i;
        i.Load(RadiographFile(bench::kCommonSide, Format::jpeg));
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
