// The measure functions on small scenarios with placed points, under the
// three scale types. Expected values were worked out separately (by hand and
// with a short script replaying the conversions): "Sur mesure" with 500
// pixels for 50 mm, "Calculée" at 100 dots per inch and "Prédéfinie" at 2954
// pixels per metre, both with a magnification factor of 1.25.

#include "tests/engine/RunnerFixture.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace kalvor::test {
namespace {

using Values = std::array<double, 3>; // under scale types 0, 1 and 2

// Declared ahead because each case's build callback takes the fixture by reference.
class MeasureFunctions;

// One row of the table. build places the scenario's objects, tokens form measure 1's calculation,
// wellFormed is what CallFunction must return, and values holds the single stored result under
// each scale type.
struct FunctionCase {
    std::string name;
    std::function<void(MeasureFunctions&)> build;
    std::vector<Tok> tokens;
    bool wellFormed;
    std::optional<Values> values; // nullopt: no value stored
};

// Makes the fixture's builders public so the free scenario functions and the table's lambdas can
// call them through a reference.
class MeasureFunctions : public RunnerFixture {
public:
    void Build(const FunctionCase& c) { c.build(*this); }
    using RunnerFixture::Axis2;
    using RunnerFixture::FittedEllipse;
    using RunnerFixture::Layer;
    using RunnerFixture::Measure;
    using RunnerFixture::Point;
    using RunnerFixture::Polygon;
    // Gives builders direct access to the scenario for curves, ellipses and layer groups, which
    // have no builder of their own.
    CScenario& Scenario() { return scenario; }

protected:
    // Evaluates the case's calculation under one scale type; the measure has id 1.
    void Check(const FunctionCase& c)
    {
        // Runs the same measure under scale types 0, 1 and 2, clearing the evaluation before each
        // pass so that each pass is checked on its own results.
        for (int scaleType = 0; scaleType < 3; ++scaleType) {
            SCOPED_TRACE(c.name + ", scale type " + std::to_string(scaleType));
            host.m_nScaleType = ScaleType(scaleType);
            ClearEvaluation();
            CMeasure* measure = FindById(scenario.m_measures, 1);
            ASSERT_NE(measure, nullptr);
            // The return value tells whether the tokens fit the function's arguments. A
            // well-formed call may still store nothing, as when a point is unplaced.
            EXPECT_EQ(CallFunction(*measure), c.wellFormed);
            if (c.values) {
                ASSERT_EQ(probe.m_calculation.ResultCount(), 1);
                EXPECT_NEAR(probe.m_calculation.Results()[0], (*c.values)[size_t(scaleType)], 1e-9);
            } else {
                EXPECT_EQ(probe.m_calculation.ResultCount(), 0);
            }
        }
    }

