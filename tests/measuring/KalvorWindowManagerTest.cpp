// The measuring program's windows under a real window manager, as the X
// server has them: the splash and the first start's reminder centred and
// above the maximised main window; a new measurement's dialog centred above
// it; the side panels in a column at the main window's right edge, above it
// whatever is clicked, the contrast panel in its bottom-right corner under
// them, and the document window beside them; every window with the
// program's icon.

#include "engine/panels/SidePanels.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "model/Helpers.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Frame.h"
#include "tests/measuring/TestFiles.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/XServer.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the server showed of one modal dialog, read while it was up.
struct SeenOnScreen {
    QRect frame;
    bool aboveMain = false;
    bool transient = false;
    bool icon = false;
};

class KalvorOnTheDesktop : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_TRUE(m_files.isValid());
    }

    // A modal dialog as the server shows it, then the key that ends it.
    ModalAnswers::Action Look(SeenOnScreen& seen, Qt::Key key)
    {
        return [this, &seen, key](QDialog* dlg) {
            x.Settle();
            seen.frame = x.Frame(dlg);
            if (CMainFrame* main = KalvorApp().m_pMainFrame) {
                seen.aboveMain = x.IsAbove(dlg, main);
                seen.transient = x.TransientFor(dlg) == uint32_t(main->winId());
            }
            seen.icon = x.HasIcon(dlg);
            ModalAnswers::Key(key)(dlg);
        };
    }

    void ExpectCentred(const SeenOnScreen& seen, const char* what)
    {
        const QPoint centre = x.Screen().center();
        EXPECT_LE(std::abs(seen.frame.center().x() - centre.x()), 1) << what;
        EXPECT_LE(std::abs(seen.frame.center().y() - centre.y()), 1) << what;
    }


    QTemporaryDir m_files;
    xtest::XServer x;
};

} // namespace

TEST_F(KalvorOnTheDesktop, TheFirstStartCentresItsSplashAndItsReminderAboveTheMaximisedMainWindow)
{
    SeenOnScreen splash, reminder;
    {
        ModalAnswers answers({Look(splash, Qt::Key_Return), Look(reminder, Qt::Key_Return)});
        ASSERT_TRUE(KalvorApp().InitInstance());
        EXPECT_EQ(answers.Pending(), 0u);
    }
    x.Settle();
    // The splash has no frame: its picture is the whole window.
    ExpectCentred(splash, "splash");
    EXPECT_TRUE(splash.icon);
    ExpectCentred(reminder, "reminder");
    EXPECT_TRUE(reminder.aboveMain);
    EXPECT_TRUE(reminder.transient);
    EXPECT_TRUE(reminder.icon);
    EXPECT_EQ(x.Frame(Frame()), x.Screen());
    EXPECT_TRUE(x.HasIcon(Frame()));
}

TEST_F(KalvorOnTheDesktop, ANewMeasurementsPanelsStandAtTheRightEdgeAboveTheMainWindowBesideTheDocument)
{
    {
        ModalAnswers answers({ModalAnswers::Key(Qt::Key_Return), ModalAnswers::Key(Qt::Key_Return)});
        ASSERT_TRUE(KalvorApp().InitInstance());
    }
    x.Settle();
    CKalvorApp& app = KalvorApp();
    const QString scenario = m_files.filePath("hanche.sce");
    WriteScenario(scenario, "Hanche", false);
    app.m_strScenarioPath = scenario.toStdString();
    app.m_nScaleType = stComputed;
    const QString image = m_files.filePath("Dupont_20010315.bmp");
    WriteImage(image, 400, 300);

    SeenOnScreen dialog;
    {
        FileDialogAnswers files{image};
        ModalAnswers answers({Look(dialog, Qt::Key_Return)});
        app.OnFileNew();
        EXPECT_EQ(answers.Pending(), 0u);
    }
    x.Settle();
    ExpectCentred(dialog, "dialog 140");
    EXPECT_TRUE(dialog.aboveMain);
    EXPECT_TRUE(dialog.transient);
    ASSERT_EQ(app.m_pDocManager->GetDocuments().size(), 1u);
    auto* doc = static_cast<CKalvorDoc*>(app.m_pDocManager->GetDocuments().front());
    CScenarioRunner& runner = doc->m_runner;

    // F, the main window's whole window, as the server has it; the column at
    // its right edge, 4 pixels in, from half its non-client height down.
    const QRect f = x.Frame(Frame());
    const int clientHeight = x.Client(Frame()).height() - Frame()->menuBar()->height();
    const int right = f.x() + f.width() - 4;
    CSidePanels& side = doc->SidePanels();
    QDialog* panels[] = {side.m_scenarioPanel.GetWindow(), side.m_measurePanel.GetWindow(),
                         side.m_infoPanel.GetWindow(), side.m_pointPanel.GetWindow()};
    for (QDialog* panel : panels) {
        ASSERT_TRUE(panel && panel->isVisible());
        const QRect p = x.Frame(panel);
        EXPECT_EQ(p.x() + p.width(), right) << panel->objectName().toStdString();
        EXPECT_EQ(x.TransientFor(panel), uint32_t(Frame()->winId()));
        EXPECT_TRUE(x.HasIcon(panel));
    }
    const QRect s = x.Frame(panels[0]), m = x.Frame(panels[1]), i = x.Frame(panels[2]), pt = x.Frame(panels[3]);
    EXPECT_EQ(s.y(), f.y() + (f.height() - clientHeight) / 2);
    EXPECT_EQ(m.y(), s.y() + s.height());
    EXPECT_EQ(i.y(), m.y() + m.height());
    // The contrast panel 2 pixels inside the main window's bottom-right
    // corner, the point panel docked on it, one width for the column.
    QDialog* contrast = doc->m_contrastPanel.GetWindow();
    ASSERT_TRUE(contrast && contrast->isVisible());
    const QRect c = x.Frame(contrast);
    const int w = runner.PanelWidth(), h = runner.BottomPanelHeight();
    EXPECT_EQ(c, QRect(f.x() + f.width() - w - 4, f.y() + f.height() - h - 4, w + 2, h + 2));
    EXPECT_EQ(x.TransientFor(contrast), uint32_t(Frame()->winId()));
    EXPECT_EQ(pt.y() + pt.height(), c.y());
    EXPECT_EQ(w, s.width());

    // The document window beside the column, not under it: the client
    // area's width less the column's, so that it reaches no further than
    // the panels' 4-pixel inset from the edge.
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    const QPoint area = x.Client(Frame()).topLeft() + Frame()->GetMDIClient()->viewport()->mapTo(Frame(), QPoint(0, 0));
    const QRect document(area + child->geometry().topLeft(), child->geometry().size());
    EXPECT_EQ(document.width(), Frame()->GetMDIClient()->viewport()->width() - runner.PanelWidth());
    EXPECT_LE(document.x() + document.width(), s.x() + 4);
    EXPECT_FALSE(child->windowIcon().isNull());

    // A click in the document window leaves the panels above the main window.
    x.Click(document.center());
    for (QDialog* panel : panels)
        EXPECT_TRUE(x.IsAbove(panel, Frame()));
    EXPECT_TRUE(x.IsAbove(contrast, Frame()));
}
