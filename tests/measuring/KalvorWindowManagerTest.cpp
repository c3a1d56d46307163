// The measuring program's windows under a real window manager, as the X
// server has them: the splash and the first start's reminder centred and
// above the maximised main window; a new measurement's dialog centred above
// it, and so is a file dialog asked while a side panel is the active window;
// the side panels in a column at the main window's right edge, above it
// whatever is clicked, the contrast panel in its bottom-right corner under
// them, and the document window beside them; the panels tool windows of the
// main window without title bar, which cannot be minimised, maximised or
// closed; every window with the program's icon.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "measuring/panels/SidePanels.h"
#include "model/Helpers.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Frame.h"
#include "tests/measuring/TestFiles.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

class KalvorOnTheDesktop : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_TRUE(m_files.isValid());
    }

    // A modal dialog as the server shows it: centred on the screen, and when
    // the main window exists, above it and transient for it; then the key
    // that ends it.
    ModalAnswers::Action Look(const char* what, Qt::Key key)
    {
        return [this, what, key](QDialog* dlg) {
            xtest::ExpectCentredDialog(x, dlg, KalvorApp().GetMainFrame(), what);
            ModalAnswers::Key(key)(dlg);
        };
    }

    // The program started (OK at the splash and at the reminder), with a
    // scenario, and a new measurement of a radiograph made; its document.
    CKalvorDoc* NewMeasurement()
    {
        {
            ModalAnswers answers({ModalAnswers::Key(Qt::Key_Return), ModalAnswers::Key(Qt::Key_Return)});
            EXPECT_TRUE(KalvorApp().InitInstance());
        }
        CKalvorApp& app = KalvorApp();
        const QString scenario = m_files.filePath("hanche.sce");
        WriteScenario(scenario, "Hanche", false);
        kalvor::test::ChooseScenario(app, scenario);
        app.SetScaleSettings(stComputed, app.GetResolution(), app.GetFactor());
        const QString image = m_files.filePath("Dupont_20010315.bmp");
        WriteImage(image, 400, 300);
        {
            FileDialogAnswers files{image};
            ModalAnswers answers({Look("dialog 140", Qt::Key_Return)});
            app.OnFileNew();
            EXPECT_EQ(answers.Pending(), 0u);
        }
        const auto& documents = app.GetDocManager()->GetDocuments();
        return documents.size() == 1 ? static_cast<CKalvorDoc*>(documents.front()) : nullptr;
    }

    // One more measurement of the radiograph, under that scale type, for
    // that patient; the new document.
    CKalvorDoc* AnotherMeasurement(ScaleType scaleType, const QString& patient)
    {
        CKalvorApp& app = KalvorApp();
        // The scenario again, with a scale on the image.
        WriteScenario(m_files.filePath("hanche.sce"), "Hanche", true);
        app.SetScaleSettings(scaleType, app.GetResolution(), app.GetFactor());
        FileDialogAnswers files{m_files.filePath("Dupont_20010315.bmp")};
        ModalAnswers answers({[&](QDialog* dlg) {
            dlg->findChild<QLineEdit*>(QStringLiteral("1026"))->setText(patient);
            ModalAnswers::Key(Qt::Key_Return)(dlg);
        }});
        app.OnFileNew();
        EXPECT_EQ(answers.Pending(), 0u);
        const auto& documents = app.GetDocManager()->GetDocuments();
        return documents.empty() ? nullptr : static_cast<CKalvorDoc*>(documents.back());
    }

    // Where a document window stands on the screen.
    QRect OnScreen(const CMDIChildWnd* child)
    {
        QWidget* viewport = Frame()->GetMDIClient()->viewport();
        const QPoint area = x.Client(Frame()).topLeft() + viewport->mapTo(Frame(), QPoint(0, 0));
        return QRect(area + child->geometry().topLeft(), child->geometry().size());
    }

    // The four side panels of a measurement past its scale phase, and the
    // contrast panel, by name.
    struct Panel {
        const char* name;
        QDialog* window;
    };
    static std::vector<Panel> Panels(CKalvorDoc* doc)
    {
        CSidePanels& side = doc->SidePanels();
        return {{"scenario panel", side.m_scenarioPanel.GetWindow()},
                {"measure panel", side.m_measurePanel.GetWindow()},
                {"information panel", side.m_infoPanel.GetWindow()},
                {"point panel", side.m_pointPanel.GetWindow()},
                {"contrast panel", doc->ContrastPanel().GetWindow()}};
    }

    QTemporaryDir m_files;
    xtest::XServer x;
};

} // namespace

