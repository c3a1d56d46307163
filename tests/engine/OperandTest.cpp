// The construction operands called directly on small scenarios: results,
// drawings, points collected, kinds and owners, and the guards against
// cycles, overflow and values read from files that are no numbers.

#include "tests/engine/RunnerFixture.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace kalvor::test {
namespace {

// Adds to RunnerFixture a fixed image scale and helpers that read back the lines the probe drew
// and the point ids it collected.
class Operands : public RunnerFixture {
protected:
    // Every test inherits this scale, and the arrow and layer cases below convert their
    // millimetres into image pixels through it.
    Operands() { host.m_nScaleType = stOnImage; } // 10 pixels per millimetre

    // Line n of the construction table: origin and direction.
    std::pair<CPoint, CPoint> LineAt(int n)
    {
        EXPECT_GE(n, 1);
        EXPECT_LE(size_t(n) * 2, probe.m_construction.Lines().size());
        // EXPECT records a failure but lets the test go on, so this guard returns an empty pair
        // instead of indexing past the table.
        if (n < 1 || size_t(n) * 2 > probe.m_construction.Lines().size())
            return {};
        return {probe.m_construction.Lines()[size_t(n) * 2 - 2], probe.m_construction.Lines()[size_t(n) * 2 - 1]};
    }

    std::vector<int> Collected() const
    {
        // Only the first m_nToPlace slots hold collected ids; right after StartCollecting the rest
        // stay zero.
        return std::vector<int>(probe.m_aToPlace.begin(), probe.m_aToPlace.begin() + probe.m_nToPlace);
    }

    // Clears the ids and their count and then switches collection on; tests call it just before
    // the evaluation whose collected points they compare.
    void StartCollecting()
    {
        probe.m_aToPlace.fill(0);
        probe.m_nToPlace = 0;
        probe.m_bCollect = true;
    }
};

TEST_F(Operands, PointResolvesOnlyWhenPlaced)
{
    Point(1, 7, 9);
    // Point 2 is created unplaced: it resolves to an empty point but is still collected, while the
    // missing point 3 is not collected at all.
    Point(2, 4, 4, false);
    StartCollecting();
    EXPECT_EQ(probe.EvalPoint(1), (CPoint{7, 9}));
    EXPECT_EQ(probe.EvalPoint(2), (CPoint{}));
    EXPECT_EQ(probe.EvalPoint(3), (CPoint{})); // no such point
    EXPECT_EQ(Collected(), (std::vector<int>{1, 2}));
    // Only a placed point gets a position entry.
    EXPECT_EQ(probe.m_aPointPos.count(1), 1u);
    EXPECT_EQ(probe.m_aPointPos.count(2), 0u);
    // The point operand records no kind or owner.
    EXPECT_EQ(probe.m_aPointKind.count(1), 0u);
}

TEST_F(Operands, AxisThroughTwoPoints)
{
    Point(1, 10, 10);
    Point(2, 13, 14);
    Point(3, 10, 10);
    Point(4, 20, 20, false);
    // Axis 1 runs through two distinct placed points; axis 2 fails on coinciding points and axis 3
    // on an unplaced one.
    CAxis_2* axis = Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    Axis2(2, Ref(okPoint, 1), Ref(okPoint, 3));
    Axis2(3, Ref(okPoint, 1), Ref(okPoint, 4));
    EXPECT_EQ(probe.EvalAxis2(1), 1);
    // The origin is the first point and the direction is the second minus the first: (13 - 10, 14
    // - 10) = (3, 4).
    EXPECT_EQ(LineAt(1), std::make_pair(CPoint{10, 10}, CPoint{3, 4}));
    EXPECT_EQ(axis->m_nState, 1);
    EXPECT_EQ(probe.EvalAxis2(2), 0); // two equal points: no line
    EXPECT_EQ(probe.EvalAxis2(3), 0); // one unplaced
    EXPECT_EQ(probe.EvalAxis2(9), 0); // no such axis
    // Two entries make one line, so the failed axes added nothing to the table.
    EXPECT_EQ(probe.m_construction.Lines().size(), 2u);
    // Point 2 is referenced only by axis 1, so that axis is recorded as its kind and owner.
    EXPECT_EQ(probe.m_aPointKind[2], okAxis2);
    EXPECT_EQ(probe.m_aPointOwner[2], 1);
}

TEST_F(Operands, ReferenceOfALineKindStopsTheConstruction)
{
    Point(1, 10, 10);
    Point(2, 20, 30);
    Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    // The first reference names an axis where a point is required.
    Axis2(2, Ref(okAxis2, 1), Ref(okPoint, 2));
    StartCollecting();
    // The wrong kind ends the evaluation before axis 1 itself is built, so the table stays empty
    // as well.
    EXPECT_EQ(probe.EvalAxis2(2), 0);
    EXPECT_TRUE(Collected().empty()); // the second reference was not resolved
    EXPECT_TRUE(probe.m_construction.Lines().empty());
}

TEST_F(Operands, AxisThroughFourPointsUsesTruncatedMidpoints)
{
    Point(1, 1, 1);
    Point(2, 2, 2);
    Point(3, 4, 4);
    Point(4, 7, 7);
    CAxis_4* axis = Add(scenario.m_axes4, 1);
    // With truncation, the midpoints are (1 + 2) / 2 = 1 and (4 + 7) / 2 = 5, giving direction (4,
    // 4); a middle construction would round 1.5 up to 2 instead.
    axis->m_refs = {Ref(okPoint, 1), Ref(okPoint, 2), Ref(okPoint, 3), Ref(okPoint, 4)};
    EXPECT_EQ(probe.EvalAxis4(1), 1);
    EXPECT_EQ(LineAt(1), std::make_pair(CPoint{1, 1}, CPoint{4, 4})); // (1, 1) to (5, 5)
    // Point 4, the last reference, takes the four-point axis as its kind.
    EXPECT_EQ(probe.m_aPointKind[4], okAxis4);
}

TEST_F(Operands, MiddleRoundsHalvesAwayFromZero)
{
    struct MiddleCase {
        CPoint a, b, middle;
    };
    // Worked halves: (-1 - 2) / 2 = -1.5 gives -2 and (-1 - 4) / 2 = -2.5 gives -3; (-3 + 4) / 2 =
    // 0.5 gives 1 and (5 - 6) / 2 = -0.5 gives -1; (INT32_MAX + INT32_MAX - 1) / 2 = INT32_MAX -
    // 0.5 rounds up to INT32_MAX.
    const MiddleCase cases[] = {
        {{1, 1}, {2, 2}, {2, 2}},
        {{-1, -1}, {-2, -4}, {-2, -3}},
        {{-3, 5}, {4, -6}, {1, -1}},
        // Sums beyond 32 bits still give the middle.
        {{INT32_MAX, INT32_MAX - 2}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX - 1}},
    };
    for (const MiddleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y);
        // Both tables are emptied so that ids 1 and 2 describe only the current case's points.
        scenario.m_points.clear();
        scenario.m_middles.clear();
        Point(1, c.a.x, c.a.y);
        Point(2, c.b.x, c.b.y);
        Middle(1, Ref(okPoint, 1), Ref(okPoint, 2));
        EXPECT_EQ(probe.EvalMiddle(1), c.middle);
    }
}

