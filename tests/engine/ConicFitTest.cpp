// Conics through five points and by least squares, the ellipse test, and the
// centre, semi-axes and angle of an ellipse. Expected conics were solved
// exactly (rational arithmetic) from the points; the parameters of noisy
// points come from an independent high-precision eigenvector computation.

#include "engine/ConicFit.h"
#include "engine/Conic.h"
#include "engine/Matrix.h"
#include "engine/ScenarioRunner.h"
#include "tests/support/HostedRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using kalvor::engine::ConicThrough5Points;
using kalvor::engine::EllipseParameters;
using kalvor::engine::FitConicLeastSquares;
using kalvor::engine::FitEllipse;

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CHomogeneous H(const CPoint& p)
{
    return {double(p.x), double(p.y), 1.0};
}

// A conic whose six coefficients mark it as not written by the code.
CConic Sentinel()
{
    CConic conic;
    conic.m_A = 11;
    conic.m_B = 12;
    conic.m_C = 13;
    conic.m_D = 14;
    conic.m_E = 15;
    conic.m_F = 16;
    return conic;
}

void ExpectSentinel(const CConic& conic, const char* what)
{
    EXPECT_EQ(conic.m_A, 11) << what;
    EXPECT_EQ(conic.m_B, 12) << what;
    EXPECT_EQ(conic.m_C, 13) << what;
    EXPECT_EQ(conic.m_D, 14) << what;
    EXPECT_EQ(conic.m_E, 15) << what;
    EXPECT_EQ(conic.m_F, 16) << what;
}

// The conic scaled so that its first coefficient is 1.
std::vector<double> Normalised(const CConic& c)
{
    return {1.0, c.m_B / c.m_A, c.m_C / c.m_A, c.m_D / c.m_A, c.m_E / c.m_A, c.m_F / c.m_A};
}

void ExpectCoefficients(const std::vector<double>& actual, const std::vector<double>& expected, double relative,
                        const char* what)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], relative * std::max(1.0, std::fabs(expected[i])))
            << what << ": coefficient " << i;
}

// (angle1 - angle2) reduced to (-pi/2, pi/2]: the same axis line.
double AxisDifference(double angle1, double angle2)
{
    double d = std::fmod(angle1 - angle2, kPi);
    if (d > kPi / 2)
        d -= kPi;
    if (d <= -kPi / 2)
        d += kPi;
    return d;
}

// An ellipse of that centre whose squared semi-axes are one of the given
// whole numbers, the first along the direction -angle, the second across it;
// either semi-axis may be the one stored first.
struct ExpectedEllipse {
    double cx, cy;
    std::vector<int> alongSquares;  // acceptable squares of the semi-axis along -angle
    std::vector<int> acrossSquares; // and across it
    double angle;
};

void ExpectEllipse(const CEllipse& e, const ExpectedEllipse& x, double centreTolerance, double angleTolerance,
                   const char* what)
{
    EXPECT_NEAR(e.m_dCx, x.cx, centreTolerance) << what;
    EXPECT_NEAR(e.m_dCy, x.cy, centreTolerance) << what;
    auto isSquare = [](double semiAxis, const std::vector<int>& squares) {
        for (int s : squares)
            if (semiAxis == std::sqrt(double(s)))
                return true;
        return false;
    };
    const bool inOrder = std::fabs(AxisDifference(e.m_dAngle, x.angle)) < angleTolerance;
    const bool swapped = std::fabs(AxisDifference(e.m_dAngle, x.angle + kPi / 2)) < angleTolerance;
    ASSERT_TRUE(inOrder || swapped) << what << ": angle " << e.m_dAngle;
    const std::vector<int>& first = inOrder ? x.alongSquares : x.acrossSquares;
    const std::vector<int>& second = inOrder ? x.acrossSquares : x.alongSquares;
    EXPECT_TRUE(isSquare(e.m_dA, first)) << what << ": a = " << e.m_dA;
    EXPECT_TRUE(isSquare(e.m_dB, second)) << what << ": b = " << e.m_dB;
}

// The axis-aligned ellipse of centre (100, 80) and semi-axes 50 (x) and 30 (y):
// x^2 + 25/9 y^2 - 200 x - 4000/9 y + 227500/9 = 0.
const std::vector<CPoint> kAxisAligned = {{150, 80}, {130, 104}, {100, 110}, {50, 80}, {100, 50},
                                          {70, 56},  {130, 56},  {70, 104}};
