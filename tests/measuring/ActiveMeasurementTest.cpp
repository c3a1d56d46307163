// Several measurements open at once in the program's windows: the column at
// the main frame's right edge holds only the active measurement's panels
// (side panels and contrast panel), whatever makes another window active
// (Ctrl+Tab, a click, a new measurement, "Double fenêtre", closing the
// active one), each panel as its measurement left it; and "Maximale" tiles
// the document windows beside the column.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "measuring/panels/SidePanels.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Frame.h"
#include "tests/measuring/TestFiles.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A Shift+click on the current point's place, as the view hands it on.
bool Place(CScenarioRunner& runner, CPoint at)
{
    runner.ShowPosition(at);
    return runner.PlaceCurrentPoint(at);
}

class ActiveMeasurement : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        // Not a first start.
        CRegistry::CurrentUser().SetValue(QStringLiteral("Software\\Brenak\\Kalvor\\Remnants"),
                                          QStringLiteral("Factor"), QStringLiteral("1.000000"));
        ASSERT_NO_FATAL_FAILURE(Start(false));
        WriteScenario(m_files.filePath("hanche.sce"), "Hanche", true);
        kalvor::test::ChooseScenario(KalvorApp(), m_files.filePath("hanche.sce"));
        WriteImage(m_files.filePath("rx.bmp"), 400, 300);
    }

    // File > New on the radiograph, under that scale type, for that patient;
    // the new measurement.
    CKalvorDoc* NewMeasurement(ScaleType scaleType, const QString& patient)
    {
        CKalvorApp& app = KalvorApp();
        app.SetScaleSettings(scaleType, app.GetResolution(), app.GetFactor());
        FileDialogAnswers files{m_files.filePath("rx.bmp")};
        ModalAnswers dialog140({[&](QDialog* w) {
            w->findChild<QLineEdit*>(QStringLiteral("1026"))->setText(patient);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        }});
        const size_t before = Documents().size();
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_NEW));
        EXPECT_EQ(dialog140.Pending(), 0u);
        const std::vector<CKalvorDoc*> docs = Documents();
        return docs.size() == before + 1 ? docs.back() : nullptr;
    }

    static std::vector<CKalvorDoc*> Documents()
    {
        std::vector<CKalvorDoc*> docs;
        for (CDocument* d : KalvorApp().GetDocManager()->GetDocuments())
            docs.push_back(static_cast<CKalvorDoc*>(d));
        return docs;
    }

    static CMDIChildWnd* WindowOf(CKalvorDoc* doc, size_t n = 0)
    {
        return doc && doc->GetViews().size() > n ? dynamic_cast<CMDIChildWnd*>(doc->GetViews()[n]->GetHost()) : nullptr;
    }

    // A click in the window: the MDI area makes it the active one.
    static void ClickIn(CMDIChildWnd* child) { Frame()->GetMDIClient()->setActiveSubWindow(child); }
    // Ctrl+Tab: the MDI area's next window.
    static void CtrlTab() { Frame()->GetMDIClient()->activateNextSubWindow(); }

    static CKalvorDoc* ActiveDocument()
    {
        CMDIChildWnd* child = Frame()->MDIGetActive();
        return child && child->GetView() ? static_cast<CKalvorDoc*>(child->GetView()->GetDocument()) : nullptr;
    }

    struct Panel {
        const char* name;
        CColumnPanelDlg* dialog;
    };
    static std::vector<Panel> PanelsOf(CKalvorDoc* doc)
    {
        CSidePanels& side = doc->SidePanels();
        return {{"scenario", &side.m_scenarioPanel}, {"measure", &side.m_measurePanel},
                {"information", &side.m_infoPanel},  {"scale", &side.m_scalePanel},
                {"point", &side.m_pointPanel},       {"contrast", &doc->ContrastPanel()}};
    }

    // Every panel of the active measurement that exists shows, unless
    // Escape hid it; no panel of another measurement does.
    static void ExpectOnlyPanelsOf(CKalvorDoc* active, const char* after)
    {
        ASSERT_EQ(ActiveDocument(), active) << after;
        for (CKalvorDoc* doc : Documents())
            for (const Panel& p : PanelsOf(doc)) {
                const QDialog* w = p.dialog->GetWindow();
                if (!w)
                    continue;
                const bool shown = doc == active && !p.dialog->IsDismissed();
                EXPECT_EQ(w->isVisible(), shown) << after << ": the " << p.name << " panel of " << doc->GetPatient()
                                                 << (doc == active ? ", active" : "");
            }
    }

    static std::vector<QWidget*> VisiblePanelWindows()
    {
        std::vector<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                shown.push_back(w);
        return shown;
    }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(ActiveMeasurement, OnlyTheActiveMeasurementsPanelsShowWhicheverWayItBecomesActive)
{
    // One measurement in its scale phase, one measured.
    CKalvorDoc* scaling = NewMeasurement(stOnImage, "Dupont");
    ASSERT_NE(scaling, nullptr);
    ASSERT_TRUE(scaling->m_runner.IsScalePhase());
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(scaling, "the first measurement"));
    CKalvorDoc* measured = NewMeasurement(stComputed, "Martin");
    ASSERT_NE(measured, nullptr);
    ASSERT_FALSE(measured->m_runner.IsScalePhase());
    ASSERT_TRUE(Place(measured->m_runner, CPoint{10, 10}));
    measured->m_runner.StepPoint(true);
    ASSERT_TRUE(Place(measured->m_runner, CPoint{110, 10}));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(measured, "the second measurement, new"));
    ASSERT_TRUE(scaling->SidePanels().m_scalePanel.IsWindowCreated());
    ASSERT_TRUE(measured->SidePanels().m_measurePanel.IsWindowCreated());
    ASSERT_TRUE(measured->SidePanels().m_infoPanel.IsWindowCreated());

    // Where the panels stood and how wide, before any switch.
    std::vector<QRect> placed;
    for (CKalvorDoc* doc : {scaling, measured})
        for (const Panel& p : PanelsOf(doc))
            placed.push_back(p.dialog->IsWindowCreated() ? p.dialog->GetWindow()->geometry() : QRect());

    const struct Step {
        const char* what;
        std::function<void()> act;
        CKalvorDoc* active;
    } steps[] = {
        {"Ctrl+Tab", CtrlTab, scaling},
        {"Ctrl+Tab again", CtrlTab, measured},
        {"a click in the first", [&] { ClickIn(WindowOf(scaling)); }, scaling},
        {"a click in the same", [&] { ClickIn(WindowOf(scaling)); }, scaling},
        {"a click in the second", [&] { ClickIn(WindowOf(measured)); }, measured},
        {"the frame's activation", [&] { Frame()->MDIActivate(WindowOf(scaling)); }, scaling},
    };
    for (const Step& step : steps) {
        step.act();
        ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(step.active, step.what));
        size_t i = 0;
        for (CKalvorDoc* doc : {scaling, measured})
            for (const Panel& p : PanelsOf(doc)) {
                const QRect was = placed[i++];
                if (p.dialog->IsWindowCreated()) {
                    EXPECT_EQ(p.dialog->GetWindow()->geometry(), was) << step.what << ": " << p.name;
                }
            }
    }
    // The panels show the active measurement's own values.
    EXPECT_EQ(scaling->SidePanels().m_pointPanel.m_nX, 0);
    EXPECT_EQ(measured->SidePanels().m_pointPanel.m_nX, 110);
    EXPECT_GT(measured->SidePanels().m_measurePanel.m_dResult, 0.0);
}