TEST_F(Operands, AxisThroughFourPointsAtTheCoordinateLimits)
{
    Point(1, INT32_MAX, INT32_MIN);
    Point(2, INT32_MAX - 2, INT32_MIN + 3);
    Point(3, INT32_MAX - 10, INT32_MIN + 10);
    Point(4, INT32_MAX - 11, INT32_MIN + 12);
    CAxis_4* axis = Add(scenario.m_axes4, 1);
    axis->m_refs = {Ref(okPoint, 1), Ref(okPoint, 2), Ref(okPoint, 3), Ref(okPoint, 4)};
    // ASSERT stops the test if no line came out; the direction checked below is M2 - M1 = (-11 +
    // 1, 11 - 2) = (-10, 9).
    ASSERT_EQ(probe.EvalAxis4(1), 1);
    // Sums taken beyond 32 bits, halves truncated toward zero:
    // M1 = (INT32_MAX - 1, INT32_MIN + 2), M2 = (INT32_MAX - 11, INT32_MIN + 11).
    EXPECT_EQ(LineAt(1), std::make_pair(CPoint{INT32_MAX - 1, INT32_MIN + 2}, CPoint{-10, 9}));
}

TEST_F(Operands, PerpendicularCollectsItsPointWhenItsLineIsMissing)
{
    // Points 1 and 2 are unplaced, so the axis the perpendicular leans on cannot be built.
    Point(1, 10, 10, false);
    Point(2, 20, 20, false);
    Point(3, 5, 40);
    Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    CPerpend* perpend = Perpend(1, Ref(okAxis2, 1), Ref(okPoint, 3));
    StartCollecting();
    // The failed line does not stop the perpendicular from resolving its own point: points 1 and 2
    // come through the axis, then point 3, which is still recorded under the perpendicular's kind.
    EXPECT_EQ(probe.EvalPerpend(1), 0);
    EXPECT_EQ(Collected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(perpend->m_nState, 0);
    EXPECT_EQ(probe.m_aPointKind[3], okPerpend);
}

TEST_F(Operands, PerpendicularAndParallelToALine)
{
    Point(1, 0, 10);
    Point(2, 3, 14);
    Point(3, 50, 60);
    Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    Perpend(1, Ref(okAxis2, 1), Ref(okPoint, 3));
    Parallel(1, Ref(okAxis2, 1), Ref(okPoint, 3));
    EXPECT_EQ(probe.EvalPerpend(1), 2);
    EXPECT_EQ(LineAt(2), std::make_pair(CPoint{50, 60}, CPoint{-4, 3}));
    EXPECT_EQ(probe.EvalParallel(1), 4);
    EXPECT_EQ(LineAt(4), std::make_pair(CPoint{50, 60}, CPoint{3, 4}));
}

TEST_F(Operands, ParallelToTheImageAxes)
{
    Point(1, 30, 40);
    // The image axes are referenced with id 0.
    Parallel(1, Ref(okHorizontal, 0), Ref(okPoint, 1));
    Parallel(2, Ref(okVertical, 0), Ref(okPoint, 1));
    Perpend(1, Ref(okHorizontal, 0), Ref(okPoint, 1)); // not a line a perpendicular takes
    EXPECT_EQ(probe.EvalParallel(1), 2);
    // The horizontal reference is drawn from (0, 0) along (50, 0), and the vertical one along (0,
    // 50); each parallel takes that direction through (30, 40).
    EXPECT_EQ(LineAt(1), std::make_pair(CPoint{0, 0}, CPoint{50, 0}));
    EXPECT_EQ(LineAt(2), std::make_pair(CPoint{30, 40}, CPoint{50, 0}));
    EXPECT_EQ(probe.EvalParallel(2), 4);
    EXPECT_EQ(LineAt(4), std::make_pair(CPoint{30, 40}, CPoint{0, 50}));
    EXPECT_EQ(probe.EvalPerpend(1), 0);
    // Eight entries are four lines, all from the two parallels; the refused perpendicular adds
    // none.
    EXPECT_EQ(probe.m_construction.Lines().size(), 8u);
}

TEST_F(Operands, PerpendicularAndParallelToAnEllipseFollowItsMajorAxis)
{
    // a = 30 along the ellipse's own x axis, b = 20, angle 0. With pi / 2 in
    // single precision, cos x 1000 truncates to 0 and sin x 1000 to 999.
    Point(1, 100, 80);
    Point(2, 10, 20);
    FittedEllipse(1, 1, 100.0, 80.0, 30.0, 20.0, 0.0);
    Perpend(1, Ref(okEllipse, 1), Ref(okPoint, 2));
    Parallel(1, Ref(okEllipse, 1), Ref(okPoint, 2));
    struct AxisCase {
        std::string name;
        std::function<int()> eval;
        CPoint referenceDirection, direction;
    };
    const AxisCase cases[] = {
        {"perpendicular", [&] { return probe.EvalPerpend(1); }, {0, 999}, {-999, 0}},
        {"parallel", [&] { return probe.EvalParallel(1); }, {1000, 0}, {1000, 0}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEvaluation();
        const int line = c.eval();
        ASSERT_EQ(line, 2);
        EXPECT_EQ(LineAt(1), std::make_pair(CPoint{100, 80}, c.referenceDirection));
        // The perpendicular's reference is the axis at angle pi / 2, (0, 999), and turning it by
        // 90 degrees gives (-999, 0), back along the major axis; the parallel copies (1000, 0).
        EXPECT_EQ(LineAt(2), std::make_pair(CPoint{10, 20}, c.direction));
    }
}

TEST_F(Operands, EllipseAxisFromValuesThatAreNoNumbers)
{
    Point(1, 100, 80);
    Point(2, 10, 20);
    FittedEllipse(1, 1, 100.0, 80.0, 30.0, 20.0, std::numeric_limits<double>::quiet_NaN());
    FittedEllipse(2, 1, std::numeric_limits<double>::infinity(), 80.0, 30.0, 20.0, 0.0);
    Parallel(1, Ref(okEllipse, 1), Ref(okPoint, 2));
    Parallel(2, Ref(okEllipse, 2), Ref(okPoint, 2));
    // Neither ellipse yields a direction, one through its NaN angle and the other through its
    // infinite centre, so both parallels return 0.
    EXPECT_EQ(probe.EvalParallel(1), 0);
    EXPECT_EQ(probe.EvalParallel(2), 0);
    ClearEvaluation();
    // The ellipse with the infinite centre gives no centre point and draws no outline either.
    EXPECT_EQ(probe.EvalEllipse(2), (CPoint{}));
    EXPECT_TRUE(probe.m_construction.Outlines().empty());
}

TEST_F(Operands, IntersectionOfTwoLines)
{
    Point(1, 4, 0);
    Point(2, 4, 9);
    Point(3, 10, 10);
    Point(4, 12, 11);
    Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2)); // x = 4
    Axis2(2, Ref(okPoint, 3), Ref(okPoint, 4)); // through (10, 10) along (2, 1)
    CIntersec* meet = Add(scenario.m_intersecs, 1);
    meet->m_ref1 = Ref(okAxis2, 1);
    meet->m_ref2 = Ref(okAxis2, 2);
    CIntersec* wrongKind = Add(scenario.m_intersecs, 2);
    wrongKind->m_ref1 = Ref(okPoint, 1);
    wrongKind->m_ref2 = Ref(okAxis2, 2);
    // The line x = 4 meets the line through (10, 10) along (2, 1) at t = (4 - 10) / 2 = -3, so y =
    // 10 - 3 = 7.
    EXPECT_EQ(probe.EvalIntersec(1), (CPoint{4, 7}));
    EXPECT_EQ(meet->m_nState, 1);
    // Emptying the table first means the check below sees only what intersection 2 built.
    ClearEvaluation();
    EXPECT_EQ(probe.EvalIntersec(2), (CPoint{}));
    EXPECT_TRUE(probe.m_construction.Lines().empty()); // the second line was not built
}

