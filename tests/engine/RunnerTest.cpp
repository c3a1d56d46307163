// The scenario runner played on small scenarios built here, on a fake
// measurement with recorded panels and prompts (no document, no window): the
// start and the idle runner, the scale phase, the points each measure asks
// for and their order, stepping, shape entry, done and not-done measures,
// blind mode, and the messages and sounds of each step.

#include "engine/ScenarioRunner.h"
#include "tests/support/FakeMeasurementHost.h"
#include "tests/support/HostedRunner.h"
#include "tests/support/RecordedPanels.h"
#include "tests/support/RecordedPrompts.h"
#include "tests/support/RunnerProbe.h"
#include "tests/support/ScenarioBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testscenario;

const Tok Side = Fn(mfSide);
const Tok Plus = Op(opPlus);

const std::string kDrawError = "Erreur dans le dessin de la mesure.";
const std::string kCalcError = "Erreur dans le calcul de la mesure.";
const std::string kNoStepBack = "Impossible pendant les définitions de polygones et d'ellipse.";
const std::string kPolygonTooFew = "Il faut au moins 3 points pour définir un polygone.";
const std::string kEllipseTooFew = "Il faut au moins 5 points pour définir une ellipse.";
const std::string kNoEllipse = "Les points choisis ne permettent pas de déterminer une ellipse.";
const std::string kLayerError = "Erreur de chargement des fichiers calques";

using TextList = RecordedPrompts::TextList;

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() { Reset(); }

    // A runner on a new measurement: 100 dots per inch and no magnification,
    // so that 1 pixel is 0.254 x 1.015 mm.
    void Reset(int scaleType = stComputed)
    {
        played.reset();
        played = std::make_unique<Played>(prompts);
        H().m_nScaleType = ScaleType(scaleType);
        H().m_nResolution = 100;
        H().m_dFactor = 1.0;
    }
    FakeMeasurementHost& H() { return played->host; }
    CScenarioRunner& R() { return played->runner; }
    RunnerProbe P() { return RunnerProbe(played->runner); }
    RecordedPanels& Panels() { return *played->panels; }
    CScenario& S() { return played->host.m_scenario; }

    // A point named P and its id.
    CMyPoint* Point(int id, int x = 0, int y = 0, bool placed = false, const std::string& name = "P")
    {
        return AddPoint(S(), id, CPoint{x, y}, placed, name + std::to_string(id));
    }

    // A measure named M and its id.
    CMeasure* Measure(int id, const std::vector<Tok>& tokens, const std::string& name = "M")
    {
        return AddMeasure(S(), id, tokens, name + std::to_string(id));
    }

    CPolygon* Polygon(int id, int startId)
    {
        CPolygon* polygon = Add(S().m_polygons, id, "E");
        polygon->m_nStartId = startId;
        return polygon;
    }

    CEllipse* FittedEllipse(int id, int startId)
    {
        CEllipse* ellipse = Add(S().m_ellipses, id, "E");
        ellipse->m_nMode = emFitted;
        ellipse->m_nStartId = startId;
        return ellipse;
    }

    // A Shift+click of the view in the measure phase.
    void Click(int x, int y)
    {
        ASSERT_NE(R().CurrentPoint(), nullptr);
        EXPECT_TRUE(R().PlaceCurrentPoint(CPoint{x, y}));
    }

    // A Shift+click of the view in the scale phase.
    void ScaleClick(int x, int y)
    {
        ASSERT_NE(R().CurrentPoint(), nullptr);
        EXPECT_TRUE(R().PlaceScalePoint(CPoint{x, y}));
    }

    std::vector<int> ToPlace()
    {
        return std::vector<int>(P().m_aToPlace.begin(), P().m_aToPlace.begin() + (P().m_nToPlaceLast + 1));
    }

    static std::vector<CPoint> Vertices(const CObList<CMyPoint>& list)
    {
        std::vector<CPoint> points;
        for (const auto& v : list)
            points.push_back(v->m_pt);
        return points;
    }

    bool AnyPanelCreated() { return Panels().AnyCreated(); }

    // One measurement: its runner, on its fake host, with its panels.
    struct Played {
        explicit Played(RecordedPrompts& prompts) : host(runner)
        {
            auto recorded = std::make_unique<RecordedPanels>(runner);
            panels = recorded.get();
            runner.Attach(&host, &prompts, std::move(recorded));
        }
        CScenarioRunner runner;
        FakeMeasurementHost host;
        RecordedPanels* panels = nullptr;
    };

    // Messages and sounds are recorded across measurements.
    RecordedPrompts prompts;
    RecordedPrompts& messages = prompts;
    RecordedPrompts& sounds = prompts;
    std::unique_ptr<Played> played;
};

// ---- The start and the idle runner ---------------------------------------

TEST_F(RunnerTest, ScenarioWithoutMeasuresStaysIdle)
{
    CMyPoint* p = Point(1, 5, 5, true);
    R().StartScenario();
    EXPECT_EQ(P().m_nMeasures, 0);
    EXPECT_FALSE(AnyPanelCreated());

    R().StepPoint(true);
    R().StepMeasure(true);
    P().MoveCurrentPoint(30, 40);
    R().FinishShape();
    P().RecomputeMeasure();
    EXPECT_EQ(P().m_pCurPoint, nullptr);
    EXPECT_EQ(p->m_pt, (CPoint{5, 5}));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(sounds.Played().empty());
}

// A layer file that cannot be read leaves the runner idle for good: no
// panel, and its point, vertex and measure operations do nothing, even with
// a current point forced on it.
TEST_F(RunnerTest, FailedLayerLoadLeavesRunnerIdle)
{
    CMyPoint* p = Point(1, 5, 5, true);
    Polygon(1, 1);
    CMeasure* m = Measure(1, {Side});
    CLayerList* group = Add(S().m_layerLists, 1);
    group->m_nAnchorId = 1;
    group->m_nFiles = 1;
    group->m_files = {"no-such-layer-of-the-runner-tests.lay"};

    R().StartScenario();
    EXPECT_EQ(messages.Texts(), TextList{kLayerError});
    EXPECT_FALSE(AnyPanelCreated());
    EXPECT_FALSE(P().m_bScalePhase);

    messages.Clear();
    P().m_pCurPoint = p;
    P().m_nCurPointId = 1;
    P().MoveCurrentPoint(30, 40);
    R().StepPoint(true);
    R().StepPoint(false);
    P().AddOrFinishVertex(false);
    R().FinishShape();
    R().StepMeasure(true);
    P().EnterMeasure();
    P().RecomputeMeasure();
    P().StartMeasures();
    P().StoreScalePoint();
    EXPECT_EQ(p->m_pt, (CPoint{5, 5}));
    EXPECT_FALSE(P().m_bPolygonEntry);
    EXPECT_TRUE(S().m_polygons.front()->m_vertices.empty());
    EXPECT_EQ(m->m_nState, 0);
    EXPECT_EQ(P().m_nDone, 0);
    EXPECT_FALSE(AnyPanelCreated());
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(sounds.Played().empty());
}

TEST_F(RunnerTest, StartFillsTheScenarioPanelAndCountsStoredDoneMeasures)
{
    S().m_strName = "Hanche \xe9paule"; // code page 1252
    Point(1);
    Point(2);
    Measure(1, {Fn(mfDistance), Pt(1), Pt(2)});
    CMeasure* reopened = Measure(2, {Side});
    reopened->m_nState = 1;
    reopened->m_dValue = 1.0;
    Measure(3, {Fn(mfDistance), Pt(2), Pt(1)});

    R().StartScenario();
    EXPECT_EQ(P().m_scenarioPanel.m_strScenarioName, std::string("Hanche épaule"));
    EXPECT_EQ(P().m_scenarioPanel.m_nMeasureTotal, 3);
    EXPECT_EQ(P().m_scenarioPanel.m_nDone, 1);
    EXPECT_EQ(P().m_nDone, 1);
    EXPECT_EQ(P().m_pCurMeasure, S().m_measures.front().get());
    EXPECT_EQ(P().m_nCurMeasure, 1);
    // Without a scale phase every panel but the scale panel stands.
    EXPECT_TRUE(Panels().IsCreated(rpScenario));
    EXPECT_TRUE(Panels().IsCreated(rpPoint));
    EXPECT_TRUE(Panels().IsCreated(rpMeasure));
    EXPECT_TRUE(Panels().IsCreated(rpInfo));
    EXPECT_FALSE(Panels().IsCreated(rpScale));
    EXPECT_EQ(P().m_measurePanel.m_strMeasureName, std::string("M1"));
    EXPECT_EQ(P().m_measurePanel.m_nMeasureNumber, 1);

    P().DestroyPanels();
    EXPECT_FALSE(AnyPanelCreated());
}

