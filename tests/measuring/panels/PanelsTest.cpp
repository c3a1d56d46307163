/*
 * Drives the program's side panels through real Qt widgets. A fixture attaches a CSidePanels to a
 * CScenarioRunner, together with a fake measurement host and widget prompts, and seeds a scenario
 * of three points, a scale and one measure. Tests fill panel data through RunnerProbe, create
 * panels, then read back label and edit texts, read-only flags and window edges against the frame.
 * The scale-panel tests type a value and click or press Enter, catching message boxes with
 * MessageRecorder and sounds with SoundRecorder. The wait dialog is checked on its own, without
 * the fixture.
 */
#include "engine/ScenarioRunner.h"
#include "measuring/panels/SidePanels.h"
#include "measuring/panels/WaitDlg.h"
#include "measuring/panels/WidgetRunnerPrompts.h"
#include "tests/support/FakeMeasurementHost.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RunnerProbe.h"
#include "tests/support/SoundRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests compare the whole list, so both the labels found and the order findChildren yields
// them in must match.
QStringList Labels(const CDialog& dlg)
{
    QStringList texts;
    for (QLabel* label : dlg.GetWindow()->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

QString ButtonText(const CDialog& dlg, int id)
{
    auto* b = qobject_cast<QPushButton*>(dlg.GetDlgItem(id));
    return b ? b->text() : QString("<none>");
}

// Single-line and multi-line edits are both read; a "\r\n" stored in the data reads back as "\n"
// from a QPlainTextEdit.
QString EditText(const CDialog& dlg, int id)
{
    QWidget* w = dlg.GetDlgItem(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    return "<none>";
}

// Null when the item is not a single-line edit.
QLineEdit* Edit(const CDialog& dlg, int id) { return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)); }

// The window rectangle of a panel, with its right and bottom edges exclusive.
struct Edges {
    int left, top, right, bottom;
};
// Right and bottom are x + width and y + height, so a panel whose top equals another's bottom
// stands directly under it, with no gap or overlap.
Edges EdgesOf(const CDialog& dlg)
{
    const QRect r = dlg.GetWindow()->frameGeometry();
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// A runner with the program's panels and prompts, on a main frame of known
// geometry, playing a fake measurement: a scenario of a two-point scale
// (points 1 and 2), a third point and one measure.
class PanelTest : public ::testing::Test {
protected:
    // The frame gets its geometry and is shown before any panel exists, because panel positions
    // are computed from it. The panels read mainWindow through a lambda at each call, so a test
    // may repoint or null it later. Attach receives the unique_ptr by move, so the raw pointer is
    // taken first.
    PanelTest()
    {
        frame.setGeometry(300, 120, 1000, 700);
        frame.show();
        auto sidePanels = std::make_unique<CSidePanels>(runner, [this] { return mainWindow; });
        panels = sidePanels.get();
        runner.Attach(&doc, &prompts, std::move(sidePanels));
        probe.m_pScenario = &doc.m_scenario;
        // Points 1 and 2 start unplaced, so validation fails until a test calls Place; point 3 is
        // the scale's third point, used only in circle mode.
        Point(1, "P1", 10, 10, false);
        Point(2, "P2", 50, 10, false);
        Point(3, "P3", 30, 40, false);
        CScale& scale = doc.m_scenario.m_scale;
        scale.m_nId1 = 1;
        scale.m_nId2 = 2;
        scale.m_nId3 = 3;
        scale.m_nMode = smTwoPoints;
        auto measure = std::make_unique<CMeasure>();
        measure->m_nId = 1;
        measure->m_strName = "M1";
        auto token = std::make_unique<CToken>();
        token->m_nClass = tcConstant;
        token->m_dConstant = 2.0;
        measure->m_tokens.AddTail(std::move(token));
        doc.m_scenario.m_measures.AddTail(std::move(measure));
        doc.m_nScaleType = stOnImage;
    }
    // This runs before any member is destroyed, so the panels go while frame, runner and host
    // still exist.
    ~PanelTest() override { probe.DestroyPanels(); }

    // A state of 1 means placed and 0 means not placed.
    CMyPoint* Point(int id, const char* name, int x, int y, bool placed)
    {
        auto p = std::make_unique<CMyPoint>();
        p->m_nId = id;
        p->m_strName = name;
        p->m_pt = CPoint{x, y};
        p->m_nState = placed ? 1 : 0;
        return doc.m_scenario.m_points.AddTail(std::move(p));
    }
    void Place(int id)
    {
        for (auto& p : doc.m_scenario.m_points)
            if (p->m_nId == id)
                p->m_nState = 1;
    }
    // Types a value in the scale panel and presses "Validation"; the messages shown.
    QStringList Validate(const QString& value)
    {
        // The recorder is created before the click so it catches every message shown during
        // validation; 1046 is the scale value edit and IDOK the Validation button.
        MessageRecorder rec;
        Edit(panels->m_scalePanel, 1046)->setText(value);
        QTest::mouseClick(panels->m_scalePanel.GetDlgItem(IDOK), Qt::LeftButton);
        return rec.Texts();
    }

    // Creates a panel and tells whether its window stands.
    bool Create(RunnerPanel panel)
    {
        panels->Create(panel);
        return panels->IsCreated(panel);
    }

    // Members are built in declaration order. frame comes before the lambdas that return it, and
    // runner comes before doc and probe, which take it by reference.
    QWidget frame;
    QWidget* mainWindow = &frame;
    CWidgetRunnerPrompts prompts{[this] { return mainWindow; }};
    CScenarioRunner runner;
    FakeMeasurementHost doc{runner};
    RunnerProbe probe{runner};
    CSidePanels* panels = nullptr;
};

} // namespace

TEST_F(PanelTest, EachPanelShowsItsLabelsButtonsAndFields)
{
    // The probe's data is set before the panels are created, so each panel shows it as soon as it
    // is built.
    probe.m_scenarioPanel.m_strScenarioName = "Hanche";
    probe.m_scenarioPanel.m_nDone = 2;
    probe.m_scenarioPanel.m_nMeasureTotal = 7;
    probe.m_measurePanel.m_strMeasureName = "Angle CE";
    probe.m_measurePanel.m_strMeasureText = "première ligne\r\nseconde";
    probe.m_measurePanel.m_dResult = 12.35;
    probe.m_measurePanel.m_nMeasureNumber = 3;
    probe.m_infoPanel.m_strInfoName = "axe cervical";
    probe.m_infoPanel.m_strInfoText = "Description (Axe 2 points)";
    probe.m_pointPanel.m_strPointName = "centre tête";
    probe.m_pointPanel.m_strPointText = "Le centre";
    probe.m_pointPanel.m_nX = 412;
    probe.m_pointPanel.m_nY = 77;
    probe.m_scalePanel.m_dValue = 25.4;
    ASSERT_TRUE(Create(rpScenario));
    ASSERT_TRUE(Create(rpMeasure));
    ASSERT_TRUE(Create(rpInfo));
    ASSERT_TRUE(Create(rpPoint));
    ASSERT_TRUE(Create(rpScale));

    const CScenarioPanelDlg& s = panels->m_scenarioPanel;
    EXPECT_EQ(Labels(s), QStringList({"Scénario", "Mesure(s) définie(s) ", "/"}));
    EXPECT_EQ(ButtonText(s, 1034), "Suivante");
    EXPECT_EQ(ButtonText(s, 1035), "Précedente");
    EXPECT_EQ(EditText(s, 1033), "Hanche");
    EXPECT_EQ(EditText(s, 1036), "2");
    EXPECT_EQ(EditText(s, 1037), "7");

    const CMeasurePanelDlg& m = panels->m_measurePanel;
    EXPECT_EQ(Labels(m), QStringList({"Mesure", "Résultat : ", "N°", "Point : "}));
    EXPECT_EQ(ButtonText(m, 1042), "Suivant");
    EXPECT_EQ(ButtonText(m, 1043), "Précédent");
    EXPECT_EQ(EditText(m, 1040), "Angle CE");
    EXPECT_EQ(EditText(m, 1041), "première ligne\nseconde");
    EXPECT_EQ(EditText(m, 1022), "12.35");
    EXPECT_EQ(EditText(m, 1058), "3");

    const CInfoPanelDlg& i = panels->m_infoPanel;
    EXPECT_EQ(Labels(i), QStringList({"Info : "}));
    // Names are shown in capitals: "axe cervical" reads back as "AXE CERVICAL". Ids belong to each
    // panel, so 1043 is a button here in the measure panel and an edit in the info panel.
    EXPECT_EQ(EditText(i, 1043), "AXE CERVICAL");
    EXPECT_EQ(EditText(i, 1044), "Description (Axe 2 points)");

    const CPointPanelDlg& p = panels->m_pointPanel;
    EXPECT_EQ(Labels(p), QStringList({"Point : ", "Coordonnées : X", ", "}));
    EXPECT_EQ(EditText(p, 1045), "CENTRE TÊTE");
    EXPECT_EQ(EditText(p, 1046), "Le centre");
    EXPECT_EQ(EditText(p, 1047), "412");
    EXPECT_EQ(EditText(p, 1048), "77");

    const CScaleRefPanelDlg& sc = panels->m_scalePanel;
    EXPECT_EQ(Labels(sc), QStringList({"Echelle :  \"Sur mesure\"", "Valeur :", "mm."}));
    EXPECT_EQ(ButtonText(sc, 1047), "Autre point");
    EXPECT_EQ(ButtonText(sc, IDOK), "Validation");
    EXPECT_EQ(EditText(sc, 1046), "25.4");
    EXPECT_FALSE(Edit(sc, 1046)->isReadOnly());

    // Only the scale value is typed in.
    for (auto [dlg, id] : {std::pair<const CDialog*, int>{&s, 1033}, {&s, 1036}, {&m, 1022}, {&m, 1058}, {&i, 1043},
                           {&p, 1045}, {&p, 1047}})
        EXPECT_TRUE(Edit(*dlg, id)->isReadOnly()) << id;
    for (auto [dlg, id] : {std::pair<const CDialog*, int>{&m, 1041}, {&i, 1044}, {&p, 1046}})
        EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(dlg->GetDlgItem(id))->isReadOnly()) << id;
    // Panels have no caption.
    EXPECT_TRUE(s.GetWindow()->windowFlags() & Qt::FramelessWindowHint);
}

