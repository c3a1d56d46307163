// Layer planning: the rules of each command on the group's values, and the
// runner applying them to the group whose anchor is the current point, with
// the templates loaded from real layer files.

#include "engine/LayerPlanning.h"
#include "engine/ScenarioRunner.h"
#include "model/Helpers.h"
#include "tests/support/HostedRunner.h"
#include "tests/support/ScenarioBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each case chains its steps from one start. The expectations imply a fine turn of 0.5 and a fast
// turn of 10 degrees, with results kept within 180 either way. An exact 180 lands on the sign
// opposite the step: 179.5 + 0.5 gives -180, while -179.5 - 0.5 gives 180.
TEST(LayerPlanningRules, TurnsWrapAtHalfARevolution)
{
    struct Case {
        double from;
        double step;
        std::vector<double> after; // after each of the steps in turn
    };
    // A NaN start counts as 0, so one fine turn gives 0.5. An infinite start likewise becomes 0
    // before its -10 step.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Far-off starts come back in one step: 1e9 + 0.25 leaves 280.25 after whole revolutions, plus
    // 10 is 290.25, which wraps to -69.75.
    const Case cases[] = {
        {179.0, kLayerFineTurn, {179.5, -180.0, -179.5}},
        {-179.0, -kLayerFineTurn, {-179.5, 180.0, 179.5}},
        {175.0, kLayerFastTurn, {-175.0, -165.0}},
        {-175.0, -kLayerFastTurn, {175.0, 165.0}},
        {0.0, kLayerFineTurn, {0.5, 1.0}},
        {170.0, kLayerFastTurn, {-180.0}},
        {-170.0, -kLayerFastTurn, {180.0}},
        // Values a measurement file may hold: back in range at once.
        {500.0, kLayerFineTurn, {140.5}},
        {-500.0, -kLayerFineTurn, {-140.5}},
        {-500.0, kLayerFineTurn, {-139.5}},
        {1e9 + 0.25, kLayerFastTurn, {-69.75}},
        {nan, kLayerFineTurn, {0.5}},
        {std::numeric_limits<double>::infinity(), -kLayerFastTurn, {-10.0}},
    };
    for (const Case& c : cases) {
        // r carries over between steps, so each expected value follows from the one before it, not
        // from the start alone.
        double r = c.from;
        for (double expected : c.after) {
            r = TurnedLayer(r, c.step);
            EXPECT_DOUBLE_EQ(r, expected) << "from " << c.from << " by " << c.step;
        }
    }
}

// Sizes step through 1 to the file count, wrapping at both ends, and a start outside that range
// lands on an end: next from 7 or 0 gives 1, and previous from 7 or -4 gives 3. Colours cycle 1 to
// 5, and the mirror becomes 1 only from 0, so 2 toggles to 0.
TEST(LayerPlanningRules, SizesAndColoursCycle)
{
    struct Case {
        const char* what;
        // A plain function pointer, so only captureless lambdas and free functions such as
        // NextLayerColour fit in the table.
        int32_t (*step)(int32_t);
        int32_t from;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"bigger of 3", [](int32_t s) { return NextLayerFile(s, 3); }, 1, {2, 3, 1}},
        {"smaller of 3", [](int32_t s) { return PreviousLayerFile(s, 3); }, 1, {3, 2, 1}},
        {"bigger of 1", [](int32_t s) { return NextLayerFile(s, 1); }, 1, {1}},
        {"bigger from beyond the files", [](int32_t s) { return NextLayerFile(s, 3); }, 7, {1, 2}},
        {"smaller from beyond the files", [](int32_t s) { return PreviousLayerFile(s, 3); }, 7, {3}},
        {"bigger from 0", [](int32_t s) { return NextLayerFile(s, 3); }, 0, {1}},
        {"smaller from a negative file", [](int32_t s) { return PreviousLayerFile(s, 3); }, -4, {3}},
        {"colour", NextLayerColour, 1, {2, 3, 4, 5, 1}},
        {"colour from 9", NextLayerColour, 9, {1}},
        {"colour from 0", NextLayerColour, 0, {1}},
        {"mirror", ToggledMirror, 0, {1, 0}},
        {"mirror from 2", ToggledMirror, 2, {0}},
    };
    for (const Case& c : cases) {
        int32_t v = c.from;
        for (int32_t expected : c.after) {
            v = c.step(v);
            EXPECT_EQ(v, expected) << c.what;
        }
    }
}