// ---- The points of a measure ------------------------------------------------

class RunnerPointsTest : public RunnerTest {
protected:
    // Distance[ P1, perpendicular through the middle of P2 and P5 to the axis
    // P4-P6 ] + Distance[ P5, P1 ]: P1 first, then the perpendicular's line
    // before its point, depth first; P5 and P1 again are not listed twice.
    void BuildScenario()
    {
        for (int id = 1; id <= 6; ++id)
            Point(id, 10 * id, 7 * id + 3);
        CAxis_2* axis = Add(S().m_axes2, 1, "AXE");
        axis->m_ref1 = {okPoint, 4};
        axis->m_ref2 = {okPoint, 6};
        CMiddle* middle = Add(S().m_middles, 1);
        middle->m_ref1 = {okPoint, 2};
        middle->m_ref2 = {okPoint, 5};
        CPerpend* perpend = Add(S().m_perpends, 1);
        perpend->m_line = {okAxis2, 1};
        perpend->m_point = {okMiddle, 1};
        Measure(1, {Fn(mfDistance), Pt(1), Obj(okPerpend, 1), Plus, Fn(mfDistance), Pt(5), Pt(1)});
    }
    static CMyPoint* FindById(CObList<CMyPoint>& list, int id) { return ::FindById(list, id); }
};

TEST_F(RunnerPointsTest, CollectsPointsInTheOrderFirstMetOnce)
{
    BuildScenario();
    R().StartScenario();
    EXPECT_EQ(ToPlace(), (std::vector<int>{1, 4, 6, 2, 5}));
    EXPECT_EQ(P().m_nToPlaceLast, 4);
    EXPECT_FALSE(P().m_bCollect);
}

TEST_F(RunnerPointsTest, FirstUnplacedPointBecomesCurrent)
{
    struct Case {
        std::vector<int> placed;
        int index;
        int id;
    };
    const std::vector<Case> cases = {
        {{}, 0, 1},
        {{1}, 1, 4},
        {{1, 4, 6}, 3, 2},
        {{4, 6, 2, 5}, 0, 1},
        {{1, 4, 6, 2}, 4, 5},
        {{1, 2, 3, 4, 5, 6}, 0, 1}, // all placed: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.placed));
        Reset();
        BuildScenario();
        for (int id : c.placed)
            FindById(S().m_points, id)->m_nState = 1;
        R().StartScenario();
        EXPECT_EQ(P().m_nToPlace, c.index);
        EXPECT_EQ(P().m_nCurPointId, c.id);
        ASSERT_NE(P().m_pCurPoint, nullptr);
        EXPECT_EQ(P().m_pCurPoint->m_nId, c.id);
        EXPECT_EQ(P().m_pointPanel.m_strPointName, "P" + std::to_string(c.id));
        EXPECT_EQ(P().m_pointPanel.m_nX, 10 * c.id);
        EXPECT_EQ(P().m_pointPanel.m_nY, 7 * c.id + 3);
    }
}

