// The editor's windows under a real window manager, as the X server has
// them: the SCENARIO and REFERENCES panels at the view's top left corner,
// below the menu bar, kept above the maximised main window whatever is
// clicked; the pick dialog below the SCENARIO panel; the dialogs centred
// and above their owner; every window with the program's icon.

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
        CKalpenDoc* doc = Doc();
        QDialog* scenario = doc->m_scenarioDlg.GetWindow();
        QDialog* references = doc->m_referencesDlg.GetWindow();
        ASSERT_TRUE(scenario && references) << when;
        ASSERT_TRUE(scenario->isVisible() && references->isVisible()) << when;
        const QRect s = x.Frame(scenario);
        const QRect r = x.Frame(references);
        // Whole windows: one pixel above and left of the view's client area,
        // the REFERENCES panel from the SCENARIO panel's last column.
        EXPECT_EQ(s.topLeft(), ViewOrigin() - QPoint(1, 1)) << when;
        EXPECT_EQ(r.topLeft(), QPoint(s.right(), s.top())) << when;
        EXPECT_EQ(doc->m_nScenarioDlgHeight, s.height()) << when;
        // The menu bar's items stay within reach: at most its last row is covered.
        EXPECT_GE(s.top(), MenuBar().bottom()) << when;
        EXPECT_GE(r.top(), MenuBar().bottom()) << when;
        // Transient for the main window, above it, even once it is clicked.
        for (QDialog* panel : {scenario, references})
            EXPECT_EQ(x.TransientFor(panel), uint32_t(Frame()->winId())) << when;
        ClickTheView();
        EXPECT_TRUE(x.IsAbove(scenario, Frame())) << when;
        EXPECT_TRUE(x.IsAbove(references, Frame())) << when;
        EXPECT_TRUE(x.HasIcon(scenario) && x.HasIcon(references)) << when;
    }

    xtest::XServer x;
};

} // namespace

TEST_F(KalpenOnTheDesktop, TheMainWindowIsMaximisedWithItsPanelsAboveItBelowItsMenuBar)
{
    ASSERT_NE(Start(), nullptr);
    x.Settle();
    EXPECT_EQ(x.Frame(Frame()), x.Screen());
    EXPECT_TRUE(x.HasIcon(Frame()));
    ExpectPanelsPlaced("at start");

    // The panels made again for a new scenario; the built-in ones keep them.
    const struct {
        const char* what;
        int command;
    } commands[] = {{"after Nouveau", ID_FILE_NEW}, {"after a built-in scenario", ID_PRESET_CUP},
                    {"after Nouveau again", ID_FILE_NEW}};
    for (const auto& c : commands) {
        ASSERT_TRUE(Command(c.command)) << c.what;
        x.Settle();
        ExpectPanelsPlaced(c.what);
    }
}

TEST_F(KalpenOnTheDesktop, ThePickDialogStandsBelowTheScenarioPanelAboveTheMainWindow)
{
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    x.Settle();
    ASSERT_TRUE(doc->SetTypedReferenceFields("AX", "."));
    doc->AddElement(okAxis2);
    ASSERT_NE(doc->m_pPickDlg, nullptr);
    QDialog* pick = doc->m_pPickDlg->GetWindow();
    ASSERT_TRUE(pick && pick->isVisible());
    x.Settle();
    EXPECT_EQ(x.Frame(pick).topLeft(), ViewOrigin() + QPoint(0, doc->m_nScenarioDlgHeight));
    EXPECT_GT(x.Frame(pick).top(), x.Frame(doc->m_scenarioDlg.GetWindow()).bottom());
    EXPECT_EQ(x.TransientFor(pick), uint32_t(Frame()->winId()));
    ClickTheView();
    EXPECT_TRUE(x.IsAbove(pick, Frame()));
    doc->CancelPending();
}

TEST_F(KalpenOnTheDesktop, DialogsStandCentredAboveTheirOwner)
{
    ASSERT_NE(Start(), nullptr);
    x.Settle();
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
        QRect frame;
        bool above = false, transient = false, icon = false;
        ModalAnswers answers({[&](QDialog* dlg) {
            x.Settle();
            frame = x.Frame(dlg);
            above = x.IsAbove(dlg, Frame());
            transient = x.TransientFor(dlg) == uint32_t(Frame()->winId());
            icon = x.HasIcon(dlg);
            ModalAnswers::Key(Qt::Key_Escape)(dlg);
        }});
        c.open();
        EXPECT_EQ(answers.Pending(), 0u) << c.what;
        const QPoint centre = x.Screen().center();
        EXPECT_LE(std::abs(frame.center().x() - centre.x()), 1) << c.what;
        EXPECT_LE(std::abs(frame.center().y() - centre.y()), 1) << c.what;
        EXPECT_TRUE(above) << c.what;
        EXPECT_TRUE(transient) << c.what;
        EXPECT_TRUE(icon) << c.what;
    }
}