TEST_F(ActiveMeasurement, EachMeasurementsPanelsComeBackAsItLeftThem)
{
    CKalvorDoc* first = NewMeasurement(stOnImage, "Dupont");
    CKalvorDoc* second = NewMeasurement(stOnImage, "Martin");
    ASSERT_TRUE(first && second);

    // Escape in the first one's point panel hides it for good.
    CtrlTab();
    ASSERT_EQ(ActiveDocument(), first);
    CPointPanelDlg& point = first->SidePanels().m_pointPanel;
    QTest::keyClick(point.GetWindow(), Qt::Key_Escape);
    EXPECT_TRUE(point.IsDismissed());
    EXPECT_FALSE(point.GetWindow()->isVisible());
    for (CKalvorDoc* active : {second, first, second}) {
        CtrlTab();
        ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(active, "Ctrl+Tab after Escape"));
        EXPECT_FALSE(point.GetWindow()->isVisible());
    }
    EXPECT_TRUE(second->SidePanels().m_pointPanel.GetWindow()->isVisible());

    // The second one's scale validated: its scale panel never comes back,
    // its measure and information panels do; the first one, still in its
    // scale phase, keeps its own.
    CScenarioRunner& runner = second->m_runner;
    ASSERT_TRUE(runner.PlaceScalePoint(CPoint{10, 10}));
    runner.NextScalePoint();
    ASSERT_TRUE(runner.PlaceScalePoint(CPoint{110, 10}));
    second->SidePanels().m_scalePanel.GetWindow()->findChild<QLineEdit*>(QStringLiteral("1046"))->setText("25");
    runner.ValidateScale();
    FlushDeletes();
    ASSERT_FALSE(runner.IsScalePhase());
    ASSERT_FALSE(second->SidePanels().m_scalePanel.IsWindowCreated());
    for (CKalvorDoc* active : {first, second, first, second}) {
        ClickIn(WindowOf(active));
        ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(active, "a click after the validation"));
        EXPECT_EQ(active->SidePanels().m_scalePanel.IsWindowCreated(), active == first);
        EXPECT_EQ(active->SidePanels().m_measurePanel.IsWindowCreated(), active == second);
    }
}