TEST_F(RunnerPointsTest, StepsThroughThePointsWithWrapAround)
{
    BuildScenario();
    R().StartScenario();
    ASSERT_EQ(P().m_nCurPointId, 1);

    struct Step {
        bool next;
        int id;
    };
    const std::vector<Step> steps = {
        {true, 4}, {true, 6}, {true, 2}, {true, 5}, {true, 1}, // next from the last goes to the first
        {false, 5},                                            // previous from the first goes to the last
        {false, 2}, {true, 5},
    };
    for (const Step& s : steps) {
        H().m_bKeepView = false;
        const int updates = H().m_nRedraws;
        R().StepPoint(s.next);
        EXPECT_EQ(P().m_nCurPointId, s.id);
        EXPECT_EQ(P().m_pCurPoint->m_nId, s.id);
        EXPECT_EQ(P().m_pointPanel.m_strPointName, "P" + std::to_string(s.id));
        EXPECT_TRUE(H().m_bKeepView);
        EXPECT_EQ(H().m_nRedraws, updates + 1);
    }
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(RunnerTest, MeasureWithoutPointsKeepsTheCurrentPoint)
{
    Point(1, 4, 4);
    Measure(1, {Fn(mfDistance), Pt(1), Pt(1)});
    Measure(2, {Side, Op(opTimes), C(2)});
    R().StartScenario();
    CMyPoint* current = P().m_pCurPoint;
    ASSERT_NE(current, nullptr);

    R().StepMeasure(true);
    EXPECT_EQ(P().m_nCurPointId, 0);
    EXPECT_EQ(P().m_nToPlaceLast, -1);
    EXPECT_EQ(P().m_pCurPoint, current);
    const int updates = H().m_nRedraws;
    R().StepPoint(true);
    R().StepPoint(false);
    EXPECT_EQ(P().m_nCurPointId, 0);
    EXPECT_EQ(P().m_pCurPoint, current);
    EXPECT_EQ(H().m_nRedraws, updates);
    EXPECT_EQ(S().m_measures[1]->m_dValue, 2.0);
}

// Ids from a file may lie far beyond 100 or 200; more than 100 points may be
// asked for. Nothing is written outside a table.
TEST_F(RunnerTest, LargeIdsAndManyPoints)
{
    Point(5000, 10, 10);
    Point(250, 20, 30);
    Point(7, 40, 70);
    CAxis_2* axis = Add(S().m_axes2, 3, "AXE LOIN", "loin");
    axis->m_ref1 = {okPoint, 250};
    axis->m_ref2 = {okPoint, 7};
    Measure(1, {Fn(mfDistance), Pt(5000), Obj(okAxis2, 3)});
    std::vector<Tok> many;
    for (int id = 1000; id < 1120; ++id) {
        Point(id, id, 1);
        many.push_back(Fn(mfDistance));
        many.push_back(Pt(id));
        many.push_back(Pt(id));
    }
    Measure(2, many);

    R().StartScenario();
    EXPECT_EQ(ToPlace(), (std::vector<int>{5000, 250, 7}));
    EXPECT_EQ(R().PointKind(250), okAxis2);
    EXPECT_EQ(R().PointOwner(7), 3);
    EXPECT_EQ(R().PointKind(5000), 0);

    R().StepPoint(true);
    EXPECT_EQ(P().m_nCurPointId, 250);
    EXPECT_EQ(P().m_infoPanel.m_strInfoName, std::string("AXE LOIN"));
    EXPECT_EQ(P().m_infoPanel.m_strInfoText, std::string("loin (Axe 2 points)"));
    Click(25, 35);
    EXPECT_EQ(P().m_aPointPos.at(250), (CPoint{25, 35}));

    R().StepMeasure(true);
    EXPECT_EQ(P().m_nToPlaceLast, CScenarioRunner::kMaxToPlace - 1);
    EXPECT_EQ(P().m_aToPlace[0], 1000);
    EXPECT_EQ(P().m_aToPlace[CScenarioRunner::kMaxToPlace - 1], 1099);
    R().StepPoint(false);
    EXPECT_EQ(P().m_nCurPointId, 1099);
}

// ---- Lookups ---------------------------------------------------------------

TEST_F(RunnerTest, Lookups)
{
    P().m_pScenario = &S();
    EXPECT_EQ(R().GetPointPosition(3), (CPoint{0, 0})); // nothing, no current point
    Point(1, 11, 12, true);
    Point(2, 21, 22, false);
    EXPECT_TRUE(P().IsPointPlaced(1));
    EXPECT_FALSE(P().IsPointPlaced(2));
    EXPECT_FALSE(P().IsPointPlaced(3));
    EXPECT_EQ(R().GetPointPosition(2), (CPoint{21, 22}));

    P().m_nCurPointId = 2;
    P().SelectPoint();
    EXPECT_EQ(P().m_pCurPoint->m_nId, 2);
    EXPECT_EQ(R().GetPointPosition(3), (CPoint{21, 22})); // not found: the current point's
    EXPECT_TRUE(P().LookUpPoint(1));
    EXPECT_EQ(P().m_nCurPointId, 2);
    EXPECT_EQ(P().m_pCurPoint->m_nId, 1);
    EXPECT_FALSE(P().LookUpPoint(9));
    EXPECT_EQ(P().m_pCurPoint->m_nId, 1);
    P().m_nCurPointId = 9;
    P().SelectPoint();
    EXPECT_EQ(P().m_pCurPoint->m_nId, 1);

    CLayerList* first = Add(S().m_layerLists, 4);
    first->m_nAnchorId = 2;
    CLayerList* second = Add(S().m_layerLists, 5);
    second->m_nAnchorId = 2;
    P().m_nCurPointId = 2;
    EXPECT_TRUE(P().FindLayerListAt());
    EXPECT_EQ(P().m_pCurLayerList, first);
    P().m_nCurPointId = 1;
    EXPECT_FALSE(P().FindLayerListAt());
    EXPECT_EQ(P().m_pCurLayerList, first);
}

// ---- The information panel -----------------------------------------------

TEST_F(RunnerTest, InformationOnTheCurrentPointsConstruction)
{
    Point(7);
    Measure(1, {Side});
    Add(S().m_axes2, 2, "AXE A", "diaphyse");
    Add(S().m_axes4, 3, "AXE B", "col");
    Add(S().m_perpends, 4, "PERP", "au col");
    Add(S().m_parallels, 5, "PARA", "plateau");
    Add(S().m_curves, 8, "TETE", "t\xeate"); // code page 1252
    CEllipse* fitted = Add(S().m_ellipses, 12, "ELL1", "cotyle");
    fitted->m_nMode = emFitted;
    CEllipse* five = Add(S().m_ellipses, 13, "ELL0", "cupule");
    five->m_nMode = emFivePoints;
    Add(S().m_polygons, 9, "POLY", "ignored");
    CLayerList* group = Add(S().m_layerLists, 3, "CALQUE", "Tige");
    group->m_nSelected = 2;
    auto layer = std::make_unique<CLayer>();
    layer->m_nKey = 3 * 256 + 2;
    layer->m_strName = "TIGE 12";
    layer->m_strSize = "12";
    P().m_layers.AddTail(std::move(layer));
    auto other = std::make_unique<CLayer>();
    other->m_nKey = 3 * 256 + 1;
    other->m_strName = "TIGE 10";
    P().m_layers.AddTail(std::move(other));
    R().StartScenario();

    const std::string ellipsePrompt = std::string(
        "Placez ou déplacez le point pour commencer la définition d'Ellipse.    Touche C pour terminer.");
    const std::string polygonPrompt = std::string(
        "Placez ou déplacez le point pour commencer la définition du Polygone. Touche C pour terminer.");
    struct Case {
        int kind;
        int owner;
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {okAxis2, 2, "AXE A", "diaphyse (Axe 2 points)"},
        {okAxis4, 3, "AXE B", "col (Axe 4 points)"},
        {okPerpend, 4, "PERP", "au col (Perpend.)"},
        {okParallel, 5, "PARA", std::string("plateau (Parallèle)")},
        {okCurve, 8, "TETE", std::string("tête (Cercle)")},
        {okEllipse, 12, "ELL1", ellipsePrompt},
        {okEllipse, 13, "ELL0", "cupule (Ellipse)"},
        {okPolygon, 9, "POLY", polygonPrompt},
        {okLayerPoint, 3, "TIGE 12", "Tige TAILLE:12"},
        {okPoint, 2, " ", " "},
        {okMiddle, 2, " ", " "},
        {okIntersec, 2, " ", " "},
        {okArrow, 2, " ", " "},
        {0, 2, " ", " "},
        // Owner, or the layer shown, not found: the texts stay as they were.
        {okAxis2, 99, "before", "before"},
        {okLayerPoint, 4, "before", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " owner " << c.owner);
        P().m_infoPanel.m_strInfoName = "before";
        P().m_infoPanel.m_strInfoText = "before";
        P().m_nCurPointId = 7;
        P().m_aPointKind[7] = c.kind;
        P().m_aPointOwner[7] = c.owner;
        P().UpdatePointInfo();
        EXPECT_EQ(P().m_infoPanel.m_strInfoName, c.name);
        EXPECT_EQ(P().m_infoPanel.m_strInfoText, c.text);
    }
    // A layer group whose selected file is not loaded.
    group->m_nSelected = 3;
    P().m_aPointKind[7] = okLayerPoint;
    P().m_aPointOwner[7] = 3;
    P().m_infoPanel.m_strInfoName = "before";
    P().UpdatePointInfo();
    EXPECT_EQ(P().m_infoPanel.m_strInfoName, std::string("before"));

    // A recomputation blanks both texts.
    P().RecomputeMeasure();
    EXPECT_EQ(P().m_infoPanel.m_strInfoName, std::string(" "));
    EXPECT_EQ(P().m_infoPanel.m_strInfoText, std::string(" "));
}

// ---- The scale phase ---------------------------------------------------------

class RunnerScaleTest : public RunnerTest {
protected:
    void BuildScenario(int mode)
    {
        Point(90, 0, 0, false, "S");
        Point(91, 0, 0, false, "S");
        Point(92, 0, 0, false, "S");
        Point(5, 0, 0, false);
        Measure(1, {Fn(mfDistance), Pt(5), Pt(90)});
        S().m_scale.m_nMode = mode;
        S().m_scale.m_nId1 = 90;
        S().m_scale.m_nId2 = 91;
        S().m_scale.m_nId3 = mode == smCircle ? 92 : 0;
        H().m_nScaleType = stOnImage;
    }
};

TEST_F(RunnerScaleTest, BothDirectionsStepForwardThroughTheScalePoints)
{
    struct Case {
        int mode;
        std::vector<int> forward;
    };
    const std::vector<Case> cases = {
        {smTwoPoints, {91, 90, 91, 90}},
        {smCircle, {91, 92, 90, 91, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Reset(stOnImage);
        BuildScenario(c.mode);
        R().StartScenario();
        ASSERT_TRUE(P().m_bScalePhase);
        ASSERT_EQ(P().m_nCurPointId, 90);
        for (size_t i = 0; i < c.forward.size(); ++i) {
            R().StepPoint(i % 2 == 0); // alternately next and previous
            EXPECT_EQ(P().m_nCurPointId, c.forward[i]);
            EXPECT_EQ(P().m_pCurPoint->m_nId, c.forward[i]);
        }
        // A current point that is not a scale point goes to the first.
        P().m_nCurPointId = 5;
        R().StepPoint(false);
        EXPECT_EQ(P().m_nCurPointId, 90);
    }
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(RunnerScaleTest, ScalePhaseRunsOnlyOnAReferenceLengthWithTheImage)
{
    struct Case {
        int scaleType;
        bool imageLoaded;
        bool scalePhase;
    };
    const std::vector<Case> cases = {
        {stOnImage, true, true},
        {stOnImage, false, false},
        {stComputed, true, false},
        {stPredefined, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleType << " " << c.imageLoaded);
        Reset(c.scaleType);
        Point(1);
        Point(2);
        Measure(1, {Side});
        S().m_scale.m_nId1 = 1;
        S().m_scale.m_nId2 = 2;
        P().m_bImageLoaded = c.imageLoaded;
        R().StartScenario();
        EXPECT_EQ(P().m_bScalePhase, c.scalePhase);
        EXPECT_EQ(Panels().IsCreated(rpScale), c.scalePhase);
        EXPECT_EQ(Panels().IsCreated(rpMeasure), !c.scalePhase);
        EXPECT_EQ(Panels().IsCreated(rpInfo), !c.scalePhase);
        EXPECT_TRUE(Panels().IsCreated(rpScenario));
        EXPECT_TRUE(Panels().IsCreated(rpPoint));
        // The measure phase evaluates at once, except without the image,
        // where the measures keep the states they were stored with.
        EXPECT_EQ(S().m_measures.front()->m_nState, c.scalePhase || !c.imageLoaded ? 0 : 1);
    }
}

TEST_F(RunnerScaleTest, ScalePanelValue)
{
    struct Case {
        int defined;
        double value;
        double last;
        double shown;
    };
    const std::vector<Case> cases = {
        {1, 50.0, 30.0, 50.0},
        {0, 50.0, 30.0, 30.0},
    };
    for (const Case& c : cases) {
        Reset(stOnImage);
        Measure(1, {Side});
        S().m_scale.m_nDefined = c.defined;
        S().m_scale.m_dValue = c.value;
        H().m_dLastScaleValue = c.last;
        R().StartScenario();
        EXPECT_EQ(P().m_scalePanel.m_dValue, c.shown);
    }
}

TEST_F(RunnerScaleTest, PlacingTheTwoScalePointsDrawsTheSegment)
{
    BuildScenario(smTwoPoints);
    R().StartScenario();
    EXPECT_EQ(P().m_nCurPointId, 90);
    EXPECT_TRUE(P().m_construction.Segments().empty());

    ScaleClick(100, 100);
    EXPECT_EQ(P().m_aPointPos.at(90), (CPoint{100, 100}));
    EXPECT_TRUE(P().m_construction.Segments().empty());
    R().StepPoint(true);
    ScaleClick(600, 100);
    EXPECT_EQ(P().m_aPointPos.at(91), (CPoint{600, 100}));
    EXPECT_EQ(P().m_construction.Segments(), (std::vector<CPoint>{{100, 100}, {600, 100}}));
    ScaleClick(600, 200); // moved again
    EXPECT_EQ(P().m_construction.Segments(), (std::vector<CPoint>{{100, 100}, {600, 200}}));
}

TEST_F(RunnerScaleTest, ReopenedMeasurementDrawsItsStoredScale)
{
    struct Case {
        int mode;
        std::vector<CPoint> segments;
        std::vector<CPoint> circles;
    };
    // The circle through (0, 10), (10, 0) and (20, 10) has its centre at (10, 10).
    const std::vector<Case> cases = {
        {smTwoPoints, {{0, 10}, {10, 0}}, {}},
        {smCircle, {}, {{10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Reset(stOnImage);
        Point(90, 0, 10, true);
        Point(91, 10, 0, true);
        Point(92, 20, 10, true);
        Measure(1, {Side});
        CScale& scale = S().m_scale;
        scale.m_nMode = c.mode;
        scale.m_nId1 = 90;
        scale.m_nId2 = 91;
        scale.m_nId3 = 92;
        scale.m_nDefined = 1;
        scale.m_dValue = 25.0;
        R().StartScenario();
        EXPECT_TRUE(P().m_bScalePhase);
        EXPECT_EQ(P().m_nCurPointId, 90);
        EXPECT_EQ(P().m_pCurPoint->m_nId, 90);
        EXPECT_EQ(P().m_construction.Segments(), c.segments);
        EXPECT_EQ(P().m_construction.Circles(), c.circles);
        EXPECT_EQ(P().m_aPointPos.at(90), (CPoint{0, 10}));
        EXPECT_EQ(P().m_aPointPos.at(91), (CPoint{10, 0}));
        EXPECT_EQ(P().m_aPointPos.count(92), c.mode == smCircle ? 1u : 0u);
        EXPECT_EQ(P().m_scalePanel.m_dValue, 25.0);
    }
}

// "Suivante" during the scale phase is the scale panel's "Validation".
TEST_F(RunnerScaleTest, NextMeasureValidatesTheScale)
{
    BuildScenario(smTwoPoints);
    R().StartScenario();
    Panels().m_typedScaleValue = 40.0;

    R().StepMeasure(true);
    EXPECT_EQ(messages.Texts(), TextList{"Vous devez tout d'abord selectionner les points."});
    EXPECT_TRUE(P().m_bScalePhase);
    EXPECT_FALSE(Panels().IsCreated(rpMeasure));

    messages.Clear();
    ScaleClick(100, 100);
    R().StepPoint(true);
    ScaleClick(600, 100);
    R().StepMeasure(false);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_FALSE(P().m_bScalePhase);
    EXPECT_FALSE(Panels().IsCreated(rpScale));
    EXPECT_TRUE(Panels().IsCreated(rpMeasure));
    EXPECT_TRUE(Panels().IsCreated(rpInfo));
    EXPECT_EQ(S().m_scale.m_dValue, 40.0);
    EXPECT_EQ(S().m_scale.m_nDefined, 1);
    EXPECT_EQ(H().m_dLastScaleValue, 40.0);
    EXPECT_EQ(P().m_nCurMeasure, 1);
    EXPECT_TRUE(sounds.Played().empty()); // no change of measure
    // The first measure's points: P5 unplaced, then the first scale point.
    EXPECT_EQ(ToPlace(), (std::vector<int>{5, 90}));
    EXPECT_EQ(P().m_nCurPointId, 5);
    // Its points positions only: the second scale point is not one of them.
    EXPECT_EQ(P().m_aPointPos.count(91), 0u);
}

// A scenario's own default reference length is the next default even
// without a scale phase.
TEST_F(RunnerTest, DefinedScaleValueBecomesTheNextDefault)
{
    Measure(1, {Side});
    S().m_scale.m_nDefined = 1;
    S().m_scale.m_dValue = 33.0;
    R().StartScenario();
    EXPECT_EQ(H().m_dLastScaleValue, 33.0);
}

// ---- Showing the centre lines ---------------------------------------------------

// The centre lines of a circle through three points appear and go at once,
// in the measure phase and in the scale phase, without a click: the drawing
// is built again where the points stand, the views are redrawn as they are
// laid out, and the value, the states, the panels and the user are left
// alone. Shown twice, they are drawn once.
TEST_F(RunnerTest, CentreLinesAppearAndGoAtOnce)
{
    // The circle through (0, 10), (10, 0) and (20, 10): centre (10, 10).
    struct Case {
        const char* what;
        bool scalePhase;
    } cases[] = {{"measure", false}, {"scale", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.scalePhase ? stOnImage : stComputed);
        Point(1, 0, 10, true);
        Point(2, 10, 0, true);
        Point(3, 20, 10, true);
        CMyCurve* circle = Add(S().m_curves, 1, "C");
        circle->m_nMode = cmThreePoints;
        circle->m_refs = {CElementRef{okPoint, 1}, CElementRef{okPoint, 2}, CElementRef{okPoint, 3}};
        CMeasure* m = Measure(1, {Fn(mfRadius), Obj(okCurve, 1)});
        S().m_scale = CScale{};
        S().m_scale.m_nMode = smCircle;
        S().m_scale.m_nId1 = 1;
        S().m_scale.m_nId2 = 2;
        S().m_scale.m_nId3 = 3;
        R().StartScenario();
        ASSERT_EQ(P().m_bScalePhase, c.scalePhase);
        ASSERT_TRUE(R().HidesCentreLines());
        const std::vector<CPoint> circles = P().m_construction.Circles();
        ASSERT_EQ(circles, (std::vector<CPoint>{{10, 10}, {0, 10}}));
        EXPECT_TRUE(P().m_construction.Lines().empty());
        const int state = m->m_nState;
        const double value = m->m_dValue;
        ASSERT_EQ(state, c.scalePhase ? 0 : 1);
        const int refreshes = Panels().Refreshes(rpMeasure) + Panels().Refreshes(rpScenario) +
                              Panels().Refreshes(rpInfo) + Panels().Refreshes(rpPoint);
        const int current = P().m_nCurPointId;
        const size_t soundsBefore = sounds.Played().size();
        messages.Clear();

        for (bool show : {true, true, false, true, false}) {
            H().m_bKeepView = false;
            const int redraws = H().m_nRedraws;
            R().ShowCentreLines(show);
            EXPECT_EQ(R().HidesCentreLines(), !show);
            // Two chords and their bisectors, once.
            EXPECT_EQ(P().m_construction.Lines().size(), show ? 8u : 0u) << show;
            EXPECT_EQ(R().Drawing().lines.size(), show ? 8u : 0u) << show;
            EXPECT_EQ(P().m_construction.Circles(), circles);
            EXPECT_EQ(H().m_nRedraws, redraws + 1);
            EXPECT_TRUE(H().m_bKeepView);
        }
        EXPECT_EQ(m->m_nState, state);
        EXPECT_EQ(m->m_dValue, value);
        EXPECT_EQ(P().m_nCurPointId, current);
        EXPECT_EQ(P().m_pCurPoint->m_nId, current);
        EXPECT_EQ(Panels().Refreshes(rpMeasure) + Panels().Refreshes(rpScenario) + Panels().Refreshes(rpInfo) +
                      Panels().Refreshes(rpPoint),
                  refreshes);
        EXPECT_EQ(messages.Count(), 0);
        EXPECT_EQ(sounds.Played().size(), soundsBefore);
    }
}

// ---- Polygon entry -----------------------------------------------------------

TEST_F(RunnerTest, PolygonEntry)
{
    Point(1);
    CPolygon* polygon = Polygon(4, 1);
    CMeasure* m = Measure(1, {Fn(mfSurface), Obj(okPolygon, 4)});
    R().StartScenario();
    ASSERT_EQ(P().m_nCurPointId, 1);
    EXPECT_EQ(P().m_infoPanel.m_strInfoName, std::string("E"));

    Click(10, 10); // the start point begins the entry
    EXPECT_TRUE(P().m_bPolygonEntry);
    EXPECT_FALSE(P().m_bEllipseEntry);
    EXPECT_EQ(P().m_nShapeId, 4);
    EXPECT_FALSE(P().m_bVertexStarted);
    EXPECT_EQ(P().m_pCurPoint->m_pt, (CPoint{10, 10}));

    R().StepPoint(false);
    EXPECT_EQ(messages.Texts(), TextList{kNoStepBack});
    EXPECT_TRUE(P().m_bPolygonEntry);

    messages.Clear();
    R().StepPoint(true);
    EXPECT_TRUE(P().m_bVertexStarted);
    EXPECT_EQ(P().m_pCurVertex, nullptr);
    EXPECT_EQ(Vertices(polygon->m_vertices), (std::vector<CPoint>{{0, 0}}));
    R().StepPoint(true); // the new vertex is not clicked yet: nothing added
    EXPECT_EQ(polygon->m_vertices.size(), 1u);

    Click(50, 10);
    EXPECT_EQ(Vertices(polygon->m_vertices), (std::vector<CPoint>{{50, 10}}));
    EXPECT_EQ(P().m_pCurVertex, polygon->m_vertices.back().get());
    EXPECT_EQ(P().m_pCurPoint->m_pt, (CPoint{10, 10}));
    EXPECT_EQ(P().m_nCurPointId, 1);

    R().FinishShape();
    EXPECT_EQ(messages.Texts(), TextList{kPolygonTooFew});
    EXPECT_TRUE(P().m_bPolygonEntry);
    EXPECT_TRUE(P().m_bVertexStarted);
    EXPECT_EQ(polygon->m_nState, 0);

    messages.Clear();
    R().StepPoint(true);
    Click(50, 50);
    R().StepPoint(true); // an unplaced last vertex is dropped on finishing
    EXPECT_EQ(polygon->m_vertices.size(), 3u);
    R().FinishShape();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(Vertices(polygon->m_vertices), (std::vector<CPoint>{{50, 10}, {50, 50}}));
    EXPECT_EQ(polygon->m_nState, 1);
    EXPECT_FALSE(P().m_bPolygonEntry);
    EXPECT_FALSE(P().m_bVertexStarted);
    EXPECT_EQ(m->m_nState, 1);
    EXPECT_EQ(P().m_nDone, 1);

    // The start point clicked again discards the polygon.
    Click(12, 12);
    EXPECT_TRUE(P().m_bPolygonEntry);
    EXPECT_TRUE(polygon->m_vertices.empty());
    EXPECT_EQ(polygon->m_nState, 0);
    EXPECT_EQ(P().m_pCurVertex, nullptr);
    EXPECT_EQ(m->m_nState, 0);
    EXPECT_EQ(P().m_nDone, 0);
    EXPECT_EQ(messages.Count(), 0);
}

// Finishing with a single vertex not yet clicked empties the vertex list: the
// entry goes on from the start point, and nothing refers to a vertex.
TEST_F(RunnerTest, ShapeEntryThatReachesAnEmptyVertexList)
{
    struct Case {
        bool ellipse;
        std::string message;
    };
    for (const Case& c : {Case{false, kPolygonTooFew}, Case{true, kEllipseTooFew}}) {
        SCOPED_TRACE(c.ellipse ? "ellipse" : "polygon");
        Reset();
        messages.Clear();
        Point(1);
        CObList<CMyPoint>& vertices = c.ellipse ? FittedEllipse(2, 1)->m_vertices : Polygon(2, 1)->m_vertices;
        Measure(1, {Fn(mfSurface), Obj(c.ellipse ? okEllipse : okPolygon, 2)});
        R().StartScenario();
        Click(10, 10);
        ASSERT_TRUE(P().m_bPolygonEntry || P().m_bEllipseEntry);
        R().StepPoint(true);
        ASSERT_EQ(vertices.size(), 1u);
        R().FinishShape();
        EXPECT_EQ(messages.Texts(), TextList{c.message});
        EXPECT_TRUE(vertices.empty());
        EXPECT_FALSE(P().m_bVertexStarted);
        EXPECT_EQ(P().m_pCurVertex, nullptr);
        EXPECT_TRUE(P().m_bPolygonEntry || P().m_bEllipseEntry);

        Click(30, 40); // moves the start point: there is no vertex to move
        EXPECT_EQ(P().m_pCurPoint->m_pt, (CPoint{30, 40}));
        EXPECT_TRUE(vertices.empty());
        R().StepPoint(true); // the vertices start again
        EXPECT_EQ(vertices.size(), 1u);
        EXPECT_TRUE(P().m_bVertexStarted);
        Click(50, 60);
        EXPECT_EQ(Vertices(vertices), (std::vector<CPoint>{{50, 60}}));
        EXPECT_EQ(P().m_pCurVertex, vertices.front().get());
    }
}

TEST_F(RunnerTest, PointStartingBothShapesStartsThePolygon)
{
    Point(1);
    FittedEllipse(3, 1);
    Polygon(5, 1);
    Measure(1, {Fn(mfSurface), Obj(okEllipse, 3), Fn(mfSurface), Obj(okPolygon, 5)});
    R().StartScenario();
    Click(10, 10);
    EXPECT_TRUE(P().m_bPolygonEntry);
    EXPECT_FALSE(P().m_bEllipseEntry);
    EXPECT_EQ(P().m_nShapeId, 5);
}

// A click with no current point does nothing.
TEST_F(RunnerTest, ClickWithoutCurrentPoint)
{
    Measure(1, {Side});
    R().StartScenario();
    ASSERT_EQ(P().m_pCurPoint, nullptr);
    P().MoveCurrentPoint(10, 10);
    R().StepPoint(true);
    R().FinishShape();
    EXPECT_EQ(P().m_pCurPoint, nullptr);
    EXPECT_EQ(messages.Count(), 0);
}

// ---- Ellipse entry -----------------------------------------------------------

TEST_F(RunnerTest, EllipseEntryNeedsFivePointsAndFits)
{
    Point(1);
    CEllipse* ellipse = FittedEllipse(2, 1);
    CMeasure* m = Measure(1, {Fn(mfRadius), Obj(okEllipse, 2)});
    R().StartScenario();
    ASSERT_EQ(P().m_nCurPointId, 1);

    // Points of the ellipse centred on (100, 100) with semi-axes 40 and 20.
    Click(140, 100);
    EXPECT_TRUE(P().m_bEllipseEntry);
    EXPECT_EQ(P().m_nShapeId, 2);
    for (CPoint v : {CPoint{100, 120}, CPoint{60, 100}, CPoint{100, 80}}) {
        R().StepPoint(true);
        Click(v.x, v.y);
    }
    R().FinishShape();
    EXPECT_EQ(messages.Texts(), TextList{kEllipseTooFew});
    EXPECT_TRUE(P().m_bEllipseEntry);
    EXPECT_EQ(ellipse->m_vertices.size(), 3u);
    EXPECT_EQ(m->m_nState, 0);

    messages.Clear();
    R().StepPoint(true);
    Click(124, 116);
    R().FinishShape();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(ellipse->m_nState, 1);
    EXPECT_FALSE(P().m_bEllipseEntry);
    EXPECT_FALSE(P().m_bVertexStarted);
    EXPECT_NEAR(ellipse->m_dCx, 100.0, 1e-6);
    EXPECT_NEAR(ellipse->m_dCy, 100.0, 1e-6);
    // The radius is the larger semi-axis, 40 pixels: 40 / 100 x 25.4 x 1.015
    // = 10.3124 mm, 10.31 rounded.
    EXPECT_EQ(m->m_nState, 1);
    EXPECT_DOUBLE_EQ(m->m_dValue, 10.31);
    EXPECT_DOUBLE_EQ(P().m_measurePanel.m_dResult, 10.31);

    // Clicking the start point again discards the vertices and the fit.
    Click(141, 100);
    EXPECT_TRUE(P().m_bEllipseEntry);
    EXPECT_TRUE(ellipse->m_vertices.empty());
    EXPECT_EQ(ellipse->m_nState, 0);
    EXPECT_EQ(m->m_nState, 0);
}

TEST_F(RunnerTest, EllipseThatCannotBeFitted)
{
    Point(1);
    CEllipse* ellipse = FittedEllipse(2, 1);
    Measure(1, {Fn(mfRadius), Obj(okEllipse, 2)});
    R().StartScenario();
    Click(10, 10);
    for (int k = 2; k <= 5; ++k) {
        R().StepPoint(true);
        Click(10 * k, 10 * k);
    }
    ASSERT_NE(P().m_pCurVertex, nullptr);
    R().FinishShape();
    EXPECT_EQ(messages.Texts(), TextList{kNoEllipse});
    EXPECT_TRUE(ellipse->m_vertices.empty());
    EXPECT_EQ(ellipse->m_nState, 0);
    EXPECT_FALSE(P().m_bEllipseEntry);
    EXPECT_FALSE(P().m_bVertexStarted);
    EXPECT_EQ(P().m_pCurVertex, nullptr);
}

// ---- Done and not done ---------------------------------------------------------

TEST_F(RunnerTest, DoneAndNotDoneMeasuresAndTheSoundOfTheLast)
{
    Point(1);
    Point(2);
    CMeasure* side = Measure(1, {Side});
    CMeasure* distance = Measure(2, {Fn(mfDistance), Pt(1), Pt(2)});
    R().StartScenario();
    EXPECT_EQ(side->m_nState, 1);
    EXPECT_EQ(side->m_dValue, 1.0);
    EXPECT_EQ(P().m_nDone, 1);
    EXPECT_EQ(P().m_scenarioPanel.m_nDone, 1);
    EXPECT_TRUE(sounds.Played().empty());

    R().StepMeasure(true);
    EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"Change.wav"}));
    EXPECT_EQ(P().m_pCurMeasure, distance);
    EXPECT_EQ(P().m_nCurPointId, 1);
    Click(100, 100);
    EXPECT_EQ(distance->m_nState, 0);
    R().StepPoint(true);
    Click(160, 180);
    // 100 pixels: 100 / 100 x 25.4 x 1.015 = 25.781 mm, 25.78 rounded.
    EXPECT_EQ(distance->m_nState, 1);
    EXPECT_DOUBLE_EQ(distance->m_dValue, 25.78);
    EXPECT_DOUBLE_EQ(P().m_measurePanel.m_dResult, 25.78);
    EXPECT_EQ(P().m_nDone, 2);
    EXPECT_EQ(P().m_scenarioPanel.m_nDone, 2);
    EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"Change.wav", "All.wav"}));

    P().RecomputeMeasure(); // still done: no second sound
    Click(160, 180);
    EXPECT_EQ(P().m_nDone, 2);
    EXPECT_EQ(sounds.Played().size(), 2u);

    // A point no longer placed: the distance has no value.
    P().m_pCurPoint->m_nState = 0;
    P().RecomputeMeasure();
    EXPECT_EQ(distance->m_nState, 0);
    EXPECT_EQ(distance->m_dValue, 0.0);
    EXPECT_EQ(P().m_measurePanel.m_dResult, 0.0);
    EXPECT_EQ(P().m_nDone, 1);
    EXPECT_EQ(P().m_scenarioPanel.m_nDone, 1);
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(RunnerTest, StepsThroughTheMeasuresWithWrapAround)
{
    for (int id = 1; id <= 3; ++id)
        Measure(10 + id, {C(id)});
    R().StartScenario();
    EXPECT_EQ(P().m_nCurMeasure, 1);

    struct Step {
        bool next;
        int number;
    };
    for (const Step& s : {Step{true, 2}, Step{true, 3}, Step{true, 1}, Step{false, 3}, Step{false, 2}}) {
        P().m_aPointPos[4] = CPoint{1, 1};
        H().m_bKeepView = false;
        R().StepMeasure(s.next);
        EXPECT_EQ(P().m_nCurMeasure, s.number);
        EXPECT_EQ(P().m_pCurMeasure, S().m_measures[size_t(s.number - 1)].get());
        EXPECT_EQ(P().m_measurePanel.m_nMeasureNumber, s.number);
        EXPECT_EQ(P().m_measurePanel.m_strMeasureName, "M" + std::to_string(10 + s.number));
        EXPECT_EQ(P().m_measurePanel.m_dResult, double(s.number));
        EXPECT_TRUE(P().m_aPointPos.empty());
        EXPECT_TRUE(H().m_bKeepView);
    }
    // The third measure, a constant, is done as soon as it is entered: all are.
    EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"Change.wav", "Change.wav", "All.wav", "Change.wav",
                                                         "Change.wav", "Change.wav"}));
}