    // Forwards to the global FindById; the qualified call is needed because this member of the
    // same name would otherwise hide it.
    static CMeasure* FindById(CObList<CMeasure>& list, int id) { return ::FindById(list, id); }
};

// Points 3 and 4 pixels apart along the axes, a 3-4-5 triangle, so 5 pixels, which is 0.5 mm under
// the first scale type.
void TwoPoints(MeasureFunctions& f)
{
    f.Point(1, 10, 10);
    f.Point(2, 13, 14);
}

// The axis through points 3 and 4 runs along (10, 5). Projecting point 1 gives t = (8*10 + 17*5) /
// 125 = 1.32 and the foot (15.2, 9.6). The distance is sqrt(135.2), about 11.63 pixels or 1.163 mm
// under the first scale type.
void PointAndAxis(MeasureFunctions& f)
{
    f.Point(1, 10, 20);
    f.Point(3, 2, 3);
    f.Point(4, 12, 8);
    f.Axis2(1, Ref(okPoint, 3), Ref(okPoint, 4));
}

void RightAngle(MeasureFunctions& f)
{
    f.Point(1, 5, 5);   // vertex
    f.Point(2, 10, 5);  // first side
    f.Point(3, 5, 10);  // second side
}

// Lines with directions (10, 0) and (10, 10) meeting at (100, 100).
void CrossingLines(MeasureFunctions& f)
{
    f.Point(1, 100, 100);
    f.Point(2, 110, 100);
    f.Point(3, 110, 110);
    f.Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    f.Axis2(2, Ref(okPoint, 1), Ref(okPoint, 3));
}

// Two distinct lines both along (10, 10), so the angle between them is 0 whether acute or obtuse
// is asked.
void ParallelLines(MeasureFunctions& f)
{
    f.Point(1, 10, 10);
    f.Point(2, 20, 20);
    f.Point(3, 10, 30);
    f.Point(4, 20, 40);
    f.Axis2(1, Ref(okPoint, 1), Ref(okPoint, 2));
    f.Axis2(2, Ref(okPoint, 3), Ref(okPoint, 4));
}

// Circle 1 through (0, 10), (10, 0), (20, 10): centre (10, 10), radius 10.
// Circle 2 around (50, 50) through (53, 54): radius 5.
void Circles(MeasureFunctions& f)
{
    f.Point(1, 0, 10);
    f.Point(2, 10, 0);
    f.Point(3, 20, 10);
    CMyCurve* three = Add(f.Scenario().m_curves, 1);
    // The three-point circle takes all three refs; the centred one takes a centre and its first
    // ref as the point on the circle.
    three->m_nMode = cmThreePoints;
    three->m_refs = {Ref(okPoint, 1), Ref(okPoint, 2), Ref(okPoint, 3)};
    f.Point(4, 50, 50);
    f.Point(5, 53, 54);
    CMyCurve* centred = Add(f.Scenario().m_curves, 2);
    centred->m_nMode = cmCentre;
    centred->m_centre = Ref(okPoint, 4);
    centred->m_refs[0] = Ref(okPoint, 5);
}

// A fitted ellipse with semi-axes 20.4 and 10 pixels, and one through five
// points of the ellipse centred on (100, 80) with semi-axes 50 and 30.
void Ellipses(MeasureFunctions& f)
{
    f.Point(1, 100, 80);
    // The radius case rounds the larger semi-axis 20.4 to 20 whole pixels, 2.0 mm under the first
    // scale type, while the surface case keeps 20.4 unrounded.
    f.FittedEllipse(1, 1, 100.0, 80.0, 20.4, 10.0, 0.0);
    // Each point satisfies 9(x-100)^2 + 25(y-80)^2 = 22500, the ellipse with semi-axes 50 and 30;
    // a radius of 50 pixels is 5.0 mm under the first scale type.
    const CPoint on[5] = {{150, 80}, {130, 104}, {100, 110}, {50, 80}, {100, 50}};
    CEllipse* five = Add(f.Scenario().m_ellipses, 2);
    five->m_nMode = emFivePoints;
    for (int i = 0; i < 5; ++i) {
        f.Point(10 + i, on[i].x, on[i].y);
        five->m_refs[size_t(i)] = Ref(okPoint, 10 + i);
    }
}

// Closed 10 x 20 rectangle (200 pixels), closed right triangle with legs of
// 10 (55 pixels), and an open polygon.
void Polygons(MeasureFunctions& f)
{
    f.Point(1, 10, 10);
    // Point 1 at (10, 10) plus the listed corners; 200 pixels are 2.0 square mm at 0.01 square mm
    // per pixel under the first scale type.
    f.Polygon(1, 1, {{20, 10}, {20, 30}, {10, 30}}, true);
    f.Polygon(2, 1, {{20, 10}, {10, 20}}, true);
    f.Polygon(3, 1, {{20, 10}, {20, 30}}, false);
}

// Measure 7 done with 12.34, measure 8 not done.
void OtherMeasures(MeasureFunctions& f)
{
    CMeasure* done = f.Measure(7, {});
    done->m_nState = 1;
    done->m_dValue = 12.34;
    CMeasure* pending = f.Measure(8, {});
    // pending keeps its default state, so its 5.0 must not be taken as a result.
    pending->m_dValue = 5.0;
}

// Group 3 anchored on point 1 at (100, 100); its layer's second significant
// point lies 10 picture pixels right of the first, at 2 pixels per mm: 5 mm.
void LayerGroup(MeasureFunctions& f)
{
    f.Point(1, 100, 100);
    CLayerList* group = Add(f.Scenario().m_layerLists, 3);
    group->m_nAnchorId = 1;
    group->m_nSelected = 1;
    // The layer's points (5, 5) and (15, 5) are 10 pixels apart, at 2 pixels per mm, giving the
    // 5.0 under the first scale type.
    f.Layer(3, 1, {{5, 5}, {15, 5}}, 2.0);
}

const std::vector<FunctionCase>& Cases()
{
    // A function-local static: built on first use and shared by every later call.
    static const std::vector<FunctionCase> cases = {
        {"distance between two placed points",
         TwoPoints,
         {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 2)},
         true,
         Values{0.5, 1.03124, 1.3540961408259986}},
        {"distance to an unplaced point",
         [](MeasureFunctions& f) {
             f.Point(1, 10, 10);
             // The last argument leaves point 2 unplaced, so the call is well formed but stores
             // nothing.
             f.Point(2, 13, 14, false);
         },
         {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 2)},
         true,
         std::nullopt},
        {"distance to a point that does not exist",
         TwoPoints,
         {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 55)},
         true,
         std::nullopt},
        {"distance from a point to an axis",
         PointAndAxis,
         {Fn(mfDistance), Obj(okPoint, 1), Obj(okAxis2, 1)},
         true,
         Values{1.1627553482998905, 2.3981596507615577, 3.1489650597153434}},
        {"distance from an axis is malformed",
         PointAndAxis,
         {Fn(mfDistance), Obj(okAxis2, 1), Obj(okPoint, 1)},
         false,
         std::nullopt},
        {"distance without its second argument", TwoPoints, {Fn(mfDistance), Obj(okPoint, 1)}, false, std::nullopt},
        {"distance to a constant token", TwoPoints, {Fn(mfDistance), Obj(okPoint, 1), C(3.0)}, false, std::nullopt},
        {"distance to the image's horizontal",
         TwoPoints,
         {Fn(mfDistance), Obj(okPoint, 1), Obj(okHorizontal, 1)},
         false,
         std::nullopt},
        {"acute angle over three points",
         RightAngle,
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 2), Obj(okPoint, 3)},
         true,
         Values{-90.00000105055241, -90.00000105055241, -90.00000105055241}},
        {"obtuse angle over three points is the same signed angle",
         RightAngle,
         {Fn(mfObtuseAngle), Obj(okPoint, 1), Obj(okPoint, 2), Obj(okPoint, 3)},
         true,
         Values{-90.00000105055241, -90.00000105055241, -90.00000105055241}},
        {"angle over three points, sides exchanged",
         RightAngle,
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 3), Obj(okPoint, 2)},
         true,
         Values{90.00000105055241, 90.00000105055241, 90.00000105055241}},
        {"angle over three points with its vertex unplaced",
         [](MeasureFunctions& f) {
             RightAngle(f);
             f.Scenario().m_points[2]->m_nState = 0; // point 1, after the two scale points
         },
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 2), Obj(okPoint, 3)},
         true,
         std::nullopt},
        {"angle over a point then a line is malformed",
         PointAndAxis,
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okAxis2, 1), Obj(okPoint, 3)},
         false,
         std::nullopt},
        {"acute angle between two lines",
         CrossingLines,
         {Fn(mfAngle), Obj(okAxis2, 1), Obj(okAxis2, 2)},
         true,
         Values{45.000000525276214, 45.000000525276214, 45.000000525276214}},
        {"obtuse angle between two lines",
         CrossingLines,
         {Fn(mfObtuseAngle), Obj(okAxis2, 1), Obj(okAxis2, 2)},
         true,
         Values{135.00000157582863, 135.00000157582863, 135.00000157582863}},
        {"acute angle between parallel lines",
         ParallelLines,
         {Fn(mfAngle), Obj(okAxis2, 1), Obj(okAxis2, 2)},
         true,
         Values{0.0, 0.0, 0.0}},
        {"obtuse angle between parallel lines",
         ParallelLines,
         {Fn(mfObtuseAngle), Obj(okAxis2, 1), Obj(okAxis2, 2)},
         true,
         Values{0.0, 0.0, 0.0}},
        {"angle between a line and a point is malformed",
         CrossingLines,
         {Fn(mfAngle), Obj(okAxis2, 1), Obj(okPoint, 1)},
         false,
         std::nullopt},
        {"angle from the image's vertical is malformed",
         CrossingLines,
         {Fn(mfAngle), Obj(okVertical, 1), Obj(okAxis2, 1)},
         false,
         std::nullopt},
        {"radius of a circle through three points",
         Circles,
         {Fn(mfRadius), Obj(okCurve, 1)},
         true,
         Values{1.0, 2.06248, 2.708192281651997}},
        {"radius of a circle around a centre",
         Circles,
         {Fn(mfRadius), Obj(okCurve, 2)},
         true,
         Values{0.5, 1.03124, 1.3540961408259986}},
        {"surface of a circle",
         Circles,
         {Fn(mfSurface), Obj(okCurve, 1)},
         true,
         Values{3.1415927410125732, 13.363781815803518, 23.04140071307838}},
        {"radius of a fitted ellipse: the larger semi-axis in whole pixels",
         Ellipses,
         {Fn(mfRadius), Obj(okEllipse, 1)},
         true,
         Values{2.0, 4.12496, 5.416384563303994}},
        {"surface of a fitted ellipse: unrounded semi-axes",
         Ellipses,
         {Fn(mfSurface), Obj(okEllipse, 1)},
         true,
         Values{6.408849191665648, 27.262114904239173, 47.004457454679894}},
        {"radius of an ellipse through five points",
         Ellipses,
         {Fn(mfRadius), Obj(okEllipse, 2)},
         true,
         Values{5.0, 10.312399999999998, 13.540961408259985}},
        {"radius of a point is malformed", Circles, {Fn(mfRadius), Obj(okPoint, 1)}, false, std::nullopt},
        {"surface of a closed rectangle",
         Polygons,
         {Fn(mfSurface), Obj(okPolygon, 1)},
         true,
         Values{2.0000000000000004, 8.507647500799997, 14.668610868798899}},
        {"surface of a closed triangle",
         Polygons,
         {Fn(mfSurface), Obj(okPolygon, 2)},
         true,
         Values{0.55, 2.3396030627199993, 4.0338679889197}},
        {"surface of an open polygon", Polygons, {Fn(mfSurface), Obj(okPolygon, 3)}, true, std::nullopt},
        {"surface of an axis is malformed", PointAndAxis, {Fn(mfSurface), Obj(okAxis2, 1)}, false, std::nullopt},
        {"a measure including one that is done", OtherMeasures, {Fn(mfMeasure, 7)}, true, Values{12.34, 12.34, 12.34}},
        {"a measure including one that is not done", OtherMeasures, {Fn(mfMeasure, 8)}, true, std::nullopt},
        {"a measure including one that does not exist", OtherMeasures, {Fn(mfMeasure, 9)}, false, std::nullopt},
        {"distance from the anchor to a layer point",
         LayerGroup,
         {Fn(mfDistance), Obj(okPoint, 1), Obj(okLayerPoint, 3 + 256 * 2)},
         true,
         Values{5.0, 4.949951999999999, 4.874746106973595}},
    };
    return cases;
}