TEST_F(ActiveMeasurement, TwoWindowsOnOneMeasurementShareItsPanels)
{
    CKalvorDoc* other = NewMeasurement(stComputed, "Dupont");
    CKalvorDoc* doubled = NewMeasurement(stComputed, "Martin");
    ASSERT_TRUE(other && doubled);
    ASSERT_TRUE(Frame()->OnCommand(ID_WINDOW_NEW));
    ASSERT_EQ(doubled->GetViews().size(), 2u);
    ASSERT_EQ(Frame()->MDIGetActive(), WindowOf(doubled, 1));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(doubled, "Double fenêtre"));
    const struct {
        CMDIChildWnd* window;
        CKalvorDoc* active;
    } clicks[] = {{WindowOf(doubled, 0), doubled},
                  {WindowOf(doubled, 1), doubled},
                  {WindowOf(other), other},
                  {WindowOf(doubled, 1), doubled}};
    for (const auto& click : clicks) {
        ClickIn(click.window);
        ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(click.active, "a click"));
    }

    // Closing one of its windows leaves the measurement, and its panels.
    ClickIn(WindowOf(doubled, 0));
    WindowOf(doubled, 1)->close();
    FlushDeletes();
    ASSERT_EQ(doubled->GetViews().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(doubled, "the other window closed"));
    // And the active one: the window active before it comes back, with its
    // measurement's panels.
    ASSERT_TRUE(Frame()->OnCommand(ID_WINDOW_NEW));
    ClickIn(WindowOf(other));
    ClickIn(WindowOf(doubled, 1));
    WindowOf(doubled, 1)->close();
    FlushDeletes();
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(other, "the active window closed"));
}

TEST_F(ActiveMeasurement, ClosingTheActiveMeasurementShowsTheNextOnesPanelsAndTheLastLeavesNone)
{
    CKalvorDoc* first = NewMeasurement(stOnImage, "Dupont");
    CKalvorDoc* second = NewMeasurement(stComputed, "Martin");
    CKalvorDoc* third = NewMeasurement(stComputed, "Durand");
    ASSERT_TRUE(first && second && third);
    ClickIn(WindowOf(second));
    MessageRecorder dontSave(IDNO);
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    FlushDeletes();
    ASSERT_EQ(Documents().size(), 2u);
    CKalvorDoc* next = ActiveDocument();
    ASSERT_TRUE(next == first || next == third);
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(next, "the active measurement closed"));

    while (CMDIChildWnd* child = Frame()->MDIGetActive()) {
        child->close();
        FlushDeletes();
        if (CKalvorDoc* active = ActiveDocument()) {
            ASSERT_NO_FATAL_FAILURE(ExpectOnlyPanelsOf(active, "a measurement closed"));
        }
    }
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(VisiblePanelWindows().empty());
}

// "Maximale" lays the windows one above the other in the width that new
// windows take, left of the panel column; what stays after a window closes
// stays there.
TEST_F(ActiveMeasurement, MaximaleTilesTheWindowsLeftOfThePanelColumn)
{
    CKalvorDoc* first = NewMeasurement(stComputed, "Dupont");
    CKalvorDoc* second = NewMeasurement(stOnImage, "Martin");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(Frame()->OnCommand(ID_WINDOW_NEW));
    const int column = first->m_runner.PanelWidth();
    ASSERT_GT(column, 0);
    ASSERT_EQ(second->m_runner.PanelWidth(), column);
    QWidget* viewport = Frame()->GetMDIClient()->viewport();
    const int width = viewport->width() - column;
    // A new window's width is the tiled one.
    ASSERT_EQ(WindowOf(first)->geometry(), QRect(0, 0, width, viewport->height()));

    ASSERT_TRUE(Frame()->OnCommand(ID_WINDOW_TILE_HORZ));
    const std::vector<CMDIChildWnd*> tiled = Frame()->GetChildren();
    ASSERT_EQ(tiled.size(), 3u);
    int top = 0;
    for (CMDIChildWnd* child : tiled) {
        const QRect r = child->geometry();
        EXPECT_EQ(r.left(), 0);
        EXPECT_EQ(r.width(), width);
        EXPECT_EQ(r.top(), top);
        top = r.bottom() + 1;
    }
    EXPECT_EQ(top, viewport->height());

    // Closing a window leaves the others where the tiling put them, left of
    // the column; tiling again shares the height between them.
    WindowOf(second, 1)->close();
    FlushDeletes();
    ASSERT_EQ(Frame()->GetChildren().size(), 2u);
    for (CMDIChildWnd* child : Frame()->GetChildren())
        EXPECT_LE(child->geometry().right() + 1, width);
    ASSERT_TRUE(Frame()->OnCommand(ID_WINDOW_TILE_HORZ));
    top = 0;
    for (CMDIChildWnd* child : Frame()->GetChildren()) {
        const QRect r = child->geometry();
        EXPECT_EQ(r.left(), 0);
        EXPECT_EQ(r.width(), width);
        EXPECT_EQ(r.top(), top);
        EXPECT_LE(std::abs(r.height() - viewport->height() / 2), 1);
        top = r.bottom() + 1;
    }
    EXPECT_EQ(top, viewport->height());
}