// Half a millimetre in whole pixels, truncated toward zero.
TEST(LayerPlanningRules, TheArrowStepIsHalfAMillimetreTruncated)
{
    struct Case {
        const char* what;
        ScaleType type;
        int resolution;
        double factor;
        int pelsPerMetre;
        int32_t step;
    };
    // The stored case reads 2954 pixels a metre as 2.954 a millimetre, so half a millimetre is
    // 1.477 pixels and truncates to 1. The on-image case takes its scale from points 1 and 2 set
    // up below.
    const Case cases[] = {
        {"stored 75 dpi: 1.477 pixels", stPredefined, 100, 1.0, 2954, 1},
        {"stored 300 dpi: 5.9 pixels", stPredefined, 100, 1.0, 11811, 5},
        {"typed 100 dpi, factor 1.25: 2.42 pixels", stComputed, 100, 1.25, 0, 2},
        {"typed 600 dpi: 11.6 pixels", stComputed, 600, 1.0, 0, 11},
        {"typed 25 dpi: less than a pixel", stComputed, 25, 1.0, 0, 0},
        {"on the image, 10 pixels a millimetre", stOnImage, 100, 1.0, 0, 5},
    };
    // A fresh host and runner for each case, so no scale type, resolution or factor carries over
    // from the case before.
    for (const Case& c : cases) {
        HostedRunner hosted;
        FakeMeasurementHost& host = hosted.host;
        hosted.probe.m_pScenario = &host.m_scenario;
        // Points 500 pixels apart with a scale value of 50 give the 10 pixels a millimetre of the
        // on-image case. The other cases carry the same points but expect steps from their own
        // values.
        testscenario::AddPoint(host.m_scenario, 1, CPoint{100, 100}, true);
        testscenario::AddPoint(host.m_scenario, 2, CPoint{600, 100}, true);
        host.m_scenario.m_scale.m_nId1 = 1;
        host.m_scenario.m_scale.m_nId2 = 2;
        host.m_scenario.m_scale.m_dValue = 50.0;
        host.m_nScaleType = c.type;
        host.m_nResolution = c.resolution;
        host.m_dFactor = c.factor;
        host.m_nXPelsPerMeter = c.pelsPerMetre;
        EXPECT_EQ(LayerMoveStep(host.MmToPixels(kLayerMoveMm)), c.step) << c.what;
    }
    // Outside the table: NaN gives 0, -2.7 truncates toward zero to -2, and a huge value is capped
    // at 1 << 24.
    EXPECT_EQ(LayerMoveStep(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(LayerMoveStep(-2.7), -2);
    EXPECT_EQ(LayerMoveStep(1e300), 1 << 24);
}

// The runner on a scenario with one group of three templates anchored on
// point A; measure 1 is the distance from the anchor to the template's
// second point, so every change of the template moves that point.
class LayerPlanning : public ::testing::Test, protected HostedRunner {
protected:
    // Id of point A, the group's anchor. Layer point ids are built from kGroup with LayerPointId.
    static constexpr int kAnchor = 5;
    static constexpr int kGroup = 2;

    void SetUp() override
    {
        m_calques = fs::path(ProgramFolder()) / kFolderCalques;
        CScenario& scenario = host.m_scenario;
        testscenario::AddPoint(scenario, kAnchor, CPoint{}, false, "A");
        CLayerList* group = testscenario::Add(scenario.m_layerLists, kGroup, "TIGE", "Tige");
        group->m_nAnchorId = kAnchor;
        group->m_nPoints = 2;
        // Each size file is named with the process id, so test programs running side by side never
        // write the same file.
        for (int size = 1; size <= 3; ++size) {
            // The second point 10, 20 and 30 mm below the first, at 6 pixels a millimetre.
            const std::string name = "planning_" + std::to_string(::getpid()) + "_" + std::to_string(size) + ".lay";
            WriteLayer(name, std::to_string(10 * size), 60 * size);
            group->m_files.push_back(name);
        }
        // The count matches the three names pushed above. The last test raises it to 9 to check
        // that the list bounds it.
        group->m_nFiles = 3;
        auto* measure = testscenario::Add(scenario.m_measures, 1, "LONGUEUR");
        // The tokens are a distance function and the group's layer points 1 and 2, so the measure
        // follows wherever the template's second point is drawn.
        testscenario::SetTokens(*measure,
                                {testscenario::Fn(mfDistance), testscenario::Obj(okLayerPoint, LayerPointId(kGroup, 1)),
                                 testscenario::Obj(okLayerPoint, LayerPointId(kGroup, 2))});
        // 2954 pixels a metre: 10 mm is 29.54 pixels.
        host.m_nScaleType = stPredefined;
        // 2954 pixels a metre is 2.954 pixels a millimetre on the image, against the template's
        // own 6.
        host.m_nXPelsPerMeter = 2954;
        // Each test relies on starting on the anchor, reported as a layer point. Asserting both
        // stops the test here if either does not hold.
        runner.StartScenario();
        ASSERT_EQ(runner.CurPointId(), kAnchor);
        ASSERT_TRUE(runner.IsOnLayerPoint());
    }

    void TearDown() override
    {
        // Loading layers leaves the working folder in "Calques", as the loading tests check, so it
        // is reset before the files and folder are removed.
        fs::current_path(ProgramFolder());
        std::error_code ec;
        for (const auto& path : m_made)
            fs::remove(path, ec);
        fs::remove(m_calques, ec); // the last test that used it removes it, empty
    }

    // Writes a two-point template through the layer's own writer. The first point is at 40, 20 and
    // the second is p2y pixels straight below it.
    void WriteLayer(const std::string& name, const std::string& size, int p2y)
    {
        CLayer layer;
        layer.m_strName = "Tige";
        layer.m_strSize = size;
        layer.m_nPoints = 2;
        layer.m_dPixelsPerMm = 6.0;
        for (int i = 1; i <= 2; ++i) {
            auto point = std::make_unique<CMyPoint>();
            point->m_nId = i;
            point->m_nState = stateDone;
            point->m_pt = i == 1 ? CPoint{40, 20} : CPoint{40, 20 + p2y};
            layer.m_points.AddTail(std::move(point));
        }
        // Retried up to ten times because a test running beside this one may remove the empty
        // "Calques" folder between making it and writing.
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::error_code ec;
            fs::create_directory(m_calques, ec);
            if (layer.WriteToFile((m_calques / name).string())) {
                m_made.push_back(m_calques / name);
                return;
            }
        }
        FAIL() << "cannot write " << name;
    }

    // Read-only and writable access to the one group added in SetUp, the first in the scenario's
    // list.
    const CLayerList& Group() const { return *host.m_scenario.m_layerLists.front(); }
    CLayerList& StoredGroup() { return *host.m_scenario.m_layerLists.front(); }

    // Asserting here ends the calling test at once if the runner refuses the placement.
    void PlaceAnchor(CPoint at) { ASSERT_TRUE(runner.PlaceCurrentPoint(at)); }

    // Where the template's second point was last drawn, or (0, 0).
    CPoint SecondPoint() const
    {
        // Each case clears the construction first, so the last marked point is the one drawn by
        // that command. An empty list, as after a colour change, gives 0, 0.
        const auto& marked = probe.m_construction.MarkedPoints();
        return marked.empty() ? CPoint{} : marked.back();
    }

    fs::path m_calques;
    std::vector<fs::path> m_made;
};

// Which commands recompute the measure: the marks of the layer's points are
// made again, and what the change does to the second point.
TEST_F(LayerPlanning, EachCommandChangesItsValueAndRecomputesOrNot)
{
    // With the anchor at 300, 200, the 10 mm template's second point is 29.54 pixels below, drawn
    // rounded at 230.
    PlaceAnchor(CPoint{300, 200});
    ASSERT_EQ(SecondPoint(), (CPoint{300, 230}));
    struct Case {
        const char* what;
        bool (*command)(CScenarioRunner&);
        bool recomputes;
        CPoint second; // where the second point is drawn afterwards
    };
    // 20 mm is 59.08 pixels, giving 259, and 30 mm is 88.62, giving 289. A 10 degree turn puts
    // 59.08 pixels at about 10.3 across and 58.2 down, so 310, 258. Both template points share x
    // 40, so the mirror leaves the second point at 300, 259.
    const Case cases[] = {
        {"bigger: 20 mm", [](CScenarioRunner& r) { return r.StepLayerFile(true); }, true, {300, 259}},
        {"bigger: 30 mm", [](CScenarioRunner& r) { return r.StepLayerFile(true); }, true, {300, 289}},
        {"bigger: back to 10 mm", [](CScenarioRunner& r) { return r.StepLayerFile(true); }, true, {300, 230}},
        {"smaller: 30 mm", [](CScenarioRunner& r) { return r.StepLayerFile(false); }, true, {300, 289}},
        {"smaller: 20 mm", [](CScenarioRunner& r) { return r.StepLayerFile(false); }, true, {300, 259}},
        {"fast turn anticlockwise", [](CScenarioRunner& r) { return r.TurnLayer(kLayerFastTurn); }, true, {310, 258}},
        {"fast turn clockwise", [](CScenarioRunner& r) { return r.TurnLayer(-kLayerFastTurn); }, true, {300, 259}},
        {"mirror", [](CScenarioRunner& r) { return r.MirrorLayer(); }, true, {300, 259}},
        {"colour", [](CScenarioRunner& r) { return r.StepLayerColour(); }, false, {}},
    };
    for (const Case& c : cases) {
        probe.m_construction.Clear();
        EXPECT_TRUE(c.command(runner)) << c.what;
        EXPECT_EQ(SecondPoint(), c.second) << c.what;
        EXPECT_EQ(!probe.m_construction.MarkedPoints().empty(), c.recomputes) << c.what;
    }
    // Sizes went 1, 2, 3, 1 and then back 3, 2, and the two turns cancel. One mirror and one
    // colour step give 1 and 2.
    EXPECT_EQ(Group().m_nSelected, 2);
    EXPECT_EQ(Group().m_dRotation, 0.0);
    EXPECT_EQ(Group().m_nMirror, 1);
    EXPECT_EQ(Group().m_nColour, 2);
    // A new size: the information panel names the template shown and its size.
    ASSERT_TRUE(runner.StepLayerFile(true));
    EXPECT_EQ(runner.InfoPanel().m_strInfoName, "Tige");
    // Stepping bigger from size 2 shows the third file, written with size text "30".
    EXPECT_EQ(runner.InfoPanel().m_strInfoText, "Tige TAILLE:30");
}

// The visible part includes its left and top edges but not its right and bottom: 90 and 40 are
// kept, while 110 and 60 are undone. Any move past an edge puts the anchor back where it was.
TEST_F(LayerPlanning, ArrowsMoveTheAnchorInsideTheVisiblePartOnly)
{
    PlaceAnchor(CPoint{100, 50});
    const CVisiblePart visible{90, 40, 110, 60};
    struct Case {
        const char* what;
        int dx, dy;
        CPoint after;
    };
    const Case cases[] = {
        {"up", 0, -3, {100, 47}},
        {"left", -3, 0, {97, 47}},
        {"right", 3, 0, {100, 47}},
        {"down", 0, 3, {100, 50}},
        {"onto the right edge: undone", 10, 0, {100, 50}},
        {"onto the bottom edge: undone", 0, 10, {100, 50}},
        {"onto the left edge: kept", -10, 0, {90, 50}},
        {"beyond the left edge: undone", -1, 0, {90, 50}},
        {"onto the top edge: kept", 0, -10, {90, 40}},
        {"beyond the top edge: undone", 0, -1, {90, 40}},
        {"a step of 0 pixels", 0, 0, {90, 40}},
    };
    for (const Case& c : cases) {
        probe.m_construction.Clear();
        // Success is reported even when the move is undone or the step is 0. The point panel must
        // show the same place as the point.
        EXPECT_TRUE(runner.MoveLayerAnchor(c.dx, c.dy, visible)) << c.what;
        ASSERT_NE(runner.CurrentPoint(), nullptr);
        EXPECT_EQ(runner.CurrentPoint()->m_pt, c.after) << c.what;
        EXPECT_EQ(runner.PointPanel().m_nX, c.after.x) << c.what;
        EXPECT_EQ(runner.PointPanel().m_nY, c.after.y) << c.what;
        // Recomputed also when the move was undone.
        EXPECT_FALSE(probe.m_construction.MarkedPoints().empty()) << c.what;
    }
}

// Commands that find nothing to change change nothing.
TEST_F(LayerPlanning, CommandsWithNothingToChangeAreRefused)
{
    const CVisiblePart visible{0, 0, 1000, 1000};
    // The anchor not placed yet: arrows do nothing; the rest works.
    EXPECT_FALSE(runner.MoveLayerAnchor(1, 0, visible));
    // Before placement the point is still at 0, 0 and the arrows leave it there, while a turn is
    // accepted.
    EXPECT_EQ(runner.CurrentPoint()->m_pt, CPoint{});
    EXPECT_TRUE(runner.TurnLayer(kLayerFineTurn));

    // Without the radiograph, nothing.
    PlaceAnchor(CPoint{10, 10});
    // Without the image, every layer command is refused and rotation, mirror, colour and selected
    // size stay as they were.
    runner.SetImageLoaded(false);
    const double rotation = Group().m_dRotation;
    const int32_t mirror = Group().m_nMirror, colour = Group().m_nColour, selected = Group().m_nSelected;
    EXPECT_FALSE(runner.StepLayerFile(true));
    EXPECT_FALSE(runner.TurnLayer(kLayerFastTurn));
    EXPECT_FALSE(runner.MirrorLayer());
    EXPECT_FALSE(runner.StepLayerColour());
    EXPECT_FALSE(runner.MoveLayerAnchor(1, 0, visible));
    EXPECT_EQ(Group().m_dRotation, rotation);
    EXPECT_EQ(Group().m_nMirror, mirror);
    EXPECT_EQ(Group().m_nColour, colour);
    EXPECT_EQ(Group().m_nSelected, selected);
    runner.SetImageLoaded(true);

    // A group without files has no size to choose; a count above the files
    // listed is bounded by them.
    std::vector<std::string> files = StoredGroup().m_files;
    StoredGroup().m_files.clear();
    EXPECT_FALSE(runner.StepLayerFile(true));
    EXPECT_FALSE(runner.StepLayerFile(false));
    // With no files listed, the selected size stays at 1 in both directions.
    EXPECT_EQ(Group().m_nSelected, 1);
    StoredGroup().m_files = files;
    // A count of 9 with three names listed: stepping smaller from 1 wraps to 3, the last listed
    // file, not to 9.
    StoredGroup().m_nFiles = 9;
    EXPECT_TRUE(runner.StepLayerFile(false));
    EXPECT_EQ(Group().m_nSelected, 3);
}

} // namespace
