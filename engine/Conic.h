#pragma once
// The general conic A x^2 + B xy + C y^2 + D x + E y + F = 0, a local value
// of the ellipse fitting.

#include <array>

class CConic {
public:
    CConic() = default;
    virtual ~CConic() = default;

    double m_A = 0.0;
    double m_B = 0.0;
    double m_C = 0.0;
    double m_D = 0.0;
    double m_E = 0.0;
    double m_F = 0.0;
};

// A homogeneous point (x, y, 1) or line (a, b, c).
using CHomogeneous = std::array<double, 3>;
