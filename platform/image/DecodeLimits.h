#pragma once
// What a file may ask to be decoded. Every reader checks these before it
// allocates the picture, so a damaged or hostile header cannot make the
// program reserve more than a few hundred megabytes.

#include <cstddef>
#include <cstdint>

namespace kalvor::image {

constexpr int64_t kMaxSide = 32768;                    // pixels, either direction
constexpr int64_t kMaxPixels = int64_t(1) << 27;       // 134 217 728 pixels in all
constexpr size_t kMaxFileBytes = size_t(512) << 20;    // files read whole into memory

inline bool SizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

} // namespace kalvor::image
