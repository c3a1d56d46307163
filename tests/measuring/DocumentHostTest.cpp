// The measurement document as the scenario runner's host: the settings it
// gives the runner, its conversion over its own settings and working image,
// what it does when the runner asks, and the runner's prompts as message
// boxes, wave files and the wait box.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramState.h"
#include "tests/support/SoundRecorder.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kalvor::test;

namespace {

// A 1 x 1 picture of 24 bits whose header stores that horizontal resolution.
std::vector<uint8_t> PackedBitmap(int32_t xPelsPerMeter)
{
    std::vector<uint8_t> bytes(40 + 4, 0);
    auto put32 = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put32(0, 40);   // header size
    put32(4, 1);    // width
    put32(8, 1);    // height
    bytes[12] = 1;  // planes
    bytes[14] = 24; // bits per pixel
    put32(20, 4);   // image size: one row padded to 4 bytes
    put32(24, uint32_t(xPelsPerMeter));
    put32(28, uint32_t(xPelsPerMeter));
    return bytes;
}

// The visible wait boxes showing that text.
int WaitBoxesShowing(const QString& text)
{
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QLineEdit* edit : top->findChildren<QLineEdit*>())
                if (edit->text() == text)
                    ++count;
    return count;
}

} // namespace

// Each conversion reads the document's scale type, resolution and factor,
// the stored resolution of its working image, and the runner's scale points,
// as they stand at the call.
TEST(DocumentAsHost, ConvertsThroughItsOwnSettingsAndImage)
{
    CKalvorDoc doc;
    ASSERT_TRUE(doc.m_image.Attach(PackedBitmap(3937)));
    auto point = [&](int id, int x) {
        auto p = std::make_unique<CMyPoint>();
        p->m_nId = id;
        p->m_nState = stateDone;
        p->m_pt = CPoint{x, 100};
        doc.m_scenario.m_points.AddTail(std::move(p));
    };
    point(1, 100);
    point(2, 600);
    doc.m_scenario.m_scale.m_nId1 = 1;
    doc.m_scenario.m_scale.m_nId2 = 2;
    doc.m_scenario.m_scale.m_dValue = 50.0;
    doc.m_runner.StartScenario(); // no measure: the runner stays idle, its scenario set
    struct Case {
        ScaleType scaleType;
        int resolution;
        double factor;
        double mmFor100Pixels;
    };
    const Case cases[] = {
        {stComputed, 100, 1.0, 25.780999999999995},
        {stComputed, 100, 2.0, 12.890499999999998},
        {stPredefined, 100, 1.5, 16.93336720006773}, // the image's 3937 pixels per metre
        {stOnImage, 300, 1.5, 10.0},                 // 500 pixels between the scale points for 50 mm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleType);
        UseScale(doc, c.scaleType, c.resolution, c.factor);
        EXPECT_EQ(doc.PixelsToMm(100.0), c.mmFor100Pixels);
        EXPECT_NEAR(doc.MmToPixels(c.mmFor100Pixels), 100.0, 1e-12);
    }
    // A working image made without a file holds 2954 pixels per metre.
    ASSERT_TRUE(doc.m_image.Create(8, 8, 8));
    UseScale(doc, stPredefined, doc.GetResolution(), 1.0);
    EXPECT_EQ(doc.PixelsToMm(100.0), 33.852403520649965);
}

TEST(DocumentAsHost, AnswersTheRunner)
{
    CKalvorDoc doc;
    CMeasurementHost& host = doc;
    EXPECT_EQ(&host.Scenario(), &doc.m_scenario);
    StoredMeasurement stored;
    stored.side = sideLeft;
    stored.scaleType = stPredefined;
    ReadStored(doc, stored);
    EXPECT_EQ(host.GetScaleType(), stPredefined);
    EXPECT_EQ(host.GetSide(), sideLeft);
    EXPECT_EQ(doc.m_runner.Panels(), &doc.SidePanels());

    int updates = 0;
    doc.m_onUpdateViews = [&] { ++updates; };
    host.RedrawViews(false);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(doc.m_bKeepView);
    host.RedrawViews(true);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(doc.m_bKeepView);
    host.RedrawViews(false); // keeps a view already kept
    EXPECT_TRUE(doc.m_bKeepView);

    EXPECT_FALSE(doc.IsModified());
    host.MarkModified();
    EXPECT_TRUE(doc.IsModified());

    // Blind mode and the last reference length are the application's.
    for (bool shown : {false, true}) {
        ShowResults(KalvorApp(), shown);
        EXPECT_EQ(host.ShowsResults(), shown);
    }
    host.SetLastScaleValue(42.5);
    EXPECT_EQ(KalvorApp().m_dLastScaleValue, 42.5);
    KalvorApp().m_dLastScaleValue = 12.0;
    EXPECT_EQ(host.LastScaleValue(), 12.0);
    KalvorApp().m_dLastScaleValue = 0.0;
}

TEST(DocumentAsHost, TheRunnersPromptsAreMessageBoxesSoundsAndTheWaitBox)
{
    MessageRecorder messages;
    SoundRecorder sounds;
    CKalvorDoc doc;
    CRunnerPrompts& prompts = doc.RunnerPrompts();
    prompts.ShowMessage("Erreur de chargement des fichiers calques");
    EXPECT_EQ(messages.Texts(), QStringList{"Erreur de chargement des fichiers calques"});
    EXPECT_EQ(messages.Types(), std::vector<unsigned int>{MB_OK});
    prompts.PlaySound("All.wav");
    EXPECT_EQ(sounds.Played(), std::vector<std::string>{"All.wav"});

    const QString text = QString::fromUtf8("Chargement des calques...");
    prompts.BeginWait(text.toStdString());
    EXPECT_EQ(WaitBoxesShowing(text), 1);
    prompts.EndWait();
    EXPECT_EQ(WaitBoxesShowing(text), 0);
}
