// The editor's windows under a real window manager, as the X server has
// them: the SCENARIO and REFERENCES panels at the view's top left corner,
// below the menu bar, kept above the maximised main window whatever is
// clicked, tool windows of it that cannot be minimised, maximised or
// closed; the pick dialog below the SCENARIO panel; the dialogs centred and
// above their owner; every window with the program's icon.

#include "tests/editor/KalpenTestApp.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/XServer.h"

#include "editor/EditorIds.h"
#include "editor/KalpenView.h"
#include "editor/ModeDlgs.h"
#include "editor/ValueDlg.h"

#include <QDialog>
#include <QMenuBar>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class KalpenOnTheDesktop : public KalpenWindowTest {
protected:
    // The view's client origin on the screen, from where the server has the
    // main window's client area.
    QPoint ViewOrigin() const
    {
        QWidget* view = Frame()->GetActiveView();
        return x.Client(Frame()).topLeft() + view->mapTo(Frame(), QPoint(0, 0));
    }
    QRect MenuBar() const
    {
        QMenuBar* bar = Frame()->menuBar();
        return QRect(x.Client(Frame()).topLeft() + bar->mapTo(Frame(), QPoint(0, 0)), bar->size());
    }
    // A click of the mouse on the view, away from the panels.
    void ClickTheView()
    {
        QWidget* view = Frame()->GetActiveView();
        x.Click(ViewOrigin() + QPoint(view->width() * 3 / 4, view->height() * 3 / 4));
    }

    // The two panels where the view places them, above the main window.
    void ExpectPanelsPlaced(const char* when)
    {
        using xtest::WaitFor;
        using xtest::WaitForEqual;
        CKalpenDoc* doc = Doc();
        QDialog* scenario = doc->m_scenarioDlg.GetWindow();
        QDialog* references = doc->m_referencesDlg.GetWindow();
        ASSERT_TRUE(scenario && references) << when;
        ASSERT_TRUE(scenario->isVisible() && references->isVisible()) << when;
        // Whole windows: one pixel above and left of the view's client area,
        // the REFERENCES panel from the SCENARIO panel's last column.
        EXPECT_TRUE(WaitForEqual([&] { return x.Frame(scenario).topLeft(); },
                                 [&] { return ViewOrigin() - QPoint(1, 1); }))
            << when;
        EXPECT_TRUE(WaitForEqual([&] { return x.Frame(references).topLeft(); },
                                 [&] {
                                     const QRect s = x.Frame(scenario);
                                     return QPoint(s.right(), s.top());
                                 }))
            << when;
        EXPECT_TRUE(WaitForEqual([&] { return x.Frame(scenario).height(); }, doc->m_nScenarioDlgHeight)) << when;
        // The menu bar's items stay within reach: at most its last row is covered.
        for (QDialog* panel : {scenario, references})
            EXPECT_TRUE(WaitFor(
                "no higher than the menu bar's last row",
                [&] { return x.Frame(panel).top() >= MenuBar().bottom(); },
                [&] { return std::vector<QRect>{x.Frame(panel), MenuBar()}; }))
                << when;
        // Tool windows of the main window, above it, even once it is clicked.
        for (QDialog* panel : {scenario, references})
            xtest::ExpectPanel(x, panel, Frame(), true, when);
        ClickTheView();
        for (QDialog* panel : {scenario, references}) {
            EXPECT_TRUE(WaitFor("above the main window", [&] { return x.IsAbove(panel, Frame()); })) << when;
            EXPECT_TRUE(WaitFor("an icon", [&] { return x.HasIcon(panel); })) << when;
        }
    }

    // Every window of the program shown, none minimised.
    void ExpectAllShown(const std::string& after)
    {
        CKalpenDoc* doc = Doc();
        QWidget* windows[] = {Frame(), doc->m_scenarioDlg.GetWindow(), doc->m_referencesDlg.GetWindow()};
        for (QWidget* w : windows) {
            ASSERT_NE(w, nullptr) << after;
            EXPECT_TRUE(w->isVisible()) << after << ": " << w->windowTitle().toStdString();
            EXPECT_EQ(x.State(w), xtest::WmState::Normal) << after << ": " << w->windowTitle().toStdString();
            EXPECT_TRUE(x.IsViewable(w)) << after << ": " << w->windowTitle().toStdString();
        }
    }

    xtest::XServer x;
};

} // namespace