TEST_F(Operands, CircleRecordsCentreThenPoint)
{
    Point(1, 0, 10);
    Point(2, 10, 0);
    Point(3, 20, 10);
    Point(4, 30, 30, false);
    CMyCurve* three = Add(scenario.m_curves, 1);
    three->m_nMode = cmThreePoints;
    // (0, 10), (10, 0) and (20, 10) all lie 10 from (10, 10), which is the centre returned.
    three->m_refs = {Ref(okPoint, 1), Ref(okPoint, 2), Ref(okPoint, 3)};
    CMyCurve* unplaced = Add(scenario.m_curves, 2);
    unplaced->m_nMode = cmCentre;
    unplaced->m_centre = Ref(okPoint, 4);
    unplaced->m_refs[0] = Ref(okPoint, 1);
    StartCollecting();
    EXPECT_EQ(probe.EvalCurve(1), (CPoint{10, 10}));
    // The circle is stored as its centre followed by the first of its points.
    EXPECT_EQ(probe.m_construction.Circles(), (std::vector<CPoint>{{10, 10}, {0, 10}}));
    EXPECT_EQ(three->m_nState, 1);
    // The unplaced centre yields no circle, so the table keeps only the two entries of circle 1.
    EXPECT_EQ(probe.EvalCurve(2), (CPoint{}));
    EXPECT_EQ(probe.m_construction.Circles().size(), 2u);
    // The centre reference is looked up first.
    EXPECT_EQ(Collected(), (std::vector<int>{1, 2, 3, 4}));
    // Point 4 is owned by circle 2 even though that circle failed.
    EXPECT_EQ(probe.m_aPointKind[4], okCurve);
    EXPECT_EQ(probe.m_aPointOwner[4], 2);
}

