// Layer planning as a user meets it: the sample files of the program folder
// (the stem templates and the planning scenario, made by the build tool),
// the sample radiograph opened under that scenario, the anchor placed by
// Shift+click, the template drawn at the radiograph's scale, turned, changed,
// mirrored, recoloured and moved by keys, saved in a .kvr and reopened with
// the same layer state.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "measuring/view/ViewGeometry.h"
#include "model/Helpers.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DocManager.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tools/make-samples/SampleFiles.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QString kSection = QStringLiteral("Software\\Brenak\\Kalvor\\Remnants");
constexpr double kRadiographPixelsPerMm = SampleRadiograph::kPelsPerMetre / 1000.0;

class LayerPlanningEndToEnd : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        std::string error;
        ASSERT_TRUE(WriteSampleFiles(m_files.path().toStdString(), error)) << error;

        // The templates go where scenarios find them, beside the test program.
        const fs::path calques = WorkingFolderPath(kFolderCalques);
        fs::create_directories(calques);
        for (const auto& entry : fs::directory_iterator(fs::path(m_files.path().toStdString()) / kFolderCalques)) {
            fs::copy_file(entry.path(), calques / entry.path().filename(), fs::copy_options::overwrite_existing);
            m_made.push_back(calques / entry.path().filename());
        }

        CRegistry store = CRegistry::CurrentUser();
        store.SetValue(kSection, QStringLiteral("ScaleType"), QStringLiteral("2")); // "Prédéfinie"
        store.SetValue(kSection, QStringLiteral("Factor"), QStringLiteral("1.000000"));
        store.SetValue(kSection, QStringLiteral("SCEpath"),
                       m_files.filePath(QStringLiteral("Scenarios/Planification.sce")));
        store.SetValue(kSection, QStringLiteral("SCEtitle"), QStringLiteral("Planification"));
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_NO_FATAL_FAILURE(Start(false));
    }

    void TearDown() override
    {
        KalvorAppFixture::TearDown();
        std::error_code ec;
        for (const auto& path : m_made)
            fs::remove(path, ec);
        fs::remove(WorkingFolderPath(kFolderCalques), ec);
    }

    static QImage Render(CKalvorView* view)
    {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        view->render(&image);
        return image;
    }

    // The horizontal extent, in image pixels, of the template's colour on
    // the rows through the anchor: the head's circle, left and right of it.
    static double HeadWidthInImagePixels(CKalvorView* view, CPoint anchor, QRgb colour)
    {
        const QImage shown = Render(view);
        CPoint client = anchor;
        EXPECT_TRUE(view->m_view.ImageToClient(client));
        int left = shown.width(), right = -1;
        for (int y = client.y - 2; y <= client.y + 2; ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (y >= 0 && y < shown.height() && shown.pixel(x, y) == colour) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < left ? 0.0 : (right - left + 1) / view->m_view.DrawnScaleX();
    }

    static QRgb Colour(int number)
    {
        const CRgb c = LayerColour(number);
        return qRgb(c.red, c.green, c.blue);
    }

    QTemporaryDir m_files;
    std::vector<fs::path> m_made;
};