TEST_F(KalpenOnTheDesktop, TheMainWindowIsMaximisedWithItsPanelsAboveItBelowItsMenuBar)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(xtest::WaitForEqual([&] { return x.Frame(Frame()); }, [&] { return x.Screen(); }));
    EXPECT_TRUE(xtest::WaitFor("an icon", [&] { return x.HasIcon(Frame()); }));
    ExpectPanelsPlaced("at start");

    // The panels made again for a new scenario; the built-in ones keep them.
    const struct {
        const char* what;
        int command;
    } commands[] = {{"after Nouveau", ID_FILE_NEW}, {"after a built-in scenario", ID_PRESET_CUP},
                    {"after Nouveau again", ID_FILE_NEW}};
    for (const auto& c : commands) {
        ASSERT_TRUE(Command(c.command)) << c.what;
        ExpectPanelsPlaced(c.what);
    }
}

// Openbox's title bars put, by default, the window's icon and its name on
// the left and the buttons to minimise, maximise and close at the right end,
// one button's width and a gap apart. On the panels it draws the close
// button alone, which does nothing there; where the other two were, a click
// lands on the title.
TEST_F(KalpenOnTheDesktop, ThePanelsTitleBarsNeitherMinimiseNorMaximiseNorCloseThem)
{
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    ExpectPanelsPlaced("at start");
    for (QDialog* panel : {doc->m_scenarioDlg.GetWindow(), doc->m_referencesDlg.GetWindow()}) {
        const std::string name = panel->windowTitle().toStdString();
        std::vector<QRect> buttons;
        ASSERT_TRUE(xtest::WaitFor(
            "the icon at the left of the title bar, the close button at its right end",
            [&] {
                buttons = x.TitleBarButtons(panel);
                const QRect client = x.Client(panel);
                return buttons.size() >= 2 && buttons.front().x() < client.center().x() &&
                       buttons.back().x() > client.center().x();
            },
            [&] { return buttons; }))
            << name;
        const QRect close = buttons.back();
        const int stride = close.width() + x.Client(panel).right() - close.right();
        const QRect before = x.Frame(panel);
        for (const auto& [where, at] : {std::pair{"minimise", close.center() - QPoint(2 * stride, 0)},
                                        std::pair{"maximise", close.center() - QPoint(stride, 0)}}) {
            x.Click(at);
            ExpectAllShown(name + ", clicked where " + where + " was");
            EXPECT_EQ(x.Frame(panel), before) << name << ", clicked where " << where << " was";
        }
        // The close button's request reaches the panel, which stays.
        xtest::CloseRequests closes(panel);
        x.Click(close.center());
        EXPECT_TRUE(xtest::WaitFor("the close request", [&] { return closes.Count() > 0; })) << name;
        ExpectAllShown(name + ", closed");
    }
}

TEST_F(KalpenOnTheDesktop, ThePickDialogStandsBelowTheScenarioPanelAboveTheMainWindow)
{
    using xtest::WaitFor;
    using xtest::WaitForEqual;
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    ExpectPanelsPlaced("at start");
    ASSERT_TRUE(doc->SetTypedReferenceFields("AX", "."));
    doc->AddElement(okAxis2);
    ASSERT_NE(doc->m_pPickDlg, nullptr);
    QDialog* pick = doc->m_pPickDlg->GetWindow();
    ASSERT_TRUE(pick && pick->isVisible());
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(pick).topLeft(); },
                             [&] { return ViewOrigin() + QPoint(0, doc->m_nScenarioDlgHeight); }));
    EXPECT_TRUE(WaitFor("below the SCENARIO panel", [&] {
        return x.Frame(pick).top() > x.Frame(doc->m_scenarioDlg.GetWindow()).bottom();
    }));
    EXPECT_TRUE(WaitForEqual([&] { return x.TransientFor(pick); }, uint32_t(Frame()->winId())));
    ClickTheView();
    EXPECT_TRUE(WaitFor("above the main window", [&] { return x.IsAbove(pick, Frame()); }));
    doc->CancelPending();
}

TEST_F(KalpenOnTheDesktop, DialogsStandCentredAboveTheirOwner)
{
    using xtest::WaitFor;
    using xtest::WaitForEqual;
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(Frame()); }, [&] { return x.Screen(); }));
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"about box", [this] { Command(ID_APP_ABOUT); }},
        {"value dialog",
         [this] {
             CValueDlg dlg(Frame());
             dlg.m_strPrompt = "Longueur en millimètre de la \"Flèche\".";
             dlg.DoModal();
         }},
        {"circle mode", [this] { CCircleModeDlg(Frame()).DoModal(); }},
    };
    for (const auto& c : cases) {
        ModalAnswers answers({[&](QDialog* dlg) {
            xtest::ExpectCentredDialog(x, dlg, Frame(), c.what);
            ModalAnswers::Key(Qt::Key_Escape)(dlg);
        }});
        c.open();
        EXPECT_EQ(answers.Pending(), 0u) << c.what;
    }
}