TEST_F(MeasureFunctions, TableOfScenarios)
{
    for (const FunctionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Every object list is reset between cases, but the first two points, the scale points,
        // are kept, so each builder starts from the same scenario.
        scenario.m_measures.clear();
        scenario.m_points.resize(2); // keep the scale points
        scenario.m_axes2.clear();
        scenario.m_curves.clear();
        scenario.m_ellipses.clear();
        scenario.m_polygons.clear();
        scenario.m_layerLists.clear();
        probe.m_layers.clear();
        Build(c);
        // Measure 1 always holds the case's tokens, and Check finds it by that id.
        Measure(1, c.tokens);
        Check(c);
    }
}

TEST_F(MeasureFunctions, SideFactorUnderEachSide)
{
    struct SideCase {
        int side;
        double value;
    };
    // Left gives -1; right and any both give +1.
    const SideCase sides[] = {{sideLeft, -1.0}, {sideRight, 1.0}, {sideAny, 1.0}};
    CMeasure* measure = Measure(1, {Fn(mfSide)});
    for (const SideCase& s : sides) {
        SCOPED_TRACE(s.side);
        host.m_nSide = s.side;
        ClearEvaluation();
        EXPECT_TRUE(CallFunction(*measure));
        ASSERT_EQ(probe.m_calculation.ResultCount(), 1);
        EXPECT_EQ(probe.m_calculation.Results()[0], s.value);
    }
}