const std::vector<double> kAxisAlignedConic = {1.0, 0.0, 25.0 / 9, -200.0, -4000.0 / 9, 227500.0 / 9};
// Its own x axis along (cos t, sin t), t = atan2(0, 1 - 25/9) / 2 = pi/2: the
// 30-pixel semi-axis is along y, the angle -pi/2 (or +pi/2 with B = -0).
const ExpectedEllipse kAxisAlignedEllipse = {100, 80, {899, 900}, {2499, 2500}, -kPi / 2};

// (x-100)^2 + (x-100)(y-100) + (y-100)^2 = 1200: six whole-pixel points on a
// turned ellipse, x^2 + xy + y^2 - 300x - 300y + 28800 = 0, semi-axes
// sqrt(800) along (1, 1) and sqrt(2400) along (1, -1).
const std::vector<CPoint> kTurned = {{120, 120}, {80, 80}, {120, 60}, {60, 120}, {140, 80}, {80, 140}};
const std::vector<double> kTurnedConic = {1.0, 1.0, 1.0, -300.0, -300.0, 28800.0};
const ExpectedEllipse kTurnedEllipse = {100, 100, {799, 800}, {2399, 2400}, -kPi / 4};

class ConicFitTest : public ::testing::Test, protected HostedRunner {
protected:
    ConicFitTest() { probe.m_pScenario = &host.m_scenario; }

    // A fitted ellipse whose start point is points[0] and whose vertices are
    // the others.
    CEllipse& Ellipse(const std::vector<CPoint>& points)
    {
        auto start = std::make_unique<CMyPoint>();
        start->m_nId = ++m_nLastId;
        start->m_nState = 1;
        start->m_pt = points.front();
        host.m_scenario.m_points.AddTail(std::move(start));

        auto ellipse = std::make_unique<CEllipse>();
        ellipse->m_nId = m_nLastId;
        ellipse->m_nMode = emFitted;
        ellipse->m_nStartId = m_nLastId;
        for (size_t i = 1; i < points.size(); ++i) {
            auto vertex = std::make_unique<CMyPoint>();
            vertex->m_nState = 1;
            vertex->m_pt = points[i];
            ellipse->m_vertices.AddTail(std::move(vertex));
        }
        // Results that a failed fit must leave as they are.
        ellipse->m_dCx = -1;
        ellipse->m_dCy = -2;
        ellipse->m_dA = -3;
        ellipse->m_dB = -4;
        ellipse->m_dAngle = -5;
        return *host.m_scenario.m_ellipses.AddTail(std::move(ellipse));
    }

    static void ExpectUntouched(const CEllipse& e, const char* what)
    {
        EXPECT_EQ(e.m_dCx, -1) << what;
        EXPECT_EQ(e.m_dCy, -2) << what;
        EXPECT_EQ(e.m_dA, -3) << what;
        EXPECT_EQ(e.m_dB, -4) << what;
        EXPECT_EQ(e.m_dAngle, -5) << what;
    }

    int m_nLastId = 0;
};

// ---- Through five points -------------------------------------------------------

TEST_F(ConicFitTest, FivePointsGiveTheNormalisedConicWhateverTheirOrder)
{
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}, {1, 2, 3, 4, 0}, {3, 1, 0, 4, 2}};
    for (const std::vector<int>& order : orders) {
        const CPoint* p = kAxisAligned.data();
        CConic conic;
        ASSERT_TRUE(
            ConicThrough5Points(H(p[order[0]]), H(p[order[1]]), H(p[order[2]]), H(p[order[3]]), H(p[order[4]]), conic));
        EXPECT_EQ(conic.m_A, 1.0);
        ExpectCoefficients({conic.m_A, conic.m_B, conic.m_C, conic.m_D, conic.m_E, conic.m_F}, kAxisAlignedConic,
                           1e-12, "axis-aligned");
    }
}

struct FiveCase {
    const char* what;
    std::vector<CPoint> points;
    std::vector<double> conic; // normalised: the first non-zero of A to E is 1
};