TEST_F(Operands, ArrowAlongALine)
{
    // 3 mm under "Sur mesure" is 30 pixels along (3, 4) from (10, 10).
    Point(1, 10, 10);
    Point(2, 13, 14);
    Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    CArrow* arrow = Add(scenario.m_arrows, 1);
    arrow->m_nLineKind = okAxis2;
    arrow->m_nLineId = 1;
    arrow->m_dLength = 3.0;
    CArrow* onPoint = Add(scenario.m_arrows, 2);
    onPoint->m_nLineKind = okPoint;
    onPoint->m_nLineId = 1;
    // (3, 4) has length 5, so 30 pixels are 6 of those units: (10 + 18, 10 + 24) = (28, 34).
    EXPECT_EQ(probe.EvalArrow(1), (CPoint{28, 34}));
    EXPECT_EQ(arrow->m_nState, 1);
    // A point kind is no line, so arrow 2 yields an empty point.
    EXPECT_EQ(probe.EvalArrow(2), (CPoint{}));
}

TEST_F(Operands, PolygonOpenAndClosed)
{
    Point(1, 10, 10);
    // Polygon 4 starts at point 1 and goes on through two vertices; the case loop below sets
    // m_nState, which selects open or closed.
    CPolygon* polygon = Polygon(4, 1, {{20, 10}, {20, 31}}, false);
    struct PolygonCase {
        std::string name;
        bool closed;
        CPoint result;
        std::vector<CPoint> segments;
        std::vector<CPoint> marked;
    };
    // Open gives two segments, start to first vertex and on to the second, with the vertices
    // marked; closed adds a segment back to the start, marks nothing and returns the mean of all
    // three points.
    const PolygonCase cases[] = {
        {"open", false, {}, {{10, 10}, {20, 10}, {20, 10}, {20, 31}}, {{20, 10}, {20, 31}}},
        // Mean of (10, 10), (20, 10), (20, 31) truncated: (16, 17).
        {"closed", true, {16, 17}, {{10, 10}, {20, 10}, {20, 10}, {20, 31}, {20, 31}, {10, 10}}, {}},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEvaluation();
        // The kind table is emptied so that each case must record point 1's kind afresh.
        probe.m_aPointKind.clear();
        polygon->m_nState = c.closed ? 1 : 0;
        StartCollecting();
        EXPECT_EQ(probe.EvalPolygon(4), c.result);
        EXPECT_EQ(probe.m_construction.Segments(), c.segments);
        EXPECT_EQ(probe.m_construction.MarkedPoints(), c.marked);
        EXPECT_EQ(Collected(), (std::vector<int>{1}));
        EXPECT_EQ(probe.m_aPointKind[1], okPolygon);
        EXPECT_EQ(probe.m_aPointOwner[1], 4);
    }
}