TEST_F(KalvorOnTheDesktop, TheFirstStartCentresItsSplashAndItsReminderAboveTheMaximisedMainWindow)
{
    {
        // The splash has no frame: its picture is the whole window.
        ModalAnswers answers({Look("splash", Qt::Key_Return), Look("reminder", Qt::Key_Return)});
        ASSERT_TRUE(KalvorApp().InitInstance());
        EXPECT_EQ(answers.Pending(), 0u);
    }
    EXPECT_TRUE(xtest::WaitForEqual([&] { return x.Frame(Frame()); }, [&] { return x.Screen(); }));
    EXPECT_TRUE(xtest::WaitFor("an icon", [&] { return x.HasIcon(Frame()); }));
}

TEST_F(KalvorOnTheDesktop, ANewMeasurementsPanelsStandAtTheRightEdgeAboveTheMainWindowBesideTheDocument)
{
    using xtest::WaitFor;
    using xtest::WaitForEqual;
    CKalvorDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    CScenarioRunner& runner = doc->m_runner;
    const std::vector<Panel> panels = Panels(doc);
    for (const Panel& p : panels)
        ASSERT_TRUE(p.window && p.window->isVisible()) << p.name;
    QDialog* contrast = panels.back().window;

    // F, the main window's whole window, as the server has it once
    // maximised; the column at its right edge, 4 pixels in, from half its
    // non-client height down.
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(Frame()); }, [&] { return x.Screen(); }));
    const QRect f = x.Frame(Frame());
    const int clientHeight = x.Client(Frame()).height() - Frame()->menuBar()->height();
    const int right = f.x() + f.width() - 4;
    for (const auto& [name, panel] : panels) {
        EXPECT_TRUE(WaitForEqual([&] { return x.Frame(panel).x() + x.Frame(panel).width(); },
                                 panel == contrast ? right + 2 : right))
            << name;
        EXPECT_TRUE(WaitFor("an icon", [&] { return x.HasIcon(panel); })) << name;
    }
    QDialog* scenario = panels[0].window;
    QDialog* measure = panels[1].window;
    QDialog* info = panels[2].window;
    QDialog* point = panels[3].window;
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(scenario).y(); }, f.y() + (f.height() - clientHeight) / 2));
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(measure).y(); }, [&] { return x.Frame(scenario).bottom() + 1; }));
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(info).y(); }, [&] { return x.Frame(measure).bottom() + 1; }));
    // The contrast panel 2 pixels inside the main window's bottom-right
    // corner, the point panel docked on it, one width for the column.
    const int w = runner.PanelWidth(), h = runner.BottomPanelHeight();
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(contrast); },
                             QRect(f.x() + f.width() - w - 4, f.y() + f.height() - h - 4, w + 2, h + 2)));
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(point).bottom() + 1; }, [&] { return x.Frame(contrast).y(); }));
    EXPECT_TRUE(WaitForEqual([&] { return x.Frame(scenario).width(); }, w));

    // The document window beside the column, not under it: the client
    // area's width less the column's, so that it reaches no further than
    // the panels' 4-pixel inset from the edge.
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    QWidget* viewport = Frame()->GetMDIClient()->viewport();
    const auto document = [&] {
        const QPoint area = x.Client(Frame()).topLeft() + viewport->mapTo(Frame(), QPoint(0, 0));
        return QRect(area + child->geometry().topLeft(), child->geometry().size());
    };
    EXPECT_TRUE(WaitForEqual([&] { return document().width(); }, viewport->width() - runner.PanelWidth()));
    EXPECT_TRUE(WaitFor("the document window left of the column",
                        [&] { return document().x() + document().width() <= x.Frame(scenario).x() + 4; },
                        [&] { return std::vector<QRect>{document(), x.Frame(scenario)}; }));
    EXPECT_FALSE(child->windowIcon().isNull());

    // A click in the document window leaves the panels above the main window.
    x.Click(document().center());
    for (const auto& [name, panel] : panels)
        EXPECT_TRUE(WaitFor("above the main window", [&] { return x.IsAbove(panel, Frame()); })) << name;
}