// After Refresh the edit shows the value with no added decimals or exponent: 999999.0 reads
// "999999", just as 12.35 read "12.35".
TEST_F(PanelTest, ABlindResultShowsAsTheNumberItIs)
{
    ASSERT_TRUE(Create(rpMeasure));
    probe.m_measurePanel.m_dResult = 999999.0;
    panels->Refresh(rpMeasure);
    EXPECT_EQ(EditText(panels->m_measurePanel, 1022), "999999");
}

// The column at the frame's right edge, 4 pixels in: the scenario panel
// below half the non-client height, the scale and then the measure panel
// under it, the information panel under the measure panel, the point panel
// at the bottom.
TEST_F(PanelTest, PanelsStandInAColumnAtTheFramesRightEdge)
{
    // offset is half the non-client height. For example, a frame 730 high around a 700 client area
    // gives 15, and the scenario panel's top is then f.y() + 15.
    const QRect f = frame.frameGeometry();
    const int frameRight = f.x() + f.width();
    const int frameBottom = f.y() + f.height();
    const int offset = (f.height() - frame.geometry().height()) / 2;
    runner.SetImageLoaded(true);
    // With an image loaded, the width and bottom height given here are taken as they are.
    runner.SetPanelColumn(77, 33); // set by the contrast panel when there is an image

    ASSERT_TRUE(Create(rpScenario));
    const Edges s = EdgesOf(panels->m_scenarioPanel);
    EXPECT_EQ(s.right, frameRight - 4);
    EXPECT_EQ(s.top, f.y() + offset);
    // PanelTop is measured from the frame's top: the offset plus the scenario panel's height, that
    // is, its bottom.
    EXPECT_EQ(runner.PanelTop(), offset + (s.bottom - s.top));
    EXPECT_EQ(runner.PanelWidth(), 77);
    EXPECT_EQ(runner.BottomPanelHeight(), 33);

    ASSERT_TRUE(Create(rpPoint));
    const Edges p = EdgesOf(panels->m_pointPanel);
    EXPECT_EQ(p.right, frameRight - 4);
    // The point panel's bottom sits 4 pixels above the 33-pixel bottom band.
    EXPECT_EQ(p.bottom, frameBottom - 33 - 4);

    ASSERT_TRUE(Create(rpScale));
    const Edges sc = EdgesOf(panels->m_scalePanel);
    EXPECT_EQ(sc.right, frameRight - 4);
    EXPECT_EQ(sc.top, s.bottom);
    // The scale panel stacks under the scenario panel without moving PanelTop.
    EXPECT_EQ(runner.PanelTop(), offset + (s.bottom - s.top));

    // With the scale panel gone, the measure panel takes its place directly under the scenario
    // panel.
    panels->Destroy(rpScale);
    ASSERT_TRUE(Create(rpMeasure));
    ASSERT_TRUE(Create(rpInfo));
    const Edges m = EdgesOf(panels->m_measurePanel);
    const Edges i = EdgesOf(panels->m_infoPanel);
    EXPECT_EQ(m.top, s.bottom);
    EXPECT_EQ(i.top, m.bottom);
    EXPECT_EQ(m.right, frameRight - 4);
    EXPECT_EQ(i.right, frameRight - 4);
    EXPECT_EQ(runner.PanelTop(), i.top - f.y());
    // Every panel keeps its template's size: one column width.
    EXPECT_EQ(s.right - s.left, m.right - m.left);
    EXPECT_EQ(s.right - s.left, p.right - p.left);
}

