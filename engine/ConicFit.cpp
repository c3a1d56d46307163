#include "engine/ConicFit.h"

#include "engine/Matrix.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Fills the conic with A to F, unless one of them is not a finite number.
bool StoreCoefficients(const double (&coefficients)[6], CConic& conic)
{
    for (double value : coefficients)
        if (!std::isfinite(value))
            return false;
    conic.m_A = coefficients[0];
    conic.m_B = coefficients[1];
    conic.m_C = coefficients[2];
    conic.m_D = coefficients[3];
    conic.m_E = coefficients[4];
    conic.m_F = coefficients[5];
    return true;
}

CHomogeneous Cross(const CHomogeneous& p, const CHomogeneous& q)
{
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}

double Dot(const CHomogeneous& p, const CHomogeneous& q)
{
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}

// Truncation toward zero to a 32-bit integer, or false when the value is not
// finite or does not fit.
bool TruncateToInt32(double value, int64_t& result)
{
    const double whole = std::trunc(value);
    if (!(whole >= double(std::numeric_limits<int32_t>::min()) && whole <= double(std::numeric_limits<int32_t>::max())))
        return false;
    result = static_cast<int64_t>(whole);
    return true;
}

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

namespace kalvor::engine {

bool ConicThrough5Points(const CHomogeneous& p1, const CHomogeneous& p2, const CHomogeneous& p3, const CHomogeneous& p4,
                         const CHomogeneous& p5, CConic& conic)
{
    // Pascal's theorem on the hexagon p1 p2 p3 p4 p5 X: X is on the conic when
    // Q = (p1p2)^(p4p5), (p2p3)^(p5X) and (p3p4)^(Xp1) are collinear, that is
    // when det[Q, L23 x (p5 x X), L34 x (X x p1)] = 0.
    const CHomogeneous l23 = Cross(p2, p3);
    const CHomogeneous l34 = Cross(p3, p4);
    const CHomogeneous q = Cross(Cross(p1, p2), Cross(p4, p5));

    // With a x (b x c) = b (a.c) - c (a.b), the determinant is the quadratic
    // form X^T M X of
    //   M = (L34.p1) L23 (Q x p5)^T - det[Q, p5, p1] L23 L34^T + (L23.p5) L34 (p1 x Q)^T.
    const CHomogeneous u = Cross(q, p5);
    const CHomogeneous v = Cross(p1, q);
    const double alpha = Dot(l34, p1);
    const double beta = -Dot(q, Cross(p5, p1));
    const double gamma = Dot(l23, p5);
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = alpha * l23[r] * u[c] + beta * l23[r] * l34[c] + gamma * l34[r] * v[c];

    double coefficients[6] = {
        m[0][0],           // x^2
        m[0][1] + m[1][0], // xy
        m[1][1],           // y^2
        m[0][2] + m[2][0], // x
        m[1][2] + m[2][1], // y
        m[2][2],           // 1
    };

    // The first non-zero coefficient of A to E becomes 1.
    int lead = 0;
    while (lead < 5 && coefficients[lead] == 0.0)
        ++lead;
    if (lead == 5)
        return false;
    const double divisor = coefficients[lead];
    coefficients[lead] = 1.0;
    for (int i = lead + 1; i < 6; ++i)
        coefficients[i] /= divisor;
    return StoreCoefficients(coefficients, conic);
}

bool FitConicLeastSquares(const CPoint* points, int n, CConic& conic)
{
    if (!points || n < 1)
        return false;

    CMatrix design(unsigned(n), 6, 0.0);
    for (int i = 0; i < n; ++i) {
        const double x = points[i].x;
        const double y = points[i].y;
        const unsigned row = unsigned(i);
        design.At(row, 0) = x * x;
        design.At(row, 1) = x * y;
        design.At(row, 2) = y * y;
        design.At(row, 3) = x;
        design.At(row, 4) = y;
        design.At(row, 5) = 1.0;
    }

    CMatrix v(6, 6, 0.0);
    std::vector<double> w;
    if (!design.SVD(v, w) || w.size() != 6)
        return false;

    // The first of the smallest singular values selects its column of V.
    unsigned k = 0;
    for (unsigned i = 1; i < 6; ++i)
        if (w[i] < w[k])
            k = i;

    const CMatrix& values = v;
    const double coefficients[6] = {values.At(0, k), values.At(1, k), values.At(2, k),
                                    values.At(3, k), values.At(4, k), values.At(5, k)};
    return StoreCoefficients(coefficients, conic);
}

bool FitEllipse(std::span<const CPoint> points, CEllipse& ellipse)
{
    if (points.size() > size_t(std::numeric_limits<int>::max()))
        return false;
    const int n = static_cast<int>(points.size());

    CConic conic;
    bool found = false;
    if (n == 5) {
        CHomogeneous h[5];
        for (int i = 0; i < 5; ++i)
            h[i] = {double(points[size_t(i)].x), double(points[size_t(i)].y), 1.0};
        found = ConicThrough5Points(h[0], h[1], h[2], h[3], h[4], conic);
    }
    if (!found)
        found = FitConicLeastSquares(points.data(), n, conic);
    if (!found)
        return false;

    // Only an ellipse: not a parabola, a hyperbola or a degenerate conic.
    if (!(conic.m_B * conic.m_B - 4 * conic.m_A * conic.m_C < 0))
        return false;
    return EllipseParameters(conic, ellipse);
}

bool EllipseParameters(const CConic& conic, CEllipse& ellipse)
{
    const double A = conic.m_A, B = conic.m_B, C = conic.m_C;
    const double D = conic.m_D, E = conic.m_E, F = conic.m_F;

    // In the frame turned by theta the conic has no xy term.
    const double theta = std::atan2(B, A - C) / 2;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double a1 = A * c * c + C * s * s + B * c * s;
    const double c1 = A * s * s + C * c * c - B * c * s;
    const double d1 = D * c + E * s;
    const double e1 = E * c - D * s;

    const double x0 = -d1 / (a1 + a1);
    const double y0 = -e1 / (c1 + c1);
    const double cx = x0 * c - y0 * s;
    const double cy = x0 * s + y0 * c;
    const double k = F - a1 * x0 * x0 - c1 * y0 * y0;

    // Each squared semi-axis becomes a whole number of square pixels before
    // its root is taken.
    int64_t aSquared = 0, bSquared = 0;
    if (!TruncateToInt32(k / a1, aSquared) || !TruncateToInt32(k / c1, bSquared))
        return false;
    const double semiA = std::sqrt(double(aSquared < 0 ? -aSquared : aSquared));
    const double semiB = std::sqrt(double(bSquared < 0 ? -bSquared : bSquared));
    if (!AllFinite({cx, cy, theta}))
        return false;

    ellipse.m_dCx = cx;
    ellipse.m_dCy = cy;
    ellipse.m_dA = semiA;
    ellipse.m_dB = semiB;
    ellipse.m_dAngle = -theta;
    return true;
}

} // namespace kalvor::engine