TEST_F(RunnerTest, BlindModeShowsTheMarkerAndStoresTheValue)
{
    struct Case {
        bool showResults;
        double shown;
    };
    // "ASin" 1 is 90.0000008, 90.00 after rounding.
    for (const Case& c : {Case{false, 999999.0}, Case{true, 90.0}}) {
        Reset();
        CMeasure* m = Measure(1, {Op(opASin), C(1.0)});
        H().m_bShowResults = c.showResults;
        R().StartScenario();
        EXPECT_EQ(m->m_nState, 1);
        EXPECT_EQ(m->m_dValue, 90.0);
        EXPECT_EQ(P().m_measurePanel.m_dResult, c.shown);
        EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"All.wav"}));
        prompts.ClearSounds();
    }
}

// A measurement opened without its radiograph keeps what it stored under
// every scale type: no value is recomputed (under "Prédéfinie" the scale
// needs the picture's resolution), the panels show the stored values, and
// stepping through the measures changes nothing either.
TEST_F(RunnerTest, WithoutItsImageAMeasurementKeepsWhatItStored)
{
    struct Case {
        const char* name;
        int scaleType;
        bool showResults;
        double shownFirst; // the first measure, done and stored as 99.87
    };
    const Case cases[] = {
        {"Sur mesure", stOnImage, true, 99.87},
        {"Calculée", stComputed, true, 99.87},
        {"Prédéfinie", stPredefined, true, 99.87},
        {"Prédéfinie, blind", stPredefined, false, 999999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.scaleType);
        H().m_bShowResults = c.showResults;
        H().m_nXPelsPerMeter = 0; // no picture
        Point(1, 10, 10, true);
        Point(2, 110, 10, true);
        CMeasure* done = Measure(1, {Fn(mfDistance), Obj(okPoint, 1), Obj(okPoint, 2)});
        done->m_nState = 1;
        done->m_dValue = 99.87;
        // Stored not done, though a constant gives it a value at once.
        CMeasure* notDone = Measure(2, {C(4.0)});
        notDone->m_dValue = 0.0;
        R().SetImageLoaded(false);
        R().StartScenario();
        EXPECT_FALSE(P().m_bScalePhase);
        EXPECT_EQ(P().m_nDone, 1);
        EXPECT_EQ(P().m_scenarioPanel.m_nDone, 1);
        EXPECT_EQ(P().m_measurePanel.m_dResult, c.shownFirst);
        R().StepMeasure(true);
        EXPECT_EQ(P().m_measurePanel.m_dResult, 0.0);
        R().StepMeasure(true);
        EXPECT_EQ(P().m_measurePanel.m_dResult, c.shownFirst);
        EXPECT_EQ(done->m_nState, 1);
        EXPECT_EQ(done->m_dValue, 99.87);
        EXPECT_EQ(notDone->m_nState, 0);
        EXPECT_EQ(notDone->m_dValue, 0.0);
        EXPECT_EQ(P().m_nDone, 1);
        EXPECT_EQ(messages.Count(), 0);
        EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"Change.wav", "Change.wav"}));
        prompts.ClearSounds();
    }
}

