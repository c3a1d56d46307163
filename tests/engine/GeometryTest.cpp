// Distances, angles, the checked rounding to pixels, the constructions on
// the line table, and the runner's list of points to place. Expected values are worked out by hand or with
// a short script applying the formulas to the inputs.

#include "engine/Geometry.h"
#include "engine/ConstructionLines.h"
#include "engine/ScenarioRunner.h"
#include "tests/support/HostedRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Reference angles as doubles; the angle cases compare against them exactly.
constexpr double kHalfPi = 1.5707963267948966; // acos(0)
constexpr double kPi = 3.141592653589793;      // acos(-1)

// ---- RoundToPixel ----------------------------------------------------------

struct RoundCase {
    double value;
    std::optional<int> expected;
};

TEST(RoundToPixel, RoundsHalvesAwayFromZeroAndRefusesWhatNoIntHolds)
{
    // Halves go away from zero. Values no int holds, infinities and NaN give nullopt.
    // 0.49999999999999994 is the largest double below 0.5, and adding 0.5 to it gives exactly 1.0
    // in doubles, so this case fails any rounding that adds 0.5 and floors.
    const RoundCase cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-0.5, -1},
        {0.49999999999999994, 0},
        {2147483647.0, kIntMax},
        {2147483647.4, kIntMax},
        {2147483647.5, std::nullopt},  // rounds to 2^31
        {-2147483648.0, kIntMin},
        {-2147483648.4, kIntMin},
        {-2147483648.5, std::nullopt}, // rounds to -2^31 - 1
        {1e300, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(RoundToPixel(c.value), c.expected) << c.value;
}

// ---- Distances -------------------------------------------------------------

struct DistanceCase {
    int x1, y1, x2, y2;
    double expected;
};

