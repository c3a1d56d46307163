#pragma once
// The synthetic radiograph the benchmarks load, open and paint: a smooth
// body of grey levels with the grain of a scanned film, 8-bit grey, square,
// written once per run into the temporary folder as JPEG (quality 90), PNG,
// LZW TIFF with the horizontal predictor (libtiff's default strips) and an
// 8-bit BMP.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Format { jpeg = 0, png = 1, tiffLzw = 2, bmp = 3 };

const char* FormatName(Format format);

// The pixels, rows from the top, one byte each.
std::vector<uint8_t> RadiographPixels(int side);

// The file of that side and format (written on first use, with the other
// formats of that side, and removed at exit).
const std::string& RadiographFile(int side, Format format);

// The decoded size of a radiograph of that side, in bytes.
inline double DecodedBytes(int side) { return double(side) * side; }

// Sides: the common 4096 x 4096 and the 100 MP of a large detector.
constexpr int kCommonSide = 4096;
constexpr int kLargeSide = 10000;

} // namespace bench