TEST_F(LayerPlanningEndToEnd, TheSampleTemplateIsPlannedSavedAndReopened)
{
    // File New on the sample radiograph; dialog 140 as it comes.
    {
        FileDialogAnswers image({m_files.filePath(QStringLiteral("Radios/Exemple.bmp"))});
        ModalAnswers dialog140(
            {[](QDialog* w) { QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton); }});
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_NEW));
    }
    CKalvorDoc* doc = OnlyDocument();
    ASSERT_NE(doc, nullptr);
    CKalvorView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    CScenarioRunner& runner = doc->m_runner;
    ASSERT_EQ(runner.Layers().size(), 3u);
    ASSERT_EQ(runner.CurPointId(), SampleLayers::kAnchorId);
    ASSERT_TRUE(runner.IsOnLayerPoint());

    // The anchor on the centre of the femoral head.
    const CPoint head{SampleLayers::kHeadCentreX, SampleLayers::kHeadCentreY};
    Render(view);
    CPoint client = head;
    ASSERT_TRUE(view->m_view.ImageToClient(client));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(client.x, client.y));
    const CPoint anchor = runner.CurrentPoint()->m_pt;
    ASSERT_LE(std::abs(anchor.x - head.x) + std::abs(anchor.y - head.y), 4);

    // The stem's length, from its sheet, in millimetres on the radiograph.
    SampleLayerSheet sheet;
    ASSERT_TRUE(DrawSampleLayerSheet(1, sheet));
    const double lengthMm = std::hypot(sheet.p2x - sheet.p1x, sheet.p2y - sheet.p1y) / SampleLayers::kPixelsPerMm;
    const CMeasure& measure = *doc->m_scenario.m_measures.front();
    EXPECT_EQ(measure.m_nState, stateDone);
    EXPECT_NEAR(measure.m_dValue, lengthMm, 0.3);

    // The template's head, 40 mm across on its sheet, covers 40 mm of the
    // radiograph (2.954 pixels a millimetre), in the group's colour.
    const double expected = 2 * SampleLayers::kHeadRadiusMm * kRadiographPixelsPerMm;
    EXPECT_NEAR(HeadWidthInImagePixels(view, anchor, Colour(3)), expected, 4.0);

    // Keys of the main window: a fine and a fast turn, the next size, the
    // mirror, the next colour, a step right and a step up.
    QApplication::setActiveWindow(Frame());
    for (Qt::Key key : {Qt::Key_E, Qt::Key_T, Qt::Key_Z, Qt::Key_R, Qt::Key_F, Qt::Key_Right, Qt::Key_Up})
        QTest::keyClick(Frame(), key);
    const CLayerList& group = *doc->m_scenario.m_layerLists.front();
    EXPECT_EQ(group.m_dRotation, 10.5);
    EXPECT_EQ(group.m_nSelected, 3);
    EXPECT_EQ(group.m_nMirror, 1);
    EXPECT_EQ(group.m_nColour, 4);
    const CPoint moved = runner.CurrentPoint()->m_pt;
    EXPECT_EQ(moved, (CPoint{anchor.x + 1, anchor.y - 1})); // half a millimetre is 1.477 pixels
    EXPECT_TRUE(doc->IsModified());
    // The head of the larger stem, drawn in the new colour.
    EXPECT_NEAR(HeadWidthInImagePixels(view, moved, Colour(4)), expected, 4.0);
    const double value = measure.m_dValue;
    SampleLayerSheet larger;
    ASSERT_TRUE(DrawSampleLayerSheet(2, larger));
    EXPECT_NEAR(value, std::hypot(larger.p2x - larger.p1x, larger.p2y - larger.p1y) / SampleLayers::kPixelsPerMm, 0.3);

    // Saved, closed and opened again: the same template, turn, mirror,
    // colour and anchor.
    const QString kvr = m_files.filePath(QStringLiteral("planification.kvr"));
    {
        FileDialogAnswers saveAs({kvr});
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
    }
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    ASSERT_EQ(OnlyDocument(), nullptr);
    {
        FileDialogAnswers open({kvr});
        Frame()->OnCommand(ID_FILE_OPEN);
    }
    CKalvorDoc* reopened = OnlyDocument();
    ASSERT_NE(reopened, nullptr);
    const CLayerList& again = *reopened->m_scenario.m_layerLists.front();
    EXPECT_EQ(again.m_dRotation, 10.5);
    EXPECT_EQ(again.m_nSelected, 3);
    EXPECT_EQ(again.m_nMirror, 1);
    EXPECT_EQ(again.m_nColour, 4);
    const CMyPoint* point = nullptr;
    for (const auto& p : reopened->m_scenario.m_points)
        if (p->m_nId == SampleLayers::kAnchorId)
            point = p.get();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_pt, moved);
    EXPECT_EQ(reopened->m_scenario.m_measures.front()->m_dValue, value);
    // Planning goes on from there.
    ASSERT_EQ(reopened->m_runner.CurPointId(), SampleLayers::kAnchorId);
    EXPECT_TRUE(Frame()->OnCommand(ID_LAYER_TURN_CLOCKWISE));
    EXPECT_EQ(again.m_dRotation, 10.0);
}

} // namespace