TEST(PointDistance, IsExactEvenWhereThirtyTwoBitSquaresWouldOverflow)
{
    // All expected values are exact. 46341 squared is 2147488281, past INT_MAX, and 40000² +
    // 30000² = 2.5e9. The corners of the int range give dx = dy = 4294967295, so the distance is
    // 4294967295 x √2 = 6074000998.537886.
    const DistanceCase cases[] = {
        {0, 0, 3, 4, 5.0},
        {-3, -4, 0, 0, 5.0},
        {7, 7, 7, 7, 0.0},
        {0, 0, 46341, 0, 46341.0},                     // 46341^2 > 2^31
        {0, 0, 40000, 30000, 50000.0},                 // the sum exceeds 2^31
        {-2000000000, 0, 2000000000, 0, 4000000000.0}, // the difference exceeds 2^31
        {kIntMin, kIntMin, kIntMax, kIntMax, 6074000998.537886},
    };
    for (const DistanceCase& c : cases)
        EXPECT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(PointDistance, RealAndMixedForms)
{
    // The real form takes four doubles and the mixed form an int point then a double point; √0.5 =
    // 0.7071067811865476 in both.
    EXPECT_EQ(RealPointDistance(0.0, 0.0, 3.0, 4.0), 5.0);
    EXPECT_EQ(RealPointDistance(1.5, 1.5, 1.0, 1.0), 0.7071067811865476);
    EXPECT_EQ(MixedPointDistance(1, 1, 1.5, 1.5), 0.7071067811865476);
    EXPECT_EQ(MixedPointDistance(-3, 0, 0.0, 4.0), 5.0);
}

// ---- VertexAngle -------------------------------------------------------------

struct AngleCase {
    const char* what;
    int vx, vy, ax, ay, bx, by;
    double expected;
};

TEST(VertexAngle, SignedAngleFromFirstToSecondPoint)
{
    // With u = A − V and w = B − V, the sign is opposite to the cross product u.x w.y − u.y w.x.
    // (5, 0) and (0, 5) give +25, so −π/2; (5, 0) and (5, −5) give −25, so +π/4. A point on the
    // vertex gives 0. In the collinear cases dot = 52 and |u||w| = √26 √104 = 52, but the rounded
    // quotient lands just past ±1 and must be clamped before acos.
    const AngleCase cases[] = {
        {"turning towards +y is negative", 5, 5, 10, 5, 5, 10, -kHalfPi},
        {"the other way is positive", 5, 5, 5, 10, 10, 5, kHalfPi},
        {"first point on the vertex", 5, 5, 5, 5, 10, 10, 0.0},
        {"second point on the vertex", 5, 5, 10, 10, 5, 5, 0.0},
        {"opposite sides of the vertex", 5, 5, 10, 5, 0, 5, kPi},
        {"same side of the vertex", 5, 5, 10, 5, 20, 5, 0.0},
        {"45 degrees, cross < 0", 5, 5, 10, 5, 10, 0, 0.7853981633974484},
        // dot / (|u| |w|) rounds to 1.0000000000000002 and -1.0000000000000002:
        // clamped, not NaN.
        {"collinear, rounding above 1", 0, 0, 1, 5, 2, 10, 0.0},
        {"collinear, rounding below -1", 0, 0, 1, 5, -2, -10, kPi},
        // Products beyond 2^31: a 32-bit cross product would change sign and a
        // 32-bit dot product would turn this small angle into nearly pi.
        {"cross product beyond 32 bits", 0, 0, 50000, 0, 0, 50000, -kHalfPi},
        {"dot product beyond 32 bits", 0, 0, 50000, 0, 50000, 1, -2.0000000827737027e-05},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(VertexAngle(c.vx, c.vy, c.ax, c.ay, c.bx, c.by), c.expected) << c.what;
}

// ---- The construction-line table ----------------------------------------------

class LinesTest : public ::testing::Test {
protected:
    // Line n as (origin, direction).
    std::vector<CPoint> Line(int n) const
    {
        // Line n occupies entries 2n − 2 and 2n − 1, origin then direction, so lines are numbered
        // from 1 and 0 can mean no line.
        return {lines.Lines()[size_t(2 * n - 2)], lines.Lines()[size_t(2 * n - 1)]};
    }

    kalvor::engine::ConstructionLines lines;
};

TEST_F(LinesTest, AddLineNumbersLinesAndRefusesEqualPoints)
{
    // Equal points give no direction, so AddLine returns 0 and stores nothing.
    EXPECT_EQ(lines.AddLine(10, 10, 10, 10), 0);
    EXPECT_TRUE(lines.Lines().empty());

    EXPECT_EQ(lines.AddLine(0, 0, 50, 0), 1);
    EXPECT_EQ(Line(1), (std::vector<CPoint>{{0, 0}, {50, 0}}));
    EXPECT_EQ(lines.AddLine(7, 9, 4, 13), 2);
    // The stored direction is the second point minus the first: (4 − 7, 13 − 9) = (−3, 4).
    EXPECT_EQ(Line(2), (std::vector<CPoint>{{7, 9}, {-3, 4}}));
}

TEST_F(LinesTest, AddLineRefusesADirectionNoIntHolds)
{
    // 2e9 − (−2e9) = 4e9 and −2 − INT_MAX = −2147483649 fall outside int, so both lines are
    // refused and the table stays empty.
    EXPECT_EQ(lines.AddLine(-2000000000, 0, 2000000000, 0), 0);
    EXPECT_EQ(lines.AddLine(0, kIntMax, 0, -2), 0);
    EXPECT_TRUE(lines.Lines().empty());
    // The extreme difference that still fits is kept.
    EXPECT_EQ(lines.AddLine(0, 0, kIntMin, 0), 1);
    EXPECT_EQ(Line(1)[1], (CPoint{kIntMin, 0}));
}

TEST_F(LinesTest, ParallelCopiesAndPerpendicularTurnsTheDirection)
{
    const int base = lines.AddLine(1, 1, 4, 5); // direction (3, 4)
    ASSERT_EQ(base, 1);
    EXPECT_EQ(lines.AddParallel(20, 30, base), 2);
    EXPECT_EQ(Line(2), (std::vector<CPoint>{{20, 30}, {3, 4}}));
    // A perpendicular turns (dx, dy) into (−dy, dx): (3, 4) becomes (−4, 3), and turning that
    // again gives (−3, −4).
    EXPECT_EQ(lines.AddPerpendicular(-6, 8, base), 3);
    EXPECT_EQ(Line(3), (std::vector<CPoint>{{-6, 8}, {-4, 3}}));
    EXPECT_EQ(lines.AddPerpendicular(0, 0, 3), 4);
    EXPECT_EQ(Line(4)[1], (CPoint{-3, -4}));
}

TEST_F(LinesTest, OperationsOnNoLineGiveNothing)
{
    lines.AddLine(0, 0, 10, 0);
    const size_t entries = lines.Lines().size();
    // 0 is no line; numbers the table does not hold are treated alike.
    for (int n : {0, -1, 2, 1000}) {
        EXPECT_EQ(lines.AddParallel(1, 1, n), 0) << n;
        EXPECT_EQ(lines.AddPerpendicular(1, 1, n), 0) << n;
        EXPECT_EQ(lines.PerpendicularFoot(1, 1, n), (CRealPoint{0.0, 0.0})) << n;
        EXPECT_EQ(lines.PointAlongLine(n, 5.0), (CPoint{0, 0})) << n;
        EXPECT_EQ(lines.IntersectLines(n, 1), (CPoint{0, 0})) << n;
        EXPECT_EQ(lines.IntersectLines(1, n), (CPoint{0, 0})) << n;
    }
    EXPECT_EQ(lines.Lines().size(), entries);
}

TEST_F(LinesTest, PerpendicularOfTheMostNegativeDirectionIsRefused)
{
    const int line = lines.AddLine(0, 0, 5, kIntMin); // direction (5, -2^31)
    ASSERT_EQ(line, 1);
    // Turning (5, −2^31) needs −dy = 2^31, one past INT_MAX, so the perpendicular is refused and
    // only the base line's two entries remain.
    EXPECT_EQ(lines.AddPerpendicular(0, 0, line), 0); // -(-2^31) does not fit
    EXPECT_EQ(lines.Lines().size(), 2u);
}

struct FootCase {
    const char* what;
    int ox, oy, dx, dy; // the line through (ox, oy) along (dx, dy)
    int x, y;
    double fx, fy;
    double tolerance;
};

TEST_F(LinesTest, PerpendicularFoot)
{
    // Foot = O + t d with t = ((P − O)·d) / (d·d). For the point on the line, (6, −2)·(3, −1) = 20
    // and d·d = 10, so t = 2 and the foot is (7, 0). The oblique cases get a small tolerance
    // because t·d is not exact in doubles. The horizontal line points towards −x, which must not
    // move the foot.
    const FootCase cases[] = {
        {"vertical line", 2, 0, 0, 7, 7, 9, 2.0, 9.0, 0.0},
        {"horizontal line", 0, 5, -3, 0, 7, 9, 7.0, 5.0, 0.0},
        {"diagonal", 0, 0, 1, 1, 4, 0, 2.0, 2.0, 0.0},
        // O + t d with t = ((P - O).d) / (d.d) = 0.9
        {"oblique", 1, 2, 3, -1, 5, 5, 3.7, 1.1, 1e-12},
        {"point on the line", 1, 2, 3, -1, 7, 0, 7.0, 0.0, 1e-12},
    };
    for (const FootCase& c : cases) {
        // Clear empties the table, so each case's line is number 1 again.
        lines.Clear();
        const int n = lines.AddLine(c.ox, c.oy, c.ox + c.dx, c.oy + c.dy);
        const CRealPoint foot = lines.PerpendicularFoot(c.x, c.y, n);
        EXPECT_NEAR(foot.x, c.fx, c.tolerance) << c.what;
        EXPECT_NEAR(foot.y, c.fy, c.tolerance) << c.what;
    }
}

struct AlongCase {
    int ox, oy, dx, dy;
    double pixels;
    CPoint expected;
};

TEST_F(LinesTest, PointAlongLineGoesTheLengthFromTheOrigin)
{
    // The point is the origin + pixels x d / |d|, rounded to whole pixels. For (−5, 12), |d| = 13.
    // Negative lengths go against the direction, and 0 gives the origin.
    const AlongCase cases[] = {
        {0, 0, 3, 4, 29.54, {18, 24}},      // 0.6 x 29.54 = 17.724, 0.8 x 29.54 = 23.632
        {0, 0, 3, 4, -29.54, {-18, -24}},   // against the direction
        {10, 20, -5, 12, 41.356, {-6, 58}}, // -15.9, 38.2
        {10, 20, -5, 12, 0.0, {10, 20}},
    };
    for (const AlongCase& c : cases) {
        lines.Clear();
        const int n = lines.AddLine(c.ox, c.oy, c.ox + c.dx, c.oy + c.dy);
        EXPECT_EQ(lines.PointAlongLine(n, c.pixels), c.expected) << c.pixels;
    }
}

TEST_F(LinesTest, PointAlongLineBeyondAnyPixelIsUndefined)
{
    const int n = lines.AddLine(5, 5, 8, 9);
    // From (5, 5) along (3, 4), 3.9 x 0.6 = 2.34 and 3.9 x 0.8 = 3.12 round to (7, 8). Lengths
    // whose point no int holds, infinities and NaN give (0, 0), the same as a missing line.
    EXPECT_EQ(lines.PointAlongLine(n, 3.9), (CPoint{7, 8}));
    for (double pixels : {3.9e12, -3.9e12, kInf, -kInf, kNaN})
        EXPECT_EQ(lines.PointAlongLine(n, pixels), (CPoint{0, 0})) << pixels;
}

struct IntersectCase {
    const char* what;
    int o1x, o1y, d1x, d1y;
    int o2x, o2y, d2x, d2y;
    CPoint expected;
};

TEST_F(LinesTest, IntersectLines)
{
    // Parallel lines, vertical pairs included, give (0, 0). In the rounded case y = x / 2 meets y
    // = 3 − 3x at x = 6/7. Halves round away from zero, 1.5 to 2 and −1.5 to −2. The last two
    // cases are one pair in both orders, so a vertical line is checked as first and as second line
    // against an ordinate of 4e9.
    const IntersectCase cases[] = {
        {"same slope", 0, 0, 5, 5, 1, 0, 10, 10, {0, 0}},
        {"both vertical", 4, 0, 0, 3, 9, 1, 0, -2, {0, 0}},
        {"second vertical", 0, 0, 2, 1, 4, 0, 0, 10, {4, 2}},
        {"first vertical", 4, 0, 0, 10, 0, 0, 2, 1, {4, 2}},
        {"crossing diagonals", 0, 0, 1, 1, 0, 10, 1, -1, {5, 5}},
        {"rounded to whole pixels", 0, 0, 2, 1, 0, 3, 1, -3, {1, 0}}, // (6/7, 3/7)
        {"second vertical, ordinate 1.5 rounded", 0, 0, 2, 1, 3, 0, 0, 5, {3, 2}},
        {"first vertical, ordinate -1.5 rounded", 3, 0, 0, 5, 0, 0, 2, -1, {3, -2}},
        // Slopes 1e-5 and 1.00001e-5 differ by about 1e-10, yet not by 0.
        {"nearly parallel through one pixel", 10, 20, 100000, 1, 10, 20, 99999, 1, {10, 20}},
        {"horizontal and oblique", 0, 7, 5, 0, 1, 1, 2, 3, {5, 7}},
        // Nearly parallel: they meet about 1e18 pixels away.
        {"beyond any pixel", 0, 0, 1000000000, 1, 0, 1, 999999999, 1, {0, 0}},
        // A vertical line at x = 2e9 meets y = 2x at y = 4e9.
        {"vertical, ordinate beyond any pixel", 2000000000, 0, 0, 1, 0, 0, 1, 2, {0, 0}},
        {"vertical, first line steep", 0, 0, 1, 2, 2000000000, 0, 0, 1, {0, 0}},
    };
    for (const IntersectCase& c : cases) {
        lines.Clear();
        const int i = lines.AddLine(c.o1x, c.o1y, c.o1x + c.d1x, c.o1y + c.d1y);
        const int j = lines.AddLine(c.o2x, c.o2y, c.o2x + c.d2x, c.o2y + c.d2y);
        // Every line here must be stored, so a (0, 0) result comes from IntersectLines and not
        // from a refused line.
        ASSERT_NE(i, 0) << c.what;
        ASSERT_NE(j, 0) << c.what;
        EXPECT_EQ(lines.IntersectLines(i, j), c.expected) << c.what;
    }
}

struct CentreCase {
    const char* what;
    int x1, y1, x2, y2, x3, y3;
    CPoint expected;
    int linesKept; // lines left in the table when they are not hidden
};

TEST_F(LinesTest, CircleCentreThroughThreePoints)
{
    // When shown, the chords P1P2 and P2P3 and their perpendicular bisectors are kept, four lines.
    // Collinear points still keep four, since the parallel bisectors just fail to meet. An equal
    // pair leaves two lines and all equal leaves none. The true centre of (0, 0), (4, 0), (0, 3)
    // is (2, 1.5), so the midpoint's rounding shows in the result.
    const CentreCase cases[] = {
        {"three points of a circle", 0, 10, 10, 0, 20, 10, {10, 10}, 4},
        {"centre on whole pixels", 300, 200, 200, 300, 100, 200, {200, 200}, 4},
        // The second chord's midpoint (2, 1.5) rounds to (2, 2), and so does the centre.
        {"rounded midpoints", 0, 0, 4, 0, 0, 3, {2, 2}, 4},
        {"collinear", 10, 10, 20, 20, 30, 30, {0, 0}, 4},
        {"first two equal", 5, 5, 5, 5, 20, 10, {0, 0}, 2},
        {"last two equal", 20, 10, 5, 5, 5, 5, {0, 0}, 2},
        {"all equal", 5, 5, 5, 5, 5, 5, {0, 0}, 0},
    };
    for (bool hide : {true, false}) {
        for (const CentreCase& c : cases) {
            lines.Clear();
            // A line already in the table must keep number 1 and its entries whether the
            // construction's lines are shown or hidden.
            lines.AddLine(1, 2, 3, 5); // a line of the construction before
            EXPECT_EQ(lines.CircleCentre3Points(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, !hide), c.expected) << c.what;
            // Two entries for that earlier line, plus two per kept line when shown; hidden lines
            // leave the table as it was.
            const size_t expectedEntries = 2 + (hide ? 0 : 2 * size_t(c.linesKept));
            EXPECT_EQ(lines.Lines().size(), expectedEntries) << c.what << (hide ? " hidden" : " shown");
            EXPECT_EQ(Line(1), (std::vector<CPoint>{{1, 2}, {2, 3}})) << c.what;
        }
    }
}

TEST_F(LinesTest, ShownCentreLinesAreTheChordsAndTheirBisectors)
{
    EXPECT_EQ(lines.CircleCentre3Points(0, 10, 10, 0, 20, 10, true), (CPoint{10, 10}));
    // Each bisector starts at its chord's midpoint and turns the chord's direction as
    // AddPerpendicular does: (10, −10) becomes (10, 10), and (10, 10) becomes (−10, 10).
    const std::vector<CPoint> expected = {
        {0, 10}, {10, -10}, // chord P1 P2
        {10, 0}, {10, 10},  // chord P2 P3
        {5, 5}, {10, 10},   // bisector of the first chord, through its midpoint
        {15, 5}, {-10, 10}, // bisector of the second
    };
    EXPECT_EQ(lines.Lines(), expected);
}

TEST_F(LinesTest, HiddenCentreLinesKeepLaterNumbersValid)
{
    const int before = lines.AddLine(0, 0, 1, 0);
    lines.CircleCentre3Points(0, 10, 10, 0, 20, 10, false);
    const int after = lines.AddLine(5, 0, 5, 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(lines.IntersectLines(before, after), (CPoint{5, 0}));
    EXPECT_EQ(Line(2), (std::vector<CPoint>{{5, 0}, {0, 1}}));
}

// ---- Ellipse outlines ----------------------------------------------------------

struct OutlineCase {
    const char* what;
    double cx, cy, a, b, angle;
    std::vector<CPoint> expected; // ended by (0, 0)
};

TEST_F(LinesTest, EllipseOutline)
{
    // Each outline is closed by repeating its first point and ended by (0, 0). For a = 4, b = 2,
    // the height at offset 2 is 2√(1 − 4/16) = 1.73, which rounds to 2. Samples along the larger
    // semi-axis run from it down by 2 while positive, then through the negatives: 6, 4, 2 for a =
    // 6 give 11 points.
    const OutlineCase cases[] = {
        {"a along x", 100, 100, 4, 2, 0.0,
         {{104, 100}, {102, 98}, {98, 98}, {96, 100}, {98, 102}, {102, 102}, {104, 100}, {0, 0}}},
        {"b the larger", 50, 50, 2, 4, 0.0,
         {{50, 54}, {48, 52}, {48, 48}, {50, 46}, {52, 48}, {52, 52}, {50, 54}, {0, 0}}},
        // The own x axis points along (cos angle, -sin angle): here upwards.
        {"a quarter turn", 100, 100, 4, 2, 1.5707963267948966,
         {{100, 96}, {98, 98}, {98, 102}, {100, 104}, {102, 102}, {102, 98}, {100, 96}, {0, 0}}},
        {"half a radian", 200, 100, 6, 3, 0.5,
         {{205, 97}, {202, 96}, {200, 97}, {197, 98}, {195, 100}, {195, 103}, {198, 104}, {200, 103},
          {203, 102}, {205, 100}, {205, 97}, {0, 0}}},
        {"negative angle", 0, 0, 5, 3, -0.25,
         {{5, 1}, {4, -2}, {2, -3}, {0, -3}, {-2, -3}, {-5, -1}, {-4, 2}, {-2, 3}, {0, 3}, {2, 3}, {5, 1}, {0, 0}}},
        {"no larger semi-axis", 10, 10, 0, 0, 0.0, {{0, 0}}},
    };
    for (const OutlineCase& c : cases) {
        lines.Clear();
        lines.AddEllipseOutline(c.cx, c.cy, c.a, c.b, c.angle);
        // Outlines() is a list apart from Lines(); its outlines are separated by the (0, 0) end
        // entries.
        EXPECT_EQ(lines.Outlines(), c.expected) << c.what;
    }
}

TEST_F(LinesTest, OutlinesFollowOneAnother)
{
    lines.AddEllipseOutline(100, 100, 4, 2, 0.0);
    // 10 down to 2 and their negatives make ten upper points, then eight lower ones from −8 to 8
    // and the closing (20, 10). After the first outline's 7 points and end, these fill entries 8
    // to 27.
    lines.AddEllipseOutline(10, 10, 10, 5, 0.0); // samples 10, 8, 6, 4, 2: 19 points
    ASSERT_EQ(lines.Outlines().size(), 8u + 20u);
    EXPECT_EQ(lines.Outlines()[8], (CPoint{20, 10}));
    EXPECT_EQ(lines.Outlines()[26], (CPoint{20, 10}));
    EXPECT_EQ(lines.Outlines()[27], (CPoint{0, 0}));
}

TEST_F(LinesTest, OutlinesThatCannotBeDrawnAreOnlyTheirEnd)
{
    // An outline any of whose points no int could hold, or whose inputs are NaN, is only its end
    // entry (0, 0), with no partial points.
    const struct {
        const char* what;
        double cx, cy, a, b;
    } cases[] = {
        {"infinite semi-axis", 100, 100, kInf, 2},
        {"semi-axis beyond what a fit gives", 100, 100, 1e12, 2},
        {"larger semi-axis b beyond what a fit gives", 100, 100, 2, 1e9},
        {"semi-axis not a number", 100, 100, kNaN, 2},
        {"other semi-axis not a number", 100, 100, 4, kNaN},
        {"centre beyond any pixel", 3e9, 100, 4, 2},
        {"centre not a number", 100, kNaN, 4, 2},
    };
    for (const auto& c : cases) {
        lines.Clear();
        lines.AddEllipseOutline(c.cx, c.cy, c.a, c.b, 0.0);
        EXPECT_EQ(lines.Outlines(), (std::vector<CPoint>{{0, 0}})) << c.what;
    }
}

// ---- Points to place ------------------------------------------------------------

class PointsToPlaceTest : public ::testing::Test, protected HostedRunner { };

TEST_F(PointsToPlaceTest, PointsToPlaceAreListedOnceInTheOrderFirstMet)
{
    // Repeated ids are skipped, so six additions list four ids in first-seen order.
    for (int id : {7, 3, 7, 12, 3, 1})
        probe.AddPointToPlace(id);
    ASSERT_EQ(probe.m_nToPlace, 4);
    EXPECT_EQ(probe.m_aToPlace[0], 7);
    EXPECT_EQ(probe.m_aToPlace[1], 3);
    EXPECT_EQ(probe.m_aToPlace[2], 12);
    EXPECT_EQ(probe.m_aToPlace[3], 1);
}

TEST_F(PointsToPlaceTest, AFullListOfPointsToPlaceTakesNoMore)
{
    for (int id = 1; id <= CScenarioRunner::kMaxToPlace; ++id)
        probe.AddPointToPlace(id);
    ASSERT_EQ(probe.m_nToPlace, CScenarioRunner::kMaxToPlace);
    // Once kMaxToPlace ids are listed, a new id is dropped and a listed one is still not
    // duplicated. The list keeps 1 to kMaxToPlace in order.
    probe.AddPointToPlace(500);
    probe.AddPointToPlace(50); // already listed
    EXPECT_EQ(probe.m_nToPlace, CScenarioRunner::kMaxToPlace);
    for (int i = 0; i < CScenarioRunner::kMaxToPlace; ++i)
        EXPECT_EQ(probe.m_aToPlace[size_t(i)], i + 1);
}

} // namespace