TEST_F(Operands, PolygonWithoutVerticesOrStart)
{
    Point(1, 10, 10);
    Polygon(1, 1, {}, true);
    Polygon(2, 77, {{20, 10}, {20, 30}}, true); // its start point does not exist
    StartCollecting();
    // Without vertices no segment is drawn and no point results, but the start point still takes
    // the polygon's kind.
    EXPECT_EQ(probe.EvalPolygon(1), (CPoint{}));
    EXPECT_TRUE(probe.m_construction.Segments().empty());
    EXPECT_EQ(probe.m_aPointKind[1], okPolygon);
    // A missing start ends polygon 2 before any drawing, and id 77 is never collected.
    EXPECT_EQ(probe.EvalPolygon(2), (CPoint{}));
    EXPECT_TRUE(probe.m_construction.Segments().empty());
    EXPECT_EQ(Collected(), (std::vector<int>{1}));
}

TEST_F(Operands, PolygonMeanAtTheCoordinateLimits)
{
    Point(1, INT32_MAX, INT32_MIN);
    Polygon(1, 1, {{INT32_MAX, INT32_MIN}, {INT32_MAX - 3, INT32_MIN + 3}}, true);
    // (2 * INT32_MAX + INT32_MAX - 3) / 3 = INT32_MAX - 1 and (2 * INT32_MIN + INT32_MIN + 3) / 3
    // = INT32_MIN + 1; both sums lie beyond 32 bits.
    EXPECT_EQ(probe.EvalPolygon(1), (CPoint{INT32_MAX - 1, INT32_MIN + 1}));
}

TEST_F(Operands, FittedEllipseDrawsItsVerticesAndOutline)
{
    Point(1, 100, 80);
    CEllipse* ellipse = FittedEllipse(6, 1, 100.4, 79.5, 4.0, 2.0, 0.0);
    for (CPoint v : {CPoint{104, 80}, CPoint{100, 82}}) {
        auto vertex = std::make_unique<CMyPoint>();
        vertex->m_pt = v;
        ellipse->m_vertices.AddTail(std::move(vertex));
    }
    StartCollecting();
    // The centre (100.4, 79.5) comes back rounded to the nearest pixel, with the half at 79.5
    // going up to 80.
    EXPECT_EQ(probe.EvalEllipse(6), (CPoint{100, 80}));
    // The vertices are marked in list order.
    EXPECT_EQ(probe.m_construction.MarkedPoints(), (std::vector<CPoint>{{104, 80}, {100, 82}}));
    ASSERT_FALSE(probe.m_construction.Outlines().empty());
    // The last outline entry is an empty point.
    EXPECT_EQ(probe.m_construction.Outlines().back(), (CPoint{}));
    EXPECT_EQ(Collected(), (std::vector<int>{1}));
    EXPECT_EQ(probe.m_aPointKind[1], okEllipse);
    EXPECT_EQ(probe.m_aPointOwner[1], 6);

    // Not yet fitted: the vertices only.
    ClearEvaluation();
    // State 0 marks the ellipse as not fitted; its vertices are still drawn.
    ellipse->m_nState = 0;
    EXPECT_EQ(probe.EvalEllipse(6), (CPoint{}));
    EXPECT_EQ(probe.m_construction.MarkedPoints().size(), 2u);
    EXPECT_TRUE(probe.m_construction.Outlines().empty());
}

