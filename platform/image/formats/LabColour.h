#pragma once
// CIE L*a*b* colours to sRGB: L*a*b* relative to a reference white is taken
// back to XYZ, adapted from that white to the D65 white of sRGB (Bradford),
// then through the sRGB primaries and transfer curve. The reference white
// itself (L* 100, a* = b* = 0) comes out white.

#include "platform/image/Dib.h"

#include <array>

namespace kalvor::image {

class LabToSrgb {
public:
    // The reference white as a chromaticity (x, y); D50 unless the file says otherwise.
    static constexpr double kD50x = 0.34567, kD50y = 0.35850;
    explicit LabToSrgb(double whiteX = kD50x, double whiteY = kD50y);

    // L* from 0 to 100, a* and b* about -128 to 127.
    Rgb operator()(double l, double a, double b) const;

private:
    std::array<double, 9> m_toRgb{}; // XYZ relative to the reference white -> linear sRGB
    double m_whiteX = 1.0, m_whiteZ = 1.0;
    std::array<uint8_t, 4096> m_curve{}; // linear 0 .. 1 in 4095 steps -> sRGB level
};

} // namespace kalvor::image