// Without an image, the 77 and 33 given to SetPanelColumn are not kept. The width becomes the
// scenario panel's own width, the bottom height becomes 0, and the point panel sits 4 pixels above
// the frame's bottom.
TEST_F(PanelTest, WithoutImageTheScenarioPanelFixesTheColumnAndThePointPanelDocksAtTheBottom)
{
    runner.SetImageLoaded(false);
    runner.SetPanelColumn(77, 33);
    ASSERT_TRUE(Create(rpScenario));
    ASSERT_TRUE(Create(rpPoint));
    const Edges s = EdgesOf(panels->m_scenarioPanel);
    const Edges p = EdgesOf(panels->m_pointPanel);
    EXPECT_EQ(runner.PanelWidth(), s.right - s.left);
    EXPECT_EQ(runner.BottomPanelHeight(), 0);
    const QRect f = frame.frameGeometry();
    EXPECT_EQ(p.bottom, f.y() + f.height() - 4);
}

TEST_F(PanelTest, TheMenuBarIsOutsideTheClientArea)
{
    QMainWindow main;
    // A non-native menu bar lies inside the window and has a height, so the expected offset counts
    // it as non-client: half of the frame height minus the client height without the menu.
    main.menuBar()->setNativeMenuBar(false);
    main.menuBar()->addMenu("Fichier");
    main.setCentralWidget(new QWidget);
    main.setGeometry(100, 80, 900, 600);
    main.show();
    mainWindow = &main;
    ASSERT_TRUE(Create(rpScenario));
    const int menu = main.menuBar()->height();
    ASSERT_GT(menu, 0);
    EXPECT_EQ(EdgesOf(panels->m_scenarioPanel).top - main.frameGeometry().y(),
              (main.frameGeometry().height() - (main.geometry().height() - menu)) / 2);
    // main is a local and is gone before the fixture's destructor runs, so its panel is destroyed
    // here while main still stands.
    panels->Destroy(rpScenario);
}