TEST_F(MeasureFunctions, WalkResumesAfterTheLastArgumentRead)
{
    TwoPoints(*this);
    CMeasure* measure = Measure(1, {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 2), Fn(mfSide)});
    ClearEvaluation();
    EXPECT_TRUE(CallFunction(*measure));
    // The position rests at 3, one past the second point's token at index 2, which stays the
    // current token, so the trailing mfSide is left for the caller.
    EXPECT_EQ(probe.m_posToken, 3u);
    EXPECT_EQ(probe.m_pToken, measure->m_tokens[2].get());
}

TEST_F(MeasureFunctions, DistanceDrawsItsSegment)
{
    PointAndAxis(*this);
    Point(2, 13, 24);
    // Point 5 is unplaced and draws nothing from either end.
    Point(5, 40, 40, false);
    struct DrawCase {
        std::string name;
        std::vector<Tok> tokens;
        std::vector<CPoint> segments;
    };
    const DrawCase cases[] = {
        {"between points", {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 2)}, {{10, 20}, {13, 24}}},
        // The foot (15.2, 9.6) is drawn rounded.
        {"to an axis: the rounded foot", {Fn(mfDistance), Obj(okPoint, 1), Obj(okAxis2, 1)}, {{10, 20}, {15, 10}}},
        {"to an unplaced point: nothing", {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 5)}, {}},
        {"from an unplaced point to an axis: nothing", {Fn(mfDistance), Obj(okPoint, 5), Obj(okAxis2, 1)}, {}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        scenario.m_measures.clear();
        CMeasure* measure = Measure(1, c.tokens);
        ClearEvaluation();
        EXPECT_TRUE(CallFunction(*measure));
        EXPECT_EQ(probe.m_construction.Segments(), c.segments);
    }
}