TEST_F(Operands, EllipseThroughFivePoints)
{
    const CPoint on[5] = {{150, 80}, {130, 104}, {100, 110}, {50, 80}, {100, 50}};
    CEllipse* ellipse = Add(scenario.m_ellipses, 2);
    ellipse->m_nMode = emFivePoints;
    for (int i = 0; i < 5; ++i) {
        Point(10 + i, on[i].x, on[i].y);
        // The five points lie on the ellipse centred at (100, 80) with semi-axes 50 and 30; for
        // (130, 104), 30² / 50² + 24² / 30² = 0.36 + 0.64 = 1.
        ellipse->m_refs[size_t(i)] = Ref(okPoint, 10 + i);
    }
    EXPECT_EQ(probe.EvalEllipse(2), (CPoint{100, 80}));
    EXPECT_EQ(ellipse->m_nState, 1);
    EXPECT_NEAR(ellipse->m_dCx, 100.0, 1e-6);
    EXPECT_NEAR(ellipse->m_dCy, 80.0, 1e-6);
    // The two semi-axes are 30 and 50, or a whole square pixel below.
    const double smaller = std::min(ellipse->m_dA, ellipse->m_dB);
    const double larger = std::max(ellipse->m_dA, ellipse->m_dB);
    EXPECT_TRUE(smaller == 30.0 || smaller == std::sqrt(899.0)) << smaller;
    EXPECT_TRUE(larger == 50.0 || larger == std::sqrt(2499.0)) << larger;
    EXPECT_FALSE(probe.m_construction.Outlines().empty());
    // Point 12, the third reference, is owned by ellipse 2.
    EXPECT_EQ(probe.m_aPointKind[12], okEllipse);
    EXPECT_EQ(probe.m_aPointOwner[12], 2);
}

TEST_F(Operands, FivePointsWithoutEllipseWarnOnce)
{
    const std::string warning = "Les points choisis ne permettent pas de déterminer une ellipse.";
    struct FailCase {
        std::string name;
        std::array<CPoint, 5> points;
    };
    const FailCase cases[] = {
        {"collinear points", {{{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}}}},
        {"points of the hyperbola xy = 100", {{{10, 10}, {20, 5}, {5, 20}, {25, 4}, {4, 25}}}},
    };
    // These points fit the ellipse of EllipseThroughFivePoints, centred at (100, 80).
    const CPoint good[5] = {{150, 80}, {130, 104}, {100, 110}, {50, 80}, {100, 50}};
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        scenario.m_points.clear();
        // Both tables are emptied so that each case rebuilds ellipses 1 and 2 and points 10 to 24.
        scenario.m_ellipses.clear();
        CEllipse* failing = Add(scenario.m_ellipses, 1);
        failing->m_nMode = emFivePoints;
        failing->m_dCx = 7.0; // left from an earlier fit
        CEllipse* fitting = Add(scenario.m_ellipses, 2);
        fitting->m_nMode = emFivePoints;
        for (int i = 0; i < 5; ++i) {
            Point(10 + i, c.points[size_t(i)].x, c.points[size_t(i)].y);
            failing->m_refs[size_t(i)] = Ref(okPoint, 10 + i);
            Point(20 + i, good[i].x, good[i].y);
            fitting->m_refs[size_t(i)] = Ref(okPoint, 20 + i);
        }
        // The warning is shown only while this flag is set; the first failure shows it and clears
        // the flag, so the second failure stays silent.
        probe.m_bWarnEllipse = true;
        RecordedPrompts& shown = prompts;
        shown.Clear();
        EXPECT_EQ(probe.EvalEllipse(1), (CPoint{}));
        EXPECT_EQ(probe.EvalEllipse(1), (CPoint{}));
        ASSERT_EQ(shown.Count(), 1);
        EXPECT_EQ(shown.Texts().back(), warning);
        EXPECT_FALSE(probe.m_bWarnEllipse);
        // A failed fit leaves the state at 0 and the stored centre as it was.
        EXPECT_EQ(failing->m_nState, 0);
        EXPECT_EQ(failing->m_dCx, 7.0);
        // An ellipse that fits allows the message again.
        EXPECT_EQ(probe.EvalEllipse(2), (CPoint{100, 80}));
        // The successful fit of ellipse 2 sets the flag again, so the next failure of ellipse 1
        // shows a second warning.
        EXPECT_TRUE(probe.m_bWarnEllipse);
        EXPECT_EQ(probe.EvalEllipse(1), (CPoint{}));
        EXPECT_EQ(shown.Count(), 2);
    }
}