// With no main window the frame rectangle is all zeros, so the scenario panel's right edge is 0 -
// 4, its top is 0 and PanelTop is its height; the point panel's bottom is 0 - 0 - 4.
TEST_F(PanelTest, WithoutMainFrameThePanelsStandOnAZeroRectangle)
{
    mainWindow = nullptr;
    runner.SetImageLoaded(false);
    ASSERT_TRUE(Create(rpScenario));
    ASSERT_TRUE(Create(rpPoint));
    const Edges s = EdgesOf(panels->m_scenarioPanel);
    const Edges p = EdgesOf(panels->m_pointPanel);
    EXPECT_EQ(s.right, -4);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(runner.PanelTop(), s.bottom - s.top);
    EXPECT_EQ(p.bottom, -4);
}

TEST_F(PanelTest, EnterDoesNothingInTheOtherPanelsAndEscapeHidesOne)
{
    // Return leaves the point panel shown; Escape hides its window but keeps the panel created.
    ASSERT_TRUE(Create(rpPoint));
    QTest::keyClick(panels->m_pointPanel.GetDlgItem(1045), Qt::Key_Return);
    EXPECT_TRUE(panels->m_pointPanel.GetWindow()->isVisible());
    QTest::keyClick(panels->m_pointPanel.GetDlgItem(1045), Qt::Key_Escape);
    EXPECT_TRUE(panels->IsCreated(rpPoint));
    EXPECT_FALSE(panels->m_pointPanel.GetWindow()->isVisible());
}