TEST_F(ConicFitTest, FivePointConics)
{
    const FiveCase cases[] = {
        {"turned ellipse", {kTurned.begin(), kTurned.begin() + 5}, kTurnedConic},
        {"hyperbola xy = 100", {{1, 100}, {2, 50}, {4, 25}, {5, 20}, {10, 10}}, {0, 1, 0, 0, 0, -100}},
        {"parabola y = x^2", {{0, 0}, {1, 1}, {2, 4}, {3, 9}, {-1, 1}}, {1, 0, 0, 0, -1, 0}},
        // Three on y = 0: the line pair y (-13 x + 10 y - 5) = 0, led by its xy term.
        {"three collinear", {{0, 0}, {10, 0}, {20, 0}, {5, 7}, {15, 20}}, {0, 1, -10.0 / 13, 0, 5.0 / 13, 0}},
        {"general ellipse",
         {{210, 140}, {260, 170}, {250, 230}, {180, 220}, {160, 170}},
         {1, -377.0 / 885, 2269.0 / 1770, -61522.0 / 177, -23085.0 / 59, 12579140.0 / 177}},
    };
    for (const FiveCase& c : cases) {
        CConic conic;
        const CPoint* p = c.points.data();
        ASSERT_TRUE(ConicThrough5Points(H(p[0]), H(p[1]), H(p[2]), H(p[3]), H(p[4]), conic)) << c.what;
        ExpectCoefficients({conic.m_A, conic.m_B, conic.m_C, conic.m_D, conic.m_E, conic.m_F}, c.conic, 1e-12,
                           c.what);
    }
}

TEST_F(ConicFitTest, FivePointsThatDefineNoConicLeaveItUntouched)
{
    const std::vector<CPoint> line = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const CPoint other = {15, 20};
    // Four on one line, the fifth in every position.
    for (size_t at = 0; at <= line.size(); ++at) {
        std::vector<CPoint> p = line;
        p.insert(p.begin() + std::ptrdiff_t(at), other);
        CConic conic = Sentinel();
        EXPECT_FALSE(ConicThrough5Points(H(p[0]), H(p[1]), H(p[2]), H(p[3]), H(p[4]), conic)) << at;
        ExpectSentinel(conic, "four collinear");
    }
    // Coefficients that are not finite.
    const CHomogeneous huge = {1e300, 1e300, 1.0};
    CConic conic = Sentinel();
    EXPECT_FALSE(ConicThrough5Points(huge, H({1, 2}), H({5, 3}), H({7, 9}), H({2, 8}), conic));
    ExpectSentinel(conic, "not finite");
    const CHomogeneous nan = {kNaN, 1.0, 1.0};
    EXPECT_FALSE(ConicThrough5Points(nan, H({1, 2}), H({5, 3}), H({7, 9}), H({2, 8}), conic));
    ExpectSentinel(conic, "not a number");
}

// ---- Least squares ----------------------------------------------------------------

TEST_F(ConicFitTest, LeastSquaresOnPointsOfAnEllipseIsThatEllipse)
{
    const struct {
        const char* what;
        const std::vector<CPoint>& points;
        const std::vector<double>& conic;
    } cases[] = {
        {"eight points, axis-aligned", kAxisAligned, kAxisAlignedConic},
        {"six points, turned", kTurned, kTurnedConic},
    };
    for (const auto& c : cases) {
        CConic conic;
        ASSERT_TRUE(FitConicLeastSquares(c.points.data(), int(c.points.size()), conic)) << c.what;
        // A unit vector, with whatever sign the decomposition gives it.
        const double norm = conic.m_A * conic.m_A + conic.m_B * conic.m_B + conic.m_C * conic.m_C +
                            conic.m_D * conic.m_D + conic.m_E * conic.m_E + conic.m_F * conic.m_F;
        EXPECT_NEAR(norm, 1.0, 1e-12) << c.what;
        ExpectCoefficients(Normalised(conic), c.conic, 1e-6, c.what);
    }
}

TEST_F(ConicFitTest, LeastSquaresWithoutPointsFails)
{
    CConic conic = Sentinel();
    EXPECT_FALSE(FitConicLeastSquares(kTurned.data(), 0, conic));
    EXPECT_FALSE(FitConicLeastSquares(kTurned.data(), -3, conic));
    EXPECT_FALSE(FitConicLeastSquares(nullptr, 6, conic));
    ExpectSentinel(conic, "no points");
}

TEST_F(ConicFitTest, LeastSquaresTakesTheFirstOfEqualSmallestSingularValues)
{
    // Fewer points than coefficients: several singular values are 0. The
    // decomposition is the matrix's own; which columns tie is read from it.
    const std::vector<CPoint> points = {{3, 4}, {10, 2}, {7, 9}};
    CMatrix m(3, 6, 0.0);
    for (unsigned i = 0; i < 3; ++i) {
        const double x = points[i].x, y = points[i].y;
        const double row[6] = {x * x, x * y, y * y, x, y, 1.0};
        for (unsigned j = 0; j < 6; ++j)
            m.At(i, j) = row[j];
    }
    CMatrix v(6, 6, 0.0);
    std::vector<double> w;
    ASSERT_TRUE(m.SVD(v, w));
    const double smallest = *std::min_element(w.begin(), w.end());
    const unsigned first = unsigned(std::find(w.begin(), w.end(), smallest) - w.begin());
    ASSERT_GE(std::count(w.begin(), w.end(), smallest), 2) << "no tie to decide";

    CConic conic;
    ASSERT_TRUE(FitConicLeastSquares(points.data(), 3, conic));
    const CMatrix& V = v;
    EXPECT_EQ(conic.m_A, V.At(0, first));
    EXPECT_EQ(conic.m_B, V.At(1, first));
    EXPECT_EQ(conic.m_C, V.At(2, first));
    EXPECT_EQ(conic.m_D, V.At(3, first));
    EXPECT_EQ(conic.m_E, V.At(4, first));
    EXPECT_EQ(conic.m_F, V.At(5, first));
}