TEST_F(MeasureFunctions, AnglesDrawTheirSidesAndMarks)
{
    RightAngle(*this);
    // Point 4 is unplaced and stands in for either side of the angle.
    Point(4, 30, 30, false);
    // Lines through (100, 100): axis 1 along (10, 0), axis 2 along (10, 10).
    Point(11, 100, 100);
    Point(12, 110, 100);
    Point(13, 110, 110);
    Axis2(1, Ref(okPoint, 11), Ref(okPoint, 12));
    Axis2(2, Ref(okPoint, 11), Ref(okPoint, 13));
    Point(21, 10, 10);
    Point(22, 20, 20);
    Point(23, 10, 30);
    Point(24, 20, 40);
    Axis2(3, Ref(okPoint, 21), Ref(okPoint, 22));
    Axis2(4, Ref(okPoint, 23), Ref(okPoint, 24));
    struct DrawCase {
        std::string name;
        std::vector<Tok> tokens;
        std::vector<CPoint> segments;
        std::vector<CPoint> marks;
    };
    const DrawCase cases[] = {
        {"three points, negative angle",
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 2), Obj(okPoint, 3)},
         {{5, 5}, {10, 5}, {5, 5}, {5, 10}},
         {{5, 5}, {10, 5}, {5, 10}, {0, 0}}},
        {"three points, positive angle",
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 3), Obj(okPoint, 2)},
         {{5, 5}, {5, 10}, {5, 5}, {10, 5}},
         {{5, 5}, {5, 10}, {10, 5}, {1, 0}}},
        {"three points, first side unplaced: the second side only",
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 4), Obj(okPoint, 3)},
         {{5, 5}, {5, 10}},
         {}},
        {"three points, second side unplaced: the first side only",
         {Fn(mfAngle), Obj(okPoint, 1), Obj(okPoint, 2), Obj(okPoint, 4)},
         {{5, 5}, {10, 5}},
         {}},
        // alpha1 = -45 between (110, 100) and (110, 110); alpha2 = 135 towards (90, 90).
        {"two lines, acute", {Fn(mfAngle), Obj(okAxis2, 1), Obj(okAxis2, 2)}, {},
         {{100, 100}, {110, 100}, {110, 110}, {0, 1}}},
        {"two lines, obtuse", {Fn(mfObtuseAngle), Obj(okAxis2, 1), Obj(okAxis2, 2)}, {},
         {{100, 100}, {110, 100}, {90, 90}, {1, 1}}},
        {"two parallel lines: nothing", {Fn(mfAngle), Obj(okAxis2, 3), Obj(okAxis2, 4)}, {}, {}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        scenario.m_measures.clear();
        CMeasure* measure = Measure(1, c.tokens);
        ClearEvaluation();
        EXPECT_TRUE(CallFunction(*measure));
        EXPECT_EQ(probe.m_construction.Segments(), c.segments);
        EXPECT_EQ(probe.m_construction.AngleMarks(), c.marks);
    }
}