// ---- The scale panel -------------------------------------------------------

TEST_F(PanelTest, TheScaleValueIsANumberFrom0To1000)
{
    // Both scale points are placed so that only the value is checked. 1000.5 is refused as out of
    // range, and "12,5" is refused as not a number, so a comma is no decimal separator. Each
    // refusal leaves the panel open, the scale undefined and the document unmodified.
    Place(1);
    Place(2);
    ASSERT_TRUE(Create(rpScale));
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1500", "Entrez un nombre compris entre 0 et 1000."},
        {"-3", "Entrez un nombre compris entre 0 et 1000."},
        {"1000.5", "Entrez un nombre compris entre 0 et 1000."},
        {"vingt", "Entrez un nombre."},
        {"12,5", "Entrez un nombre."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Validate(c.text), QStringList{c.message}) << c.text;
        EXPECT_TRUE(panels->IsCreated(rpScale)) << c.text;
        EXPECT_EQ(doc.m_scenario.m_scale.m_nDefined, 0) << c.text;
        EXPECT_FALSE(doc.m_bModified) << c.text;
    }
}

TEST_F(PanelTest, ValidationWantsTheScalePointsPlacedThenAValue)
{
    // The checks come in this order: placement first, then a zero value, which is in range but
    // counts as no value. An empty edit gets the plain number message.
    ASSERT_TRUE(Create(rpScale));
    const QString notPlaced = "Vous devez tout d'abord selectionner les points.";
    const QString noValue = "Vous devez entrer une valeur d'échelle.";
    // Whatever the value, as long as a point is missing.
    EXPECT_EQ(Validate("20"), QStringList{notPlaced});
    Place(1);
    EXPECT_EQ(Validate("0"), QStringList{notPlaced});
    Place(2);
    EXPECT_EQ(Validate("0"), QStringList{noValue});
    // An empty edit holds no number: the standard message, as for any text.
    EXPECT_EQ(Validate(""), QStringList{"Entrez un nombre."});
    EXPECT_TRUE(panels->IsCreated(rpScale));
    EXPECT_EQ(doc.m_scenario.m_scale.m_nDefined, 0);
    EXPECT_FALSE(doc.m_bModified);

    // Three points on a circle: the third must be placed too.
    doc.m_scenario.m_scale.m_nMode = smCircle;
    // In circle mode point 3 is one of the scale points, and it is still unplaced.
    EXPECT_EQ(Validate("20"), QStringList{notPlaced});
}