// Constructions stored never walked (state 0, an ellipse without its
// results): with the radiograph, stepping through the measures computes
// them and tells what cannot be drawn; without it, the walk still draws and
// collects, but no element changes and nothing is told.
TEST_F(RunnerTest, WithoutItsImageStepsAndRedrawsChangeNoConstruction)
{
    for (const bool imageLoaded : {true, false}) {
        SCOPED_TRACE(imageLoaded ? "with the radiograph" : "without it");
        Reset();
        messages.Clear();
        Point(1, 100, 100, true);
        Point(2, 300, 100, true);
        Point(3, 200, 300, true);
        CMiddle* middle = Add(S().m_middles, 1);
        middle->m_ref1 = {okPoint, 1};
        middle->m_ref2 = {okPoint, 2};
        CAxis_2* axis = Add(S().m_axes2, 1);
        axis->m_ref1 = {okPoint, 1};
        axis->m_ref2 = {okPoint, 2};
        CPerpend* perpend = Add(S().m_perpends, 1);
        perpend->m_line = {okAxis2, 1};
        perpend->m_point = {okPoint, 3};
        // Through five points of the ellipse centred on (100, 80) with
        // semi-axes 50 and 30; and through five points, four on one line,
        // which give no ellipse.
        const CPoint onEllipse[5] = {{150, 80}, {130, 104}, {100, 110}, {50, 80}, {100, 50}};
        const CPoint noEllipse[5] = {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 60}};
        CEllipse* ellipses[2] = {Add(S().m_ellipses, 1), Add(S().m_ellipses, 2)};
        for (int e = 0; e < 2; ++e) {
            ellipses[e]->m_nMode = emFivePoints;
            for (int i = 0; i < 5; ++i) {
                const int id = 10 * (e + 1) + i;
                const CPoint at = e == 0 ? onEllipse[i] : noEllipse[i];
                Point(id, at.x, at.y, true);
                ellipses[e]->m_refs[size_t(i)] = {okPoint, id};
            }
        }
        Measure(1, {Fn(mfDistance), Obj(okMiddle, 1), Obj(okPoint, 3)});
        Measure(2, {Fn(mfDistance), Obj(okPoint, 3), Obj(okPerpend, 1)});
        Measure(3, {Fn(mfRadius), Obj(okEllipse, 1)});
        Measure(4, {Fn(mfRadius), Obj(okEllipse, 2)});
        Measure(5, {Obj(okHorizontal, 1)}); // a walk that cannot draw it
        R().SetImageLoaded(imageLoaded);
        R().StartScenario();

        const int walked = imageLoaded ? 1 : 0;
        std::vector<bool> drawn;
        for (int step = 0; step < 10; ++step) {
            const CConstructionDrawing drawing = R().Drawing();
            drawn.push_back(!drawing.segments.empty() || !drawing.lines.empty() || !drawing.outlines.empty());
            R().StepMeasure(step < 5);
            // F3 walks the measure again to draw it: the same holds.
            R().ShowCentreLines(step % 2 == 0);
        }
        // Each measure but the last two draws, either way.
        EXPECT_EQ(drawn, (std::vector<bool>{true, true, true, false, false, true, false, false, true, true}));
        EXPECT_EQ(middle->m_nState, walked);
        EXPECT_EQ(axis->m_nState, walked);
        EXPECT_EQ(perpend->m_nState, walked);
        EXPECT_EQ(ellipses[0]->m_nState, walked);
        if (imageLoaded) {
            EXPECT_NEAR(ellipses[0]->m_dCx, 100.0, 1e-6);
            EXPECT_NEAR(ellipses[0]->m_dA + ellipses[0]->m_dB, 80.0, 0.05);
        } else {
            EXPECT_EQ(ellipses[0]->m_dCx, 0.0);
            EXPECT_EQ(ellipses[0]->m_dA + ellipses[0]->m_dB, 0.0);
        }
        EXPECT_EQ(ellipses[1]->m_nState, 0);
        for (const auto& measure : S().m_measures)
            EXPECT_EQ(measure->m_nState, measure->m_nId <= 3 ? walked : 0) << measure->m_nId;
        const bool toldNoEllipse = std::count(messages.Texts().begin(), messages.Texts().end(), kNoEllipse) > 0;
        const bool toldDrawing = std::count(messages.Texts().begin(), messages.Texts().end(), kDrawError) > 0;
        EXPECT_EQ(toldNoEllipse, imageLoaded);
        EXPECT_EQ(toldDrawing, imageLoaded);
        if (!imageLoaded) {
            EXPECT_EQ(messages.Count(), 0) << messages.Texts().front();
        }
    }
    messages.Clear();
}