TEST_F(MeasureFunctions, ValueTableIsNeverWrittenBeyondItsEnd)
{
    CMeasure* measure = Measure(1, {Fn(mfSide)});
    ClearEvaluation();
    // Fills all but one of the kMax slots, so the side factor takes the last one.
    constexpr int kMax = kalvor::engine::Calculation::kMaxValues;
    for (int i = 0; i < kMax - 1; ++i)
        ASSERT_TRUE(probe.m_calculation.StoreResult(0.0));
    EXPECT_TRUE(CallFunction(*measure));
    EXPECT_EQ(probe.m_calculation.ResultCount(), kMax);
    EXPECT_EQ(probe.m_calculation.Results()[size_t(kMax - 1)], 1.0); // the side factor
    // The table is full: the next value is refused and the function fails.
    EXPECT_FALSE(CallFunction(*measure));
    EXPECT_EQ(probe.m_calculation.ResultCount(), kMax);
    EXPECT_FALSE(probe.m_calculation.StoreResult(1.0));
    EXPECT_EQ(probe.m_calculation.ResultCount(), kMax);
}

TEST_F(MeasureFunctions, EllipseSurfaceUsesBothSemiAxesOfThatEllipse)
{
    // Under "Sur mesure" (0.1 mm per pixel) an ellipse of 30 x 7 pixels has
    // pi x 3 x 0.7 square millimetres, whatever semi-axis is the larger.
    host.m_nScaleType = stOnImage;
    Point(1, 100, 80);
    // The smaller semi-axis is passed first, so the result must not depend on which argument holds
    // the larger one.
    FittedEllipse(1, 1, 100.0, 80.0, 7.0, 30.0, 0.3);
    CMeasure* measure = Measure(1, {Fn(mfSurface), Obj(okEllipse, 1)});
    ClearEvaluation();
    EXPECT_TRUE(CallFunction(*measure));
    ASSERT_EQ(probe.m_calculation.ResultCount(), 1);
    // Uses the same pi that the circle surface case gives for a 1 mm radius.
    EXPECT_NEAR(probe.m_calculation.Results()[0], 0.7 * 3.0 * 3.1415927410125732, 1e-12);
}

} // namespace
} // namespace kalvor::test
