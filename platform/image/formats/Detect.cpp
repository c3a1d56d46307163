// Which reader a file's content calls for. Formats with a signature come
// first; PCX has a weak one and TGA none, so they are tried last.

#include "platform/image/formats/Readers.h"

#include <cmath>
#include <cstring>

namespace kalvor::image {

namespace {

// False for a file shorter than the signature, so memcmp never reads past its end.
bool StartsWith(Bytes file, const char* magic, size_t length)
{
    return file.size() >= length && std::memcmp(file.data(), magic, length) == 0;
}

// Rejects NaN and infinities as well as values outside the accepted pels-per-metre range.
bool Plausible(double v) { return std::isfinite(v) && v >= kMinPelsPerMeter && v <= kMaxPelsPerMeter; }

} // namespace

FileFormat DetectFormat(Bytes file)
{
    if (StartsWith(file, "BM", 2))
        return FileFormat::bmp;
    if (StartsWith(file, "GIF87a", 6) || StartsWith(file, "GIF89a", 6))
        return FileFormat::gif;
    if (StartsWith(file, "\xFF\xD8\xFF", 3))
        return FileFormat::jpeg;
    if (StartsWith(file, "\x89PNG\r\n\x1A\n", 8))
        return FileFormat::png;
    // Classic TIFF (42) and BigTIFF (43) headers, in both Intel and Motorola byte order.
    if (StartsWith(file, "II*\0", 4) || StartsWith(file, "MM\0*", 4) || StartsWith(file, "II+\0", 4) ||
        StartsWith(file, "MM\0+", 4))
        return FileFormat::tiff;
    if (LooksLikePcx(file))
        return FileFormat::pcx;
    if (LooksLikeTga(file))
        return FileFormat::tga;
    return FileFormat::none;
}

bool PlausibleResolution(double xPelsPerMeter, double yPelsPerMeter)
{
    return Plausible(xPelsPerMeter) && Plausible(yPelsPerMeter);
}

// If either axis is implausible, both get the default, so a stated value is never paired with a
// default one; plausible values are rounded to the nearest whole pel per metre.
void SetResolution(Dib& dib, double xPelsPerMeter, double yPelsPerMeter)
{
    if (PlausibleResolution(xPelsPerMeter, yPelsPerMeter))
        dib.SetPelsPerMeter(int32_t(std::lround(xPelsPerMeter)), int32_t(std::lround(yPelsPerMeter)));
    else
        dib.SetPelsPerMeter(kDefaultPelsPerMeter, kDefaultPelsPerMeter);
}

} // namespace kalvor::image