// The token walk that stops early: the functions it never reached have no
// value, so no value left from an earlier evaluation is taken for theirs.
TEST_F(RunnerTest, FailedWalkNeverUsesAnEarlierEvaluationsValues)
{
    struct Case {
        const char* name;
        std::vector<Tok> tokens;
        int state;
        double value;
    };
    const std::vector<Case> cases = {
        {"a function not reached", {Side, Obj(okHorizontal, 1), Plus, Side}, 0, 0.0},
        {"every function reached", {Side, Plus, Side, Obj(okHorizontal, 1)}, 1, 2.0},
        {"an unknown function", {Side, Plus, Fn(9)}, 0, 0.0},
        {"a vertical standing alone after the last function", {Side, Plus, Side, Obj(okVertical, 1)}, 1, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // The first measure leaves two function values of 1 behind it.
        Measure(1, {Side, Plus, Side});
        CMeasure* m = Measure(2, c.tokens);
        R().StartScenario();
        ASSERT_EQ(S().m_measures[0]->m_dValue, 2.0);
        messages.Clear();
        R().StepMeasure(true);
        EXPECT_EQ(messages.Texts(), TextList{kDrawError});
        EXPECT_EQ(m->m_nState, c.state);
        EXPECT_EQ(m->m_dValue, c.value);
        EXPECT_EQ(P().m_nDone, 1 + c.state);
    }
}

// A result that is not a finite number is no value: a done measure becomes
// not done.
TEST_F(RunnerTest, ResultThatIsNotFiniteIsNoValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Tok times = Op(opTimes);
    struct Case {
        const char* name;
        std::vector<Tok> tokens;
    };
    const std::vector<Case> cases = {
        {"an infinite product", {C(1e300), times, C(1e10)}},
        {"a product that overflows once rounded", {C(1e300), times, C(1e7)}},
        {"a NaN constant", {C(nan), times, C(1.0)}},
        {"the arc tangent of a NaN", {Op(opATan), C(nan)}},
        {"an infinite constant", {C(std::numeric_limits<double>::infinity())}},
    };
    CMeasure* m = Measure(1, {C(2.5), times, C(2)});
    Measure(2, {Side});
    R().StartScenario();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTokens(*m, {C(2.5), times, C(2)});
        P().RecomputeMeasure();
        ASSERT_EQ(m->m_nState, 1);
        ASSERT_EQ(m->m_dValue, 5.0);
        ASSERT_EQ(P().m_nDone, 1);

        SetTokens(*m, c.tokens);
        P().RecomputeMeasure();
        EXPECT_EQ(m->m_nState, 0);
        EXPECT_EQ(m->m_dValue, 0.0);
        EXPECT_EQ(P().m_nDone, 0);
        EXPECT_EQ(P().m_measurePanel.m_dResult, 0.0);
    }
    // The largest product that stays finite after rounding is a value.
    SetTokens(*m, {C(1e300), times, C(1e6)});
    P().RecomputeMeasure();
    EXPECT_EQ(m->m_nState, 1);
    EXPECT_EQ(m->m_dValue, 1e306);
    EXPECT_EQ(messages.Count(), 0);
}