TEST_F(PanelTest, ValidationStoresTheValueAndStartsTheMeasures)
{
    SoundRecorder sounds;
    MessageRecorder messages;
    Place(1);
    Place(2);
    // With the scale points placed and a scale on the image, starting opens the scale panel in the
    // scale phase.
    runner.StartScenario();
    ASSERT_TRUE(panels->IsCreated(rpScale));
    ASSERT_TRUE(runner.IsScalePhase());
    ASSERT_FALSE(panels->IsCreated(rpMeasure));

    // Enter in the value's edit validates as the button does.
    Edit(panels->m_scalePanel, 1046)->setText("  42.5 ");
    // Leading and trailing blanks are accepted: "  42.5 " is stored as 42.5, and validation closes
    // the scale panel and opens the measure and info panels.
    QTest::keyClick(panels->m_scalePanel.GetDlgItem(1046), Qt::Key_Return);
    EXPECT_EQ(messages.Count(), 0) << messages.Last().toStdString();
    EXPECT_EQ(doc.m_scenario.m_scale.m_dValue, 42.5);
    EXPECT_EQ(doc.m_scenario.m_scale.m_nDefined, 1);
    EXPECT_TRUE(doc.m_bModified);
    EXPECT_FALSE(panels->IsCreated(rpScale));
    EXPECT_FALSE(runner.IsScalePhase());
    EXPECT_TRUE(panels->IsCreated(rpMeasure));
    EXPECT_TRUE(panels->IsCreated(rpInfo));
    EXPECT_EQ(doc.m_dLastScaleValue, 42.5);
    // Runs pending deferred deletes now, so any widget released with deleteLater during validation
    // is deleted while the fixture still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Point 7 is placed but not a scale point, so Other point sends it to point 1. In two-point mode
// it goes 1 to 2 to 1, and in circle mode 1 to 2 to 3 to 1.
TEST_F(PanelTest, OtherPointGoesRoundTheScalePoints)
{
    Point(7, "P7", 1, 1, true);
    ASSERT_TRUE(Create(rpPoint));
    ASSERT_TRUE(Create(rpScale));
    const struct {
        int mode;
        int from;
        int to;
    } cases[] = {{smTwoPoints, 1, 2}, {smTwoPoints, 2, 1}, {smTwoPoints, 7, 1}, {smCircle, 1, 2},
                 {smCircle, 2, 3},    {smCircle, 3, 1},    {smCircle, 7, 1}};
    for (const auto& c : cases) {
        doc.m_scenario.m_scale.m_nMode = c.mode;
        probe.m_nCurPointId = c.from;
        QTest::mouseClick(panels->m_scalePanel.GetDlgItem(1047), Qt::LeftButton);
        EXPECT_EQ(runner.CurPointId(), c.to) << "mode " << c.mode << " from " << c.from;
        // The point panel shows the new current point.
        EXPECT_EQ(EditText(panels->m_pointPanel, 1045), QString("P%1").arg(c.to)) << c.from;
    }
}

// A computed scale skips the scale phase, so starting opens the scenario panel on measure 1.
// Button 1034 goes forward and 1035 back, each playing Change.wav.
TEST_F(PanelTest, TheScenarioPanelsButtonsChangeMeasure)
{
    SoundRecorder sounds;
    MessageRecorder messages;
    auto second = std::make_unique<CMeasure>();
    second->m_nId = 2;
    doc.m_scenario.m_measures.AddTail(std::move(second));
    doc.m_nScaleType = stComputed;
    runner.StartScenario();
    ASSERT_TRUE(panels->IsCreated(rpScenario));
    ASSERT_EQ(runner.CurrentMeasureNumber(), 1);
    QTest::mouseClick(panels->m_scenarioPanel.GetDlgItem(1034), Qt::LeftButton);
    EXPECT_EQ(runner.CurrentMeasureNumber(), 2);
    QTest::mouseClick(panels->m_scenarioPanel.GetDlgItem(1035), Qt::LeftButton);
    EXPECT_EQ(runner.CurrentMeasureNumber(), 1);
    EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"Change.wav", "Change.wav"}));
}

// ---- The wait message ------------------------------------------------------

TEST(WaitDlg, ShowsItsTextCentredOnTheScreenUntilDestroyed)
{
    // 173 is passed to Create with no parent. The window is then expected to be shown, centred on
    // the primary screen within one pixel to allow for integer rounding, and gone once
    // DestroyWindow returns true.
    auto wait = std::make_unique<CWaitDlg>();
    wait->m_strText = "Chargement des calques...";
    ASSERT_TRUE(wait->Create(173, nullptr));
    QDialog* w = wait->GetWindow();
    EXPECT_TRUE(w->isVisible());
    auto* edit = qobject_cast<QLineEdit*>(wait->GetDlgItem(1070));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Chargement des calques...");
    EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(edit->isReadOnly());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(w->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(w->frameGeometry().center().y() - screen.center().y()), 1);
    EXPECT_TRUE(wait->DestroyWindow());
    EXPECT_FALSE(wait->IsWindowCreated());
}