// The side panels and the contrast panel have no title bar, hence no
// button to minimise, maximise or close them; the window manager neither
// offers these in its menu nor obeys a request to close them (a task bar's,
// or its own key's).
TEST_F(KalvorOnTheDesktop, TheSidePanelsAreToolWindowsThatStayWhateverTheWindowManagerIsAsked)
{
    CKalvorDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    const std::vector<Panel> panels = Panels(doc);
    for (const auto& [name, panel] : panels) {
        ASSERT_TRUE(panel && panel->isVisible()) << name;
        xtest::ExpectPanel(x, panel, Frame(), false, name);
    }
    for (const auto& [name, panel] : panels) {
        xtest::CloseRequests closes(panel);
        x.RequestClose(panel);
        EXPECT_TRUE(xtest::WaitFor("the close request", [&] { return closes.Count() > 0; })) << name;
        for (const Panel& p : panels) {
            EXPECT_TRUE(p.window->isVisible()) << name << " asked to close: " << p.name;
            EXPECT_EQ(x.State(p.window), xtest::WmState::Normal) << name << " asked to close: " << p.name;
        }
        EXPECT_EQ(x.State(Frame()), xtest::WmState::Normal) << name << " asked to close";
    }
}

// A file dialog asked with no owner of its own while the user's last click
// went to a side panel (F4's capture, Ctrl+S) stands over the main window,
// centred on the screen with its title bar, once widened for its columns;
// not over the panel at the screen's edge, partly off the screen.
TEST_F(KalvorOnTheDesktop, AFileDialogAskedFromASidePanelStandsCentredOverTheMainWindow)
{
    CKalvorDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    QDialog* panel = doc->SidePanels().m_scenarioPanel.GetWindow();
    ASSERT_TRUE(panel && panel->isVisible());
    x.Click(x.Frame(panel).topLeft() + QPoint(6, 6));
    ASSERT_TRUE(xtest::WaitFor("the panel active", [&] { return QApplication::activeWindow() == panel; }));

    const FileDialogHook previous = CurrentFileDialogHook();
    SetFileDialogHook(nullptr);
    ModalAnswers answers({[&](QDialog* dlg) {
        EXPECT_TRUE(xtest::WaitFor("the folder's columns fitted", [&] {
            return dlg->property(kFittedFolderProperty).toString() == QDir::cleanPath(m_files.path());
        }));
        // Its frame, which the manager draws with a resizing edge, is only
        // estimated before it is shown: centred to a few pixels.
        const QPoint centre = x.Screen().center();
        EXPECT_TRUE(xtest::WaitFor(
            "whole on the screen and centred",
            [&] {
                const QRect frame = x.Frame(dlg);
                return x.Screen().contains(frame) && std::abs(frame.center().x() - centre.x()) <= 1 &&
                       std::abs(frame.center().y() - centre.y()) <= 10;
            },
            [&] { return x.Frame(dlg); }));
        EXPECT_TRUE(xtest::WaitFor("above the main window", [&] { return x.IsAbove(dlg, Frame()); }));
        EXPECT_TRUE(xtest::WaitForEqual([&] { return x.TransientFor(dlg); }, uint32_t(Frame()->winId())));
        ModalAnswers::Key(Qt::Key_Escape)(dlg);
    }});
    CFileDialog dlg(false, "kvr", "Dupont", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Fichier Mesures (*.kvr)|*.kvr||");
    dlg.m_strInitialDir = m_files.path();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    SetFileDialogHook(previous);
    EXPECT_EQ(answers.Pending(), 0u);
}

// Two measurements, one measured and one in its scale phase: the server maps
// only the active one's panels, Ctrl+Tab after Ctrl+Tab, and they show its
// values.
TEST_F(KalvorOnTheDesktop, CtrlTabMapsOnlyTheActiveMeasurementsPanelsWithItsValues)
{
    using xtest::WaitFor;
    CKalvorDoc* measured = NewMeasurement();
    ASSERT_NE(measured, nullptr);
    CScenarioRunner& runner = measured->m_runner;
    // Shift+clicks on the points, as the view hands them on.
    for (CPoint at : {CPoint{10, 10}, CPoint{110, 10}}) {
        if (at.x > 10)
            runner.StepPoint(true);
        runner.ShowPosition(at);
        ASSERT_TRUE(runner.PlaceCurrentPoint(at));
    }
    CKalvorDoc* scaling = AnotherMeasurement(stOnImage, QStringLiteral("Martin"));
    ASSERT_NE(scaling, nullptr);
    ASSERT_NE(scaling, measured);
    ASSERT_TRUE(scaling->m_runner.IsScalePhase());

    struct Expected {
        CKalvorDoc* doc;
        QString point; // the point panel's name and x
        QString x;
    };
    const Expected byDoc[] = {{measured, "P2", "110"}, {scaling, "P1", "0"}};
    const auto mapped = [&](CKalvorDoc* active) {
        std::vector<std::string> wrong;
        for (const Expected& e : byDoc) {
            std::vector<std::pair<const char*, QDialog*>> windows;
            for (const Panel& p : Panels(e.doc))
                windows.emplace_back(p.name, p.window);
            windows.emplace_back("scale panel", e.doc->SidePanels().m_scalePanel.GetWindow());
            for (const auto& [name, w] : windows)
                if (w && x.IsViewable(w) != (e.doc == active))
                    wrong.push_back(e.doc->GetPatient() + "'s " + name + (e.doc == active ? " unmapped" : " mapped"));
        }
        return wrong;
    };
    const auto texts = [](CKalvorDoc* doc) {
        QDialog* point = doc->SidePanels().m_pointPanel.GetWindow();
        return std::vector<QString>{point->findChild<QLineEdit*>(QStringLiteral("1045"))->text(),
                                    point->findChild<QLineEdit*>(QStringLiteral("1047"))->text()};
    };

    // The user clicks the title bar of the new measurement's window, then
    // Ctrl+Tab goes from one to the other.
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    x.Click(OnScreen(child).topLeft() + QPoint(60, 6));
    CKalvorDoc* active = scaling;
    std::map<const QDialog*, QRect> placed;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Frame()->MDIGetActive()->GetView()->GetDocument(), active) << i;
        EXPECT_TRUE(WaitFor(
            "only the active measurement's panels mapped", [&] { return mapped(active).empty(); },
            [&] { return mapped(active); }))
            << i;
        const Expected& e = byDoc[active == measured ? 0 : 1];
        EXPECT_EQ(texts(active), (std::vector<QString>{e.point, e.x})) << i;
        // Back where they stood the first time, as wide.
        for (const Panel& p : Panels(active)) {
            if (!p.window)
                continue;
            const auto first = placed.emplace(p.window, x.Frame(p.window)).first->second;
            EXPECT_TRUE(xtest::WaitForEqual([&] { return x.Frame(p.window); }, first)) << i << " " << p.name;
        }
        if (active == measured) {
            QDialog* measure = measured->SidePanels().m_measurePanel.GetWindow();
            EXPECT_NE(measure->findChild<QLineEdit*>(QStringLiteral("1022"))->text(), QStringLiteral("0")) << i;
        }
        // Ctrl+Tab goes to the keyboard's window: the main frame, not a panel.
        EXPECT_TRUE(WaitFor("the main frame active", [&] { return QApplication::activeWindow() == Frame(); })) << i;
        x.PressKeys({0xffe3 /* Control_L */, 0xff09 /* Tab */});
        CKalvorDoc* next = active == measured ? scaling : measured;
        EXPECT_TRUE(WaitFor("the other measurement active", [&] {
            CMDIChildWnd* now = Frame()->MDIGetActive();
            return now && now->GetView()->GetDocument() == next;
        })) << i;
        active = next;
    }
}
