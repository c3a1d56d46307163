/*
 * Converts L*a*b* samples to 8-bit sRGB using state built once in the constructor. That state is a
 * single 3 x 3 matrix covering Bradford adaptation to D65 and the sRGB primaries, plus a
 * 4096-entry table of the sRGB transfer curve. The call operator only reads that state, undoing
 * the L*a*b* companding, applying the matrix and looking each channel up in the table.
 */
#include "platform/image/formats/LabColour.h"

#include <algorithm>
#include <cmath>

namespace kalvor::image {

namespace {

using Matrix = std::array<double, 9>;
using Vector = std::array<double, 3>;

// Row-major 3 x 3 product: element (r, c) sits at index 3r + c of every matrix here.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[size_t(3 * r + c)] += a[size_t(3 * r + k)] * b[size_t(3 * k + c)];
    return m;
}

Vector Apply(const Matrix& m, const Vector& v)
{
    Vector out{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out[size_t(r)] += m[size_t(3 * r + k)] * v[size_t(k)];
    return out;
}

// Cofactors of each element, transposed and divided by the determinant.
Matrix Inverse(const Matrix& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

// The Bradford cone response and the sRGB primaries (XYZ of D65 -> linear RGB).
constexpr Matrix kBradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
constexpr Matrix kSrgb = {3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                          0.0415560, 0.0556434,  -0.2040259, 1.0572252};
constexpr Vector kD65 = {0.95047, 1.0, 1.08883};

// The inverse of the L*a*b* companding function.
double Expand(double t)
{
    constexpr double delta = 6.0 / 29.0;
    // Cube above 6/29, linear segment below: 0.5 gives 0.125.
    return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
}

} // namespace

LabToSrgb::LabToSrgb(double whiteX, double whiteY)
{
    // The negated test also sends NaN to D50, as well as non-positive values and any x + y of 1 or
    // more, which would leave no positive Z.
    if (!(whiteX > 0 && whiteY > 0 && whiteX + whiteY < 1)) {
        whiteX = kD50x;
        whiteY = kD50y;
    }
    // XYZ of the white scaled to Y = 1: D50 gives X 0.9642 and Z 0.8252.
    m_whiteX = whiteX / whiteY;
    m_whiteZ = (1 - whiteX - whiteY) / whiteY;
    const Vector source = Apply(kBradford, {m_whiteX, 1.0, m_whiteZ});
    const Vector target = Apply(kBradford, kD65);
    // Cone responses scaled so that the source white lands exactly on the D65 white.
    const Matrix scale = {target[0] / source[0], 0, 0, 0, target[1] / source[1], 0, 0, 0, target[2] / source[2]};
    const Matrix adapt = Multiply(Inverse(kBradford), Multiply(scale, kBradford));
    m_toRgb = Multiply(kSrgb, adapt);
    for (size_t i = 0; i < m_curve.size(); ++i) {
        const double v = double(i) / double(m_curve.size() - 1);
        // sRGB encoding: index 2048 (v about 0.5) gives about 0.735, stored as level 188.
        const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        m_curve[i] = uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255));
    }
}

Rgb LabToSrgb::operator()(double l, double a, double b) const
{
    // L* 100 gives fy 1, so Y comes out 1 and the reference white maps to white.
    const double fy = (l + 16) / 116;
    const Vector xyz = {m_whiteX * Expand(fy + a / 500), Expand(fy), m_whiteZ * Expand(fy - b / 200)};
    const Vector rgb = Apply(m_toRgb, xyz);
    auto level = [this](double v) {
        const double steps = double(m_curve.size() - 1);
        // Out-of-gamut values clamp to 0..1, then take the nearest of the 4095 table steps.
        return m_curve[size_t(std::lround(std::clamp(v, 0.0, 1.0) * steps))];
    };
    return {level(rgb[2]), level(rgb[1]), level(rgb[0]), 0};
}

} // namespace kalvor::image
