// The built-in scenarios played by the measuring program's runner: each
// scenario built by the editor's builders, its points placed by hand, every
// measure entered in turn and its value compared with one worked out here.

#include "editor/core/BuiltinScenarios.h"
#include "engine/ScenarioRunner.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/panels/SidePanels.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramState.h"
#include "tests/support/RunnerProbe.h"
#include "tests/support/SoundRecorder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kalvor::test;

namespace {

struct Placed {
    int id;
    CPoint at;
};

struct Play {
    const char* scenario;
    int scaleType;
    std::vector<Placed> points;
    std::vector<double> values; // one per measure, in order
};

// "Calculée" at 100 dots per inch, factor 1: one pixel is 0.254 x 1.015 =
// 0.257810 mm. On the image: the scale points 500 pixels apart for 50 mm,
// so one pixel is 0.1 mm.
const Play kPlays[] = {
    // E1 (100,100) and E2 (600,100) are the scale; D1 to D2 is 300 by 400: 500 px.
    {"Distance", stOnImage, {{1, {100, 100}}, {2, {600, 100}}, {3, {100, 200}}, {4, {400, 600}}}, {50.00}},
    // A to the right of S, B below it: -90 degrees in the image's axes.
    {"Angle3pts", stComputed, {{1, {200, 200}}, {2, {400, 200}}, {3, {200, 400}}}, {-90.00}},
    // 300 px over 150 px.
    {"Index", stComputed, {{1, {100, 100}}, {2, {100, 400}}, {3, {200, 100}}, {4, {200, 250}}}, {2.00}},
    // c1, c2, c3 on the circle of centre (300,300) and radius 100 px: 25.781 mm;
    // CERCLE2 around the same centre through c4, 50 px: 12.8905 mm.
    {"Cercles", stComputed, {{1, {400, 300}}, {2, {300, 200}}, {3, {200, 300}}, {4, {300, 350}}}, {25.78, 12.89}},
    // BSC (200,200) to BIC (500,600) is the 500-pixel scale of 50 mm; COTYLE
    // is (350,400); HORIZ is y = 700 through UD and UG; VERT is x = 400
    // through SYMPH. Latéralisation 50 px, ascension 300 px, inclination
    // atan(400 / 300) = 53.13 degrees, wear TI-BIC 40 px minus BSC-TS 20 px.
    {"Cupule", stOnImage,
     {{1, {200, 200}}, {2, {500, 600}}, {3, {100, 700}}, {4, {700, 700}}, {5, {400, 650}}, {6, {200, 180}},
      {7, {500, 640}}},
     {5.00, 30.00, 53.13, 2.00}},
};

TEST(BuiltinScenariosPlayed, EveryMeasureToItsValue)
{
    QWidget frame;
    frame.setGeometry(0, 0, 1200, 900);
    KalvorApp().SetMainWndHook(&frame);
    ShowResults(KalvorApp(), true);
    MessageRecorder messages;
    SoundRecorder sounds;

    for (const Play& play : kPlays) {
        SCOPED_TRACE(play.scenario);
        CKalvorDoc doc;
        UseScale(doc, ScaleType(play.scaleType), 100, 1.0);
        CScenario& scenario = doc.m_scenario;
        bool built = false;
        for (const CBuiltinScenario& builtin : BuiltinScenarios())
            if (std::string(builtin.name) == play.scenario) {
                builtin.build(scenario);
                built = true;
            }
        ASSERT_TRUE(built);
        // The reference length typed once in the scale panel.
        scenario.m_scale.m_nDefined = 1;
        scenario.m_scale.m_dValue = 50.0;
        ASSERT_EQ(scenario.m_points.size(), play.points.size());
        for (const Placed& p : play.points) {
            CMyPoint& point = *scenario.m_points[size_t(p.id - 1)];
            ASSERT_EQ(point.m_nId, p.id);
            point.m_pt = p.at;
            point.m_nState = 1;
        }
        ASSERT_EQ(scenario.m_measures.size(), play.values.size());

        CScenarioRunner& runner = doc.m_runner;
        RunnerProbe probe{runner};
        runner.StartScenario();
        // With every scale point placed, "next measure" validates the scale.
        if (runner.IsScalePhase())
            runner.StepMeasure(true);
        ASSERT_FALSE(runner.IsScalePhase());
        for (size_t i = 0; i < play.values.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(runner.CurrentMeasureNumber(), int(i + 1));
            probe.RecomputeMeasure();
            const CMeasure& measure = *scenario.m_measures[i];
            EXPECT_EQ(measure.m_nState, 1);
            EXPECT_DOUBLE_EQ(measure.m_dValue, play.values[i]);
            runner.StepMeasure(true);
        }
        probe.DestroyPanels();
    }
    EXPECT_EQ(messages.Count(), 0);
    KalvorApp().SetMainWndHook(nullptr);
}

// The information panel shows the construction the current point belongs to
// in the current measure, and follows every change of measure and point: in
// Cupule's "Usure" the first point, BSC, is one of AXE_CUP's, which the
// measure draws; TI is used by a distance alone and blanks the panel.
TEST(BuiltinScenariosPlayed, InformationPanelFollowsTheCurrentMeasure)
{
    QWidget frame;
    frame.setGeometry(0, 0, 1200, 900);
    KalvorApp().SetMainWndHook(&frame);
    MessageRecorder messages;
    SoundRecorder sounds;
    CKalvorDoc doc;
    UseScale(doc, stComputed, 100, 1.0);
    BuiltinScenarios()[4].build(doc.m_scenario);
    ASSERT_EQ(std::string(BuiltinScenarios()[4].name), "Cupule");
    CScenarioRunner& runner = doc.m_runner;
    RunnerProbe probe{runner};
    runner.StartScenario();
    CInfoPanelDlg& info = doc.SidePanels().m_infoPanel;
    ASSERT_TRUE(info.IsWindowCreated());
    auto shown = [&info] {
        auto* name = qobject_cast<QLineEdit*>(info.GetDlgItem(CInfoPanelDlg::IDC_INFO_NAME));
        auto* text = qobject_cast<QPlainTextEdit*>(info.GetDlgItem(CInfoPanelDlg::IDC_INFO_TEXT));
        return name && text ? name->text() + QStringLiteral(" | ") + text->toPlainText() : QString();
    };
    const QString axis = QStringLiteral("AXE_CUP | Axe de la cupule. (Axe 2 points)");
    const QString blank = QStringLiteral("  |  ");

    struct Step {
        const char* what;
        int measureSteps; // forward, before the point steps
        int pointSteps;
        int measure;      // current afterwards
        const char* point;
        QString shown;
    } steps[] = {
        {"Latéralisation: BSC of the middle COTYLE", 0, 0, 1, "BSC", blank},
        {"Inclinaison: BSC of AXE_CUP", 2, 0, 3, "BSC", axis},
        {"Usure: BSC of AXE_CUP again", 1, 0, 4, "BSC", axis},
        {"Usure: BIC of AXE_CUP", 0, 1, 4, "BIC", axis},
        {"Usure: TI, of a distance only", 0, 1, 4, "TI", blank},
        {"back to Latéralisation", 1, 0, 1, "BSC", blank},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.measureSteps; ++i)
            runner.StepMeasure(true);
        for (int i = 0; i < s.pointSteps; ++i)
            runner.StepPoint(true);
        EXPECT_EQ(runner.CurrentMeasureNumber(), s.measure) << s.what;
        ASSERT_NE(runner.CurrentPoint(), nullptr) << s.what;
        EXPECT_EQ(runner.CurrentPoint()->m_strName, s.point) << s.what;
        EXPECT_EQ(shown().toStdString(), s.shown.toStdString()) << s.what;
    }
    probe.DestroyPanels();
    EXPECT_EQ(messages.Count(), 0);
    KalvorApp().SetMainWndHook(nullptr);
}

} // namespace