// ---- Ellipse parameters of a conic ---------------------------------------------------

struct ParameterCase {
    const char* what;
    CConic conic;
    double cx, cy, a, b, angle;
};

CConic Conic(double A, double B, double C, double D, double E, double F)
{
    CConic conic;
    conic.m_A = A;
    conic.m_B = B;
    conic.m_C = C;
    conic.m_D = D;
    conic.m_E = E;
    conic.m_F = F;
    return conic;
}

TEST_F(ConicFitTest, EllipseParametersTruncateTheSquaredSemiAxes)
{
    const ParameterCase cases[] = {
        // 2499.9999 square pixels become 2499: 49.99, not 50.
        {"circle", Conic(1, 0, 1, 0, 0, -2499.9999), 0, 0, std::sqrt(2499.0), std::sqrt(2499.0), 0},
        // 4 (x-10)^2 + 9 (y-20)^2 = 36: turned by pi/2, the squares come out as
        // 3.99999999999997 and 8.99999999999993 and are truncated to 3 and 8.
        {"axis-aligned", Conic(4, 0, 9, -80, -360, 3964), 10, 20, std::sqrt(3.0), std::sqrt(8.0), -kPi / 2},
        // Turned by pi/4: 800.0000000000024 and 2400.0000000000073.
        {"turned", Conic(1, 1, 1, -300, -300, 28800), 100, 100, std::sqrt(800.0), std::sqrt(2400.0), -kPi / 4},
        // Squares 2081.92 and 3282.88 along and across the direction -angle.
        {"general", Conic(1, -377.0 / 885, 2269.0 / 1770, -61522.0 / 177, -23085.0 / 59, 12579140.0 / 177),
         213.86488155268933, 188.14546511474828, std::sqrt(2081.0), std::sqrt(3282.0), 1.0777123550096313},
        // The largest square a 32-bit integer holds in magnitude: 2^31.
        {"largest square", Conic(1, 0, 1, 0, 0, -2147483648.0), 0, 0, std::sqrt(2147483648.0),
         std::sqrt(2147483648.0), 0},
    };
    for (const ParameterCase& c : cases) {
        CEllipse e;
        ASSERT_TRUE(EllipseParameters(c.conic, e)) << c.what;
        EXPECT_NEAR(e.m_dCx, c.cx, 1e-9) << c.what;
        EXPECT_NEAR(e.m_dCy, c.cy, 1e-9) << c.what;
        EXPECT_EQ(e.m_dA, c.a) << c.what;
        EXPECT_EQ(e.m_dB, c.b) << c.what;
        EXPECT_NEAR(e.m_dAngle, c.angle, 1e-12) << c.what;
    }
}

TEST_F(ConicFitTest, EllipseParametersThatNoNumberHoldsLeaveTheEllipseUntouched)
{
    const struct {
        const char* what;
        CConic conic;
    } cases[] = {
        {"no quadratic term", Conic(0, 0, 0, 1, 1, 1)},
        {"square beyond 32 bits", Conic(1, 0, 1, 0, 0, -2147483649.0)},
        {"tiny quadratic terms", Conic(1e-12, 0, 1e-12, 0, 0, -1)},
        {"not a number", Conic(1, 0, 1, kNaN, 0, -1)},
    };
    for (const auto& c : cases) {
        CEllipse e;
        e.m_dCx = -1;
        e.m_dCy = -2;
        e.m_dA = -3;
        e.m_dB = -4;
        e.m_dAngle = -5;
        EXPECT_FALSE(EllipseParameters(c.conic, e)) << c.what;
        ExpectUntouched(e, c.what);
    }
}

// ---- Fitting a clicked ellipse ------------------------------------------------------------