TEST_F(Operands, LayerPoints)
{
    // Group 3 anchored on point 1 at (100, 100), showing its second file,
    // whose points are (5, 5), (15, 5), (5, 25) at 2 pixels per mm. Under
    // "Sur mesure" a millimetre is 10 image pixels.
    Point(1, 100, 100);
    CLayerList* group = Add(scenario.m_layerLists, 3);
    group->m_nAnchorId = 1;
    group->m_nSelected = 2;
    // File 1 is loaded but not selected, so its points must not be used.
    Layer(3, 1, {{0, 0}, {99, 99}}, 1.0);
    Layer(3, 2, {{5, 5}, {15, 5}, {5, 25}}, 2.0);
    struct LayerCase {
        std::string name;
        double rotation;
        int mirror;
        int number;
        CPoint result;
    };
    // Point 2 lies (10, 0) layer pixels from point 1, which is 5 mm or 50 image pixels, giving
    // (150, 100); point 3 lies (0, 20), 10 mm or 100 pixels, giving (100, 200); mirroring negates
    // x, giving (50, 100); turned, point 2 gives u = 0 and v = -50.
    const LayerCase cases[] = {
        {"the anchor itself", 0.0, 0, 1, {100, 100}},
        {"second point", 0.0, 0, 2, {150, 100}},
        {"third point", 0.0, 0, 3, {100, 200}},
        {"second point mirrored", 0.0, 1, 2, {50, 100}},
        // Turned by 90 degrees: u = dy, v = -dx.
        {"second point turned", 90.0, 0, 2, {100, 50}},
        {"third point turned", 90.0, 0, 3, {200, 100}},
        {"beyond the layer's points", 0.0, 0, 4, {}},
        {"point number 0", 0.0, 0, 0, {}},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEvaluation();
        group->m_dRotation = c.rotation;
        group->m_nMirror = c.mirror;
        EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(3, c.number)), c.result);
        // The state is 1 in every case, even when the requested number has no point.
        EXPECT_EQ(group->m_nState, 1);
        // The anchor, number 1, is never marked; other numbers are marked only when they resolve.
        const bool marked = c.number > 1 && !c.result.IsUndefined();
        EXPECT_EQ(probe.m_construction.MarkedPoints(), marked ? std::vector<CPoint>{c.result} : std::vector<CPoint>{});
    }
}

TEST_F(Operands, LayerPointCollectsItsAnchor)
{
    Point(1, 100, 100, false);
    Point(2, 40, 40);
    CLayerList* group = Add(scenario.m_layerLists, 3);
    group->m_nAnchorId = 1;
    CLayerList* placed = Add(scenario.m_layerLists, 4);
    placed->m_nAnchorId = 2;
    placed->m_nSelected = 1; // no layer loaded for it
    StartCollecting();
    // Group 3's anchor is unplaced, so its point 2 is empty and the group stays at state 0, but
    // the anchor is still collected and owned by group 3.
    EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(3, 2)), (CPoint{}));
    EXPECT_EQ(group->m_nState, 0);
    EXPECT_EQ(Collected(), (std::vector<int>{1}));
    EXPECT_EQ(probe.m_aPointKind[1], okLayerPoint);
    EXPECT_EQ(probe.m_aPointOwner[1], 3);
    // A point of a group whose layer is not loaded ends at once: its anchor
    // is neither collected nor owned. The anchor itself needs no layer.
    EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(4, 5)), (CPoint{}));
    EXPECT_EQ(Collected(), (std::vector<int>{1}));
    EXPECT_EQ(probe.m_aPointKind.count(2), 0u);
    // Number 1 is the anchor itself, (40, 40), which is now collected and owned by group 4.
    EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(4, 1)), (CPoint{40, 40}));
    EXPECT_EQ(Collected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(probe.m_aPointOwner[2], 4);
    EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(9, 1)), (CPoint{})); // no such group
}

TEST_F(Operands, LayerPointBeyondTheCoordinateRange)
{
    Point(1, INT32_MAX - 5, 100);
    CLayerList* group = Add(scenario.m_layerLists, 3);
    group->m_nAnchorId = 1;
    group->m_nSelected = 1;
    Layer(3, 1, {{0, 0}, {INT32_MAX, 0}}, 10.0); // an offset of about INT32_MAX pixels
    Layer(3, 1, {{0, 0}, {10, 0}}, 1.0)->m_nKey = 3 * 256 + 2;
    // With file 1 selected, point 2 lies about INT32_MAX pixels past an anchor at INT32_MAX - 5,
    // beyond the coordinate range, so the result is empty and nothing is marked.
    EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(3, 2)), (CPoint{}));
    EXPECT_TRUE(probe.m_construction.MarkedPoints().empty());
    group->m_dRotation = std::numeric_limits<double>::quiet_NaN();
    group->m_nSelected = 2;
    // With m_nSelected switched to 2, the NaN rotation gives no point either.
    EXPECT_EQ(probe.EvalLayerPoint(LayerPointId(3, 2)), (CPoint{}));
}

TEST_F(Operands, LastConstructionToUseAPointOwnsIt)
{
    Point(7, 10, 10);
    Point(8, 20, 25);
    Axis2(3, Ref(okPoint, 7), Ref(okPoint, 8));
    Middle(5, Ref(okPoint, 8), Ref(okPoint, 7));
    // Axis 3 reaches point 7 first and owns it; evaluating middle 5 afterwards hands the point to
    // the middle.
    probe.EvalAxis2(3);
    EXPECT_EQ(probe.m_aPointKind[7], okAxis2);
    EXPECT_EQ(probe.m_aPointOwner[7], 3);
    probe.EvalMiddle(5);
    EXPECT_EQ(probe.m_aPointKind[7], okMiddle);
    EXPECT_EQ(probe.m_aPointOwner[7], 5);
}

