#pragma once
// The format readers of the image class. Each takes the whole file in memory
// and gives a picture in the image class's own form, or nothing when the
// file is damaged, unsupported or asks for more than the decode limits.
// None of them prints anything.

#include "platform/image/Dib.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kalvor::image {

using Bytes = std::span<const uint8_t>;

enum class FileFormat { bmp = 0, gif = 1, jpeg = 2, png = 3, tiff = 4, pcx = 5, tga = 6, none = 9 };

// The format a file's content announces (none when no reader knows it).
FileFormat DetectFormat(Bytes file);

std::optional<Dib> ReadBmp(Bytes file);
std::optional<Dib> ReadGif(Bytes file);
std::optional<Dib> ReadJpeg(Bytes file);
std::optional<Dib> ReadPng(Bytes file);
std::optional<Dib> ReadTiff(Bytes file);
std::optional<Dib> ReadPcx(Bytes file);
std::optional<Dib> ReadTga(Bytes file);

bool LooksLikePcx(Bytes file);
bool LooksLikeTga(Bytes file);

// The resolutions a radiograph or a scanned template can have: 1 to 400
// pixels per millimetre (about 25 to 10,000 dots per inch). Coarser than a
// pixel per millimetre nothing can be measured to the millimetre; finer
// than 2.5 micrometres is beyond film grain, detectors and scanner optics.
// What lies outside is a writer's placeholder (1 dot per inch, 1 pixel per
// metre) or a damaged field, and would give absurd millimetres.
constexpr double kMinPelsPerMeter = 1000;
constexpr double kMaxPelsPerMeter = 400000;
bool PlausibleResolution(double xPelsPerMeter, double yPelsPerMeter);

// Stores a resolution in pixels per metre; a missing or implausible value in
// either direction gives the default in both.
void SetResolution(Dib& dib, double xPelsPerMeter, double yPelsPerMeter);
inline double DotsPerInchToPelsPerMeter(double dpi) { return dpi / 0.0254; }

} // namespace kalvor::image