// A calculation that fails keeps the measure's value and state; its own
// message, if any, comes first.
TEST_F(RunnerTest, FailedCalculationKeepsValueAndState)
{
    const std::string division = "Division par Zéro!";
    const std::string trig = "Erreur de fonction trigonométrique";
    const Tok open{tcParen, parenOpen}, close{tcParen, parenClose};
    struct Case {
        const char* name;
        std::vector<Tok> tokens;
        TextList messages;
    };
    const std::vector<Case> cases = {
        {"division by 0", {C(6), Op(opDivide), C(0)}, {division, kCalcError}},
        {"division by a group equal to 0",
         {C(6), Op(opDivide), open, C(2), Op(opMinus), C(2), close},
         {division, kCalcError}},
        {"a cosine out of range", {Op(opCos), C(400)}, {trig, kCalcError}},
        {"an arc cosine out of range under a cosine", {Op(opCos), Op(opACos), C(2)}, {trig, kCalcError}},
        {"an operator of one value after a value", {C(6), Op(opCos), C(3)}, {kCalcError}},
        {"the end where an operand is expected", {C(6), Plus}, {kCalcError}},
        {"an unclosed group", {open, C(6)}, {kCalcError}},
    };
    CMeasure* m = Measure(1, {C(6), Op(opDivide), C(3)});
    R().StartScenario();
    ASSERT_EQ(m->m_nState, 1);
    ASSERT_EQ(m->m_dValue, 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        SetTokens(*m, c.tokens);
        P().RecomputeMeasure();
        EXPECT_EQ(messages.Texts(), c.messages);
        EXPECT_EQ(m->m_nState, 1);
        EXPECT_EQ(m->m_dValue, 2.0);
        EXPECT_EQ(P().m_nDone, 1);
    }
}