TEST_F(Operands, CollectionIsDepthFirstInReferenceOrder)
{
    // Intersection of axis(P1, middle(P2, P3)) and perpendicular(axis, P4).
    Point(1, 0, 10, false);
    Point(2, 5, 5, false);
    Point(3, 9, 1, false);
    Point(4, 30, 3, false);
    Middle(1, Ref(okPoint, 2), Ref(okPoint, 3));
    Axis2(1, Ref(okPoint, 1), Ref(okMiddle, 1));
    Perpend(1, Ref(okAxis2, 1), Ref(okPoint, 4));
    CIntersec* meet = Add(scenario.m_intersecs, 1);
    meet->m_ref1 = Ref(okAxis2, 1);
    meet->m_ref2 = Ref(okPerpend, 1);
    StartCollecting();
    // Every point is unplaced, so no line forms and the intersection is empty.
    EXPECT_EQ(probe.EvalIntersec(1), (CPoint{}));
    // Points come in reference order and each appears once, although the perpendicular reaches
    // points 1 to 3 again through the axis.
    EXPECT_EQ(Collected(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Operands, ConstructionsReferringToThemselvesEnd)
{
    Point(1, 10, 10);
    Point(2, 20, 20);
    // A middle of itself twice: a branching cycle.
    Middle(1, Ref(okMiddle, 1), Ref(okMiddle, 1));
    // A perpendicular to itself.
    Perpend(1, Ref(okPerpend, 1), Ref(okPoint, 1));
    // A cycle through three constructions: axis -> arrow -> parallel -> axis.
    Axis2(1, Ref(okPoint, 1), Ref(okArrow, 1));
    CArrow* arrow = Add(scenario.m_arrows, 1);
    arrow->m_nLineKind = okParallel;
    arrow->m_nLineId = 1;
    arrow->m_dLength = 2.0;
    Parallel(1, Ref(okAxis2, 1), Ref(okPoint, 2));
    // A circle through itself three times.
    CMyCurve* circle = Add(scenario.m_curves, 1);
    circle->m_nMode = cmThreePoints;
    circle->m_refs = {Ref(okCurve, 1), Ref(okCurve, 1), Ref(okCurve, 1)};

    EXPECT_EQ(probe.EvalMiddle(1), (CPoint{}));
    // The nesting depth is back at 0 after each cycle ends, so later evaluations start from the
    // bottom.
    EXPECT_EQ(probe.m_nEvalDepth, 0);
    EXPECT_EQ(probe.EvalPerpend(1), 0);
    EXPECT_EQ(probe.m_nEvalDepth, 0);
    EXPECT_EQ(probe.EvalAxis2(1), 0);
    EXPECT_EQ(probe.EvalArrow(1), (CPoint{}));
    EXPECT_EQ(probe.EvalCurve(1), (CPoint{}));
    EXPECT_EQ(probe.m_nEvalDepth, 0);
    // The circle that refers to itself draws nothing.
    EXPECT_TRUE(probe.m_construction.Circles().empty());

    // Afterwards, constructions outside the cycles evaluate normally.
    Middle(2, Ref(okPoint, 1), Ref(okPoint, 2));
    EXPECT_EQ(probe.EvalMiddle(2), (CPoint{15, 15}));
}

TEST_F(Operands, LongChainOfConstructions)
{
    // Middle k (k >= 2) is the middle of middle k - 1 and point 2; middle 1
    // that of points 1 and 2. A chain of 100 converges on point 2, a chain
    // longer than the nesting bound is undefined.
    Point(1, 0, 1000);
    Point(2, 1000, 1000);
    Middle(1, Ref(okPoint, 1), Ref(okPoint, 2));
    // The chain runs ten middles past the nesting bound.
    for (int k = 2; k <= CScenarioRunner::kMaxEvalDepth + 10; ++k)
        Middle(k, Ref(okMiddle, k - 1), Ref(okPoint, 2));
    // x goes 500, 750, 875, 938, ... and, halves rounded up, reaches 1000 at 10.
    EXPECT_EQ(probe.EvalMiddle(3), (CPoint{875, 1000}));
    EXPECT_EQ(probe.EvalMiddle(100), (CPoint{1000, 1000}));
    // Middle k nests k levels of middles, so middle kMaxEvalDepth is the deepest that resolves,
    // and one more gives an empty point.
    EXPECT_EQ(probe.EvalMiddle(CScenarioRunner::kMaxEvalDepth), (CPoint{1000, 1000}));
    EXPECT_EQ(probe.EvalMiddle(CScenarioRunner::kMaxEvalDepth + 1), (CPoint{}));
    // The depth returns to 0 even after the bound cut the chain short.
    EXPECT_EQ(probe.m_nEvalDepth, 0);
}

} // namespace
} // namespace kalvor::test