TEST_F(ConicFitTest, FitEllipseThroughFivePoints)
{
    const std::vector<CPoint> five(kAxisAligned.begin(), kAxisAligned.begin() + 5);
    CEllipse& e = Ellipse(five);
    ASSERT_TRUE(FitEllipse(five, e));
    ExpectEllipse(e, kAxisAlignedEllipse, 1e-9, 1e-12, "axis-aligned");
    // Not swapped: the exact conic leads with A = 1, so theta is +-pi/2.
    EXPECT_NEAR(std::fabs(e.m_dAngle), kPi / 2, 1e-12);
    EXPECT_TRUE(e.m_dA == 30.0 || e.m_dA == std::sqrt(899.0)) << e.m_dA;
    EXPECT_TRUE(e.m_dB == 50.0 || e.m_dB == std::sqrt(2499.0)) << e.m_dB;
}

TEST_F(ConicFitTest, FitEllipseByLeastSquaresBeyondFivePoints)
{
    const struct {
        const char* what;
        std::vector<CPoint> points;
        ExpectedEllipse expected;
        double centreTolerance, angleTolerance;
    } cases[] = {
        {"eight points, axis-aligned", kAxisAligned, kAxisAlignedEllipse, 1e-6, 1e-9},
        {"six points, turned", kTurned, kTurnedEllipse, 1e-6, 1e-9},
        // Whole-pixel points near a turned ellipse of semi-axes 35 and 60.
        {"seven points near an ellipse",
         {{199, 152}, {157, 159}, {111, 136}, {93, 102}, {119, 81}, {168, 90}, {203, 121}},
         {150.06538061748617, 120.20952397868521, {1218}, {3615}, 1.158366849730312},
         1e-6, 1e-9},
    };
    for (const auto& c : cases) {
        CEllipse& e = Ellipse(c.points);
        ASSERT_TRUE(FitEllipse(c.points, e)) << c.what;
        ExpectEllipse(e, c.expected, c.centreTolerance, c.angleTolerance, c.what);
    }
}

TEST_F(ConicFitTest, ExactAndLeastSquaresFitsDescribeTheSameEllipse)
{
    const std::vector<CPoint> five(kTurned.begin(), kTurned.begin() + 5);
    CEllipse& exact = Ellipse(five);
    CEllipse& fitted = Ellipse(kTurned);
    ASSERT_TRUE(FitEllipse(five, exact));
    ASSERT_TRUE(FitEllipse(kTurned, fitted));
    ExpectEllipse(exact, kTurnedEllipse, 1e-9, 1e-12, "exact");
    ExpectEllipse(fitted, kTurnedEllipse, 1e-6, 1e-9, "least squares");
}

TEST_F(ConicFitTest, ReversedVerticesGiveTheSameEllipse)
{
    std::vector<CPoint> points = {{199, 152}, {157, 159}, {111, 136}, {93, 102}, {119, 81}, {168, 90}, {203, 121}};
    const std::vector<CPoint> forwardPoints = points;
    CEllipse& forward = Ellipse(points);
    std::reverse(points.begin() + 1, points.end()); // the start point stays first
    CEllipse& backward = Ellipse(points);
    ASSERT_TRUE(FitEllipse(forwardPoints, forward));
    ASSERT_TRUE(FitEllipse(points, backward));
    EXPECT_NEAR(forward.m_dCx, backward.m_dCx, 1e-9);
    EXPECT_NEAR(forward.m_dCy, backward.m_dCy, 1e-9);
    // The same axes, possibly named the other way round.
    const std::vector<double> a = {forward.m_dA, forward.m_dB}, b = {backward.m_dA, backward.m_dB};
    EXPECT_EQ(std::min(a[0], a[1]), std::min(b[0], b[1]));
    EXPECT_EQ(std::max(a[0], a[1]), std::max(b[0], b[1]));
}

TEST_F(ConicFitTest, FitEllipseRefusesWhatIsNoEllipse)
{
    const struct {
        const char* what;
        std::vector<CPoint> points;
    } cases[] = {
        {"hyperbola", {{1, 100}, {2, 50}, {4, 25}, {5, 20}, {10, 10}}},
        // B^2 - 4AC is exactly 0.
        {"parabola", {{0, 0}, {1, 1}, {2, 4}, {3, 9}, {-1, 1}}},
        {"three collinear", {{0, 0}, {10, 0}, {20, 0}, {5, 7}, {15, 20}}},
        // No exact conic: least squares gives a pair of lines.
        {"four collinear", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, 20}}},
        {"six points on a hyperbola", {{1, 100}, {2, 50}, {4, 25}, {5, 20}, {10, 10}, {20, 5}}},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
    };
    for (const auto& c : cases) {
        CEllipse& e = Ellipse(c.points);
        EXPECT_FALSE(FitEllipse(c.points, e)) << c.what;
        ExpectUntouched(e, c.what);
    }
}

} // namespace