// A walk that fails for a malformed function shows the drawing message; the
// measure gets no value.
TEST_F(RunnerTest, MalformedFunctionShowsTheDrawingMessage)
{
    Point(1, 5, 5, true);
    CMeasure* m = Measure(1, {Fn(mfDistance), Pt(1)}); // second argument missing
    R().StartScenario();
    EXPECT_EQ(messages.Texts(), TextList{kDrawError});
    EXPECT_EQ(m->m_nState, 0);
    EXPECT_EQ(ToPlace(), (std::vector<int>{1}));
}

// ---- The runner's surroundings ----------------------------------------------

// The panels as the play goes: the scenario and point panels at the start,
// the scale panel for the scale phase, then the measure and information
// panels; destroyed in the order information, scale, point, measure,
// scenario, each that stands.
TEST_F(RunnerScaleTest, PanelsStandAsThePlayGoes)
{
    BuildScenario(smTwoPoints);
    R().StartScenario();
    EXPECT_EQ(Panels().Calls(), (std::vector<std::string>{"create 145", "create 148", "create 149"}));
    ScaleClick(100, 100);
    R().StepPoint(true);
    ScaleClick(600, 100);

    // A value the scale panel refuses (after its own message) ends nothing.
    Panels().m_bRefuseScaleValue = true;
    R().ValidateScale();
    EXPECT_TRUE(R().IsScalePhase());
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_FALSE(H().m_bModified);

    Panels().m_bRefuseScaleValue = false;
    Panels().m_typedScaleValue = 50.0;
    R().ValidateScale();
    EXPECT_FALSE(R().IsScalePhase());
    EXPECT_TRUE(H().m_bModified);
    EXPECT_EQ(R().ScalePanel().m_dValue, 50.0);
    P().DestroyPanels();
    EXPECT_EQ(Panels().Calls(),
              (std::vector<std::string>{"create 145", "create 148", "create 149", "destroy 149", "create 146",
                                        "create 147", "destroy 147", "destroy 148", "destroy 146", "destroy 145"}));
    EXPECT_FALSE(AnyPanelCreated());
}

// Without a host there is nothing to play; without panels the runner plays
// a whole measurement all the same, reaching the measurement and the user
// only through its host and its prompts.
TEST(RunnerHostTest, AWholeMeasurementWithoutPanels)
{
    CScenarioRunner bare;
    bare.StartScenario();
    bare.StepMeasure(true);
    EXPECT_EQ(bare.MeasureCount(), 0);
    EXPECT_EQ(bare.CurrentPoint(), nullptr);

    HostedRunner m;
    CScenario& s = m.host.m_scenario;
    for (int id : {5, 90, 91}) {
        auto point = std::make_unique<CMyPoint>();
        point->m_nId = id;
        s.m_points.AddTail(std::move(point));
    }
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    SetTokens(*measure, {Fn(mfDistance), Pt(5), Pt(90)});
    CMeasure* distance = s.m_measures.AddTail(std::move(measure));
    s.m_scale.m_nId1 = 90;
    s.m_scale.m_nId2 = 91;
    m.host.m_nScaleType = stOnImage;
    m.host.m_dLastScaleValue = 50.0; // the scale panel proposes it

    m.runner.StartScenario();
    ASSERT_TRUE(m.runner.IsScalePhase());
    EXPECT_EQ(m.runner.ScalePanel().m_dValue, 50.0);
    EXPECT_EQ(m.runner.CurPointId(), 90);
    EXPECT_TRUE(m.runner.PlaceScalePoint(CPoint{100, 100}));
    m.host.m_bKeepView = false;
    const int redraws = m.host.m_nRedraws;
    m.runner.StepPoint(true);
    EXPECT_TRUE(m.host.m_bKeepView);
    EXPECT_EQ(m.host.m_nRedraws, redraws + 1);
    EXPECT_TRUE(m.runner.PlaceScalePoint(CPoint{600, 100})); // 500 pixels for 50 mm
    m.runner.StepMeasure(true);                              // "Validation"
    ASSERT_FALSE(m.runner.IsScalePhase());
    EXPECT_TRUE(m.host.m_bModified);
    EXPECT_EQ(s.m_scale.m_dValue, 50.0);
    EXPECT_EQ(s.m_scale.m_nDefined, 1);

    ASSERT_EQ(m.runner.CurPointId(), 5);
    m.runner.ShowPosition(CPoint{7, 8});
    EXPECT_EQ(m.runner.PointPanel().m_nX, 7);
    EXPECT_EQ(m.runner.PointPanel().m_nY, 8);
    m.host.m_bShowResults = false; // blind
    EXPECT_TRUE(m.runner.PlaceCurrentPoint(CPoint{100, 200}));
    EXPECT_EQ(distance->m_nState, stateDone);
    EXPECT_EQ(distance->m_dValue, 10.0);
    EXPECT_EQ(m.runner.MeasurePanel().m_dResult, 999999.0);
    EXPECT_EQ(m.runner.ScenarioPanel().m_nDone, 1);
    EXPECT_EQ(m.prompts.Played(), (std::vector<std::string>{"All.wav"}));
    EXPECT_EQ(m.prompts.Count(), 0);
    EXPECT_EQ(m.runner.Drawing().segments, (std::vector<CPoint>{{100, 200}, {100, 100}}));
}

} // namespace
