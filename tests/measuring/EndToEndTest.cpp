// The measuring program from start to reopened file, as a user drives it:
// the program starts with saved settings that name a scenario file and a
// scale type, File New asks for a radiograph and the new-measurement dialog,
// the points are placed by Shift+click in the image view at two zoom steps
// (after the two scale points and the reference length under "Sur mesure"),
// the measure panel shows the distance, the measurement is saved, closed and
// opened again, and every field comes back. The scenario, the radiograph and
// the settings are made here.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "model/Helpers.h"
#include "model/Scenario.h"
#include "model/Token.h"
#include "platform/archive/Archive.h"
#include "platform/image/Image.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DocManager.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/ScenarioBuilder.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

const QString kSection = QStringLiteral("Software\\Brenak\\Kalvor\\Remnants");

// Ids of the scenario.
constexpr int kPointA = 1;
constexpr int kPointB = 2;
constexpr int kScale1 = 10;
constexpr int kScale2 = 11;

// The radiograph: 640 x 480 greys, 2954 pixels per metre as the file stores.
constexpr int kImageW = 640;
constexpr int kImageH = 480;
constexpr double kPelsPerMetre = 2954.0;
// Settings of the program.
constexpr int kResolution = 150;
constexpr double kFactor = 1.25;
// The reference length typed in the scale panel, in millimetres.
constexpr double kReferenceMm = 40.0;

// Two points and their distance, with a two-point "Sur mesure" scale.
void WriteScenario(const std::string& path)
{
    CScenario scenario;
    scenario.m_strName = "Longueur";
    scenario.m_strText = "Face";
    testscenario::Add(scenario.m_points, kPointA, "A");
    testscenario::Add(scenario.m_points, kPointB, "B");
    testscenario::Add(scenario.m_points, kScale1, "E1");
    testscenario::Add(scenario.m_points, kScale2, "E2");
    scenario.m_scale.m_nMode = smTwoPoints;
    scenario.m_scale.m_nId1 = kScale1;
    scenario.m_scale.m_nId2 = kScale2;
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    measure->m_strName = "AB";
    testscenario::SetTokens(*measure,
                            {testscenario::Fn(mfDistance), testscenario::Pt(kPointA), testscenario::Pt(kPointB)});
    scenario.m_measures.AddTail(std::move(measure));
    CArchive ar;
    scenario.Serialize(ar);
    ar.SaveToFile(path);
}

void WriteRadiograph(const std::string& path)
{
    CImage image;
    ASSERT_TRUE(image.Create(kImageW, kImageH, 8));
    for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x)
            image.SetPixel(x, y, uint32_t(40 + (x + 2 * y) % 160));
    ASSERT_EQ(image.GetXPelsPerMeter(), int(kPelsPerMetre));
    ASSERT_TRUE(image.Save(path));
}

// Millimetres for a length in image pixels, from the conversion rules of
// each scale type, with the measure's rounding to two decimals.
double ExpectedMm(int scaleType, double pixels, double referencePixels)
{
    double mm = 0.0;
    switch (scaleType) {
    case 0:
        mm = pixels / referencePixels * kReferenceMm;
        break;
    case 1:
        mm = pixels / kResolution * 25.4 / kFactor * 1.015;
        break;
    default:
        mm = pixels / kPelsPerMetre * 1000.0 / kFactor;
        break;
    }
    return std::round(mm * 100.0) / 100.0;
}

double Distance(CPoint a, CPoint b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The colours of point crosses.
bool IsCrossColour(QRgb c)
{
    return c == qRgb(0, 255, 0) || c == qRgb(0, 200, 255);
}

class EndToEnd : public kalvor::test::KalvorAppFixture<testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        m_scenarioPath = m_files.filePath("longueur.sce");
        m_imagePath = m_files.filePath("Dupont_radio.bmp");
        m_savePath = m_files.filePath("dupont.kvr");
        WriteScenario(m_scenarioPath.toStdString());
        WriteRadiograph(m_imagePath.toStdString());

        // What an earlier run left in the settings.
        CRegistry store = CRegistry::CurrentUser();
        store.SetValue(kSection, QStringLiteral("ScaleType"), QString::number(GetParam()));
        store.SetValue(kSection, QStringLiteral("Resolution"), QString::number(kResolution));
        store.SetValue(kSection, QStringLiteral("Factor"), QStringLiteral("1.250000"));
        store.SetValue(kSection, QStringLiteral("SCEpath"), m_scenarioPath);
        store.SetValue(kSection, QStringLiteral("SCEtitle"), QStringLiteral("longueur"));

        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_NO_FATAL_FAILURE(Start(false));
        ASSERT_EQ(KalvorApp().GetScaleType(), GetParam());
        ASSERT_EQ(KalvorApp().GetScenarioPath(), m_scenarioPath.toStdString());
    }


    // File New: the radiograph chosen, dialog 140 filled in and accepted.
    CKalvorDoc* NewMeasurement()
    {
        FileDialogAnswers image({m_imagePath});
        ModalAnswers dialog140({[](QDialog* w) {
            w->findChild<QLineEdit*>(QStringLiteral("1026"))->setText(QStringLiteral("Dupont"));
            w->findChild<QComboBox*>(QStringLiteral("1029"))->setCurrentIndex(1); // "Profil"
            w->findChild<QComboBox*>(QStringLiteral("1068"))->setCurrentIndex(0); // "Droit"
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        }});
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_NEW));
        EXPECT_EQ(dialog140.Pending(), 0u);
        EXPECT_EQ(image.Requests().size(), 1u);
        return OnlyDocument();
    }

    // The view painted as a repaint paints it.
    static QImage Render(CKalvorView* view)
    {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        view->render(&image);
        return image;
    }

    // Shift+click on the client pixel that shows the image point `target`;
    // checks that the current point is placed where the view's mapping puts
    // the click, and that its cross is then drawn on the pixel clicked.
    static CPoint PlaceAt(CKalvorView* view, CKalvorDoc* doc, CPoint target)
    {
        Render(view); // the layout of the current zoom
        CPoint client = target;
        EXPECT_TRUE(view->m_view.ImageToClient(client));
        CPoint expected = client;
        EXPECT_TRUE(view->m_view.ClientToImage(expected));
        const CMyPoint* current = doc->m_runner.CurrentPoint();
        EXPECT_NE(current, nullptr);
        if (!current)
            return {};
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(client.x, client.y));
        EXPECT_EQ(current->m_nState, 1);
        EXPECT_EQ(current->m_pt, expected);
        EXPECT_TRUE(doc->IsModified());
        const QImage shown = Render(view);
        bool crossAtClick = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                crossAtClick = crossAtClick || IsCrossColour(shown.pixel(client.x + dx, client.y + dy));
        EXPECT_TRUE(crossAtClick) << "no cross at the clicked pixel " << client.x << "," << client.y;
        return current->m_pt;
    }

    static void NextPoint(CKalvorView* view)
    {
        QTest::mouseClick(view, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
    }

    // A new measurement placed, checked on the screen and saved under
    // m_savePath; the document stays open.
    struct Placed {
        CKalvorDoc* doc = nullptr;
        CPoint a, b;
    };
    void MeasureAndSave(Placed& placed);

    QTemporaryDir m_files;
    QString m_scenarioPath, m_imagePath, m_savePath;
};

void EndToEnd::MeasureAndSave(Placed& placed)
{
    const int scaleType = GetParam();
    CKalvorDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    CKalvorView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(doc->GetScaleType(), scaleType);
    EXPECT_EQ(doc->GetImageWidth(), kImageW);
    EXPECT_EQ(doc->GetImageHeight(), kImageH);
    EXPECT_EQ(doc->GetPatient(), "Dupont");
    EXPECT_TRUE(doc->IsModified());
    // The document menu bar is up while a measurement is open.
    EXPECT_NE(Frame()->GetMenuItem(ID_FILE_SAVE), nullptr);

    double referencePixels = 0.0;
    if (scaleType == 0) {
        // The scale phase: both reference points, then the length.
        ASSERT_TRUE(doc->m_runner.IsScalePhase());
        const CPoint e1 = PlaceAt(view, doc, CPoint{100, 400});
        NextPoint(view);
        ASSERT_EQ(doc->m_runner.CurPointId(), kScale2);
        const CPoint e2 = PlaceAt(view, doc, CPoint{500, 400});
        referencePixels = Distance(e1, e2);
        CDialog& panel = doc->SidePanels().m_scalePanel;
        auto* value = qobject_cast<QLineEdit*>(panel.GetDlgItem(1046));
        ASSERT_NE(value, nullptr);
        value->setText(QStringLiteral("40"));
        QTest::mouseClick(qobject_cast<QPushButton*>(panel.GetDlgItem(IDOK)), Qt::LeftButton);
        ASSERT_FALSE(doc->m_runner.IsScalePhase());
    } else {
        EXPECT_FALSE(doc->m_runner.IsScalePhase());
    }

    // A at the first zoom step, B one step further in.
    ASSERT_EQ(doc->m_runner.CurPointId(), kPointA);
    const double firstStep = view->m_view.m_dZoomStep;
    const CPoint a = PlaceAt(view, doc, CPoint{150, 120});
    NextPoint(view);
    ASSERT_EQ(doc->m_runner.CurPointId(), kPointB);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
    ASSERT_EQ(view->m_view.m_dZoomStep, firstStep + 1.0);
    Render(view);
    const CRect visible = view->m_view.m_rcVisible;
    const CPoint b = PlaceAt(view, doc, CPoint{(visible.left + visible.right) / 2 + 7, (visible.top + visible.bottom) / 2 - 5});

    const double expected = ExpectedMm(scaleType, Distance(a, b), referencePixels);
    const CMeasure* measure = doc->m_scenario.m_measures.front().get();
    EXPECT_NEAR(measure->m_dValue, expected, 1e-9);
    auto* shown = qobject_cast<QLineEdit*>(doc->SidePanels().m_measurePanel.GetDlgItem(1022));
    ASSERT_NE(shown, nullptr);
    bool numeric = false;
    EXPECT_NEAR(shown->text().toDouble(&numeric), expected, 0.005) << shown->text().toStdString();
    EXPECT_TRUE(numeric) << shown->text().toStdString();

    // Save: the first time the file name is asked, with the default proposed.
    {
        FileDialogAnswers saveAs({m_savePath});
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
        EXPECT_EQ(saveAs.Requests().size(), 1u);
    }
    EXPECT_TRUE(QFileInfo::exists(m_savePath));
    EXPECT_FALSE(doc->IsModified());
    placed = {doc, a, b};
}

TEST_P(EndToEnd, ANewMeasurementIsPlacedShownSavedAndReopenedWhole)
{
    Placed placed;
    ASSERT_NO_FATAL_FAILURE(MeasureAndSave(placed));
    ASSERT_NE(placed.doc, nullptr);
    CKalvorDoc* doc = placed.doc;
    const CPoint a = placed.a, b = placed.b;
    const CMeasure* measure = doc->m_scenario.m_measures.front().get();

    struct Kept {
        std::string patient, imagePath;
        int64_t date;
        int incidence, side, scaleType, resolution, width, height;
        double factor, value, scaleValue;
        CPoint a, b;
    };
    const Kept before{doc->GetPatient(),
                      doc->GetImagePath(),
                      doc->GetDate(),
                      doc->GetIncidence(),
                      doc->GetSide(),
                      doc->GetScaleType(),
                      doc->GetResolution(),
                      doc->GetImageWidth(),
                      doc->GetImageHeight(),
                      doc->GetFactor(),
                      measure->m_dValue,
                      doc->m_scenario.m_scale.m_dValue,
                      a,
                      b};
    EXPECT_EQ(before.incidence, 1);
    EXPECT_EQ(before.side, 0);

    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    ASSERT_EQ(OnlyDocument(), nullptr);

    {
        FileDialogAnswers open({m_savePath});
        Frame()->OnCommand(ID_FILE_OPEN);
    }
    CKalvorDoc* reopened = OnlyDocument();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetPatient(), before.patient);
    EXPECT_EQ(reopened->GetDate(), before.date);
    EXPECT_EQ(reopened->GetIncidence(), before.incidence);
    EXPECT_EQ(reopened->GetSide(), before.side);
    EXPECT_EQ(reopened->GetImagePath(), before.imagePath);
    EXPECT_EQ(reopened->GetScaleType(), before.scaleType);
    EXPECT_EQ(reopened->GetResolution(), before.resolution);
    EXPECT_EQ(reopened->GetFactor(), before.factor);
    EXPECT_EQ(reopened->GetImageWidth(), before.width);
    EXPECT_EQ(reopened->GetImageHeight(), before.height);
    EXPECT_TRUE(reopened->m_runner.IsImageLoaded());
    const CMeasure* again = reopened->m_scenario.m_measures.front().get();
    EXPECT_EQ(again->m_dValue, before.value);
    EXPECT_NE(again->m_nState, 0);
    EXPECT_EQ(reopened->m_scenario.m_scale.m_dValue, before.scaleValue);
    for (const auto& point : reopened->m_scenario.m_points) {
        if (point->m_nId != kPointA && point->m_nId != kPointB)
            continue;
        EXPECT_EQ(point->m_pt, point->m_nId == kPointA ? before.a : before.b);
        EXPECT_EQ(point->m_nState, 1);
    }
    EXPECT_FALSE(reopened->IsModified());
}

// The radiograph of a saved measurement is moved away, or replaced by a
// file no reader takes: the measurement opens with the values it stored,
// shows them, and a save writes them back as they were, byte for byte.
TEST_P(EndToEnd, AMeasurementWhoseRadiographIsGoneKeepsItsValuesAndSavesThemBack)
{
    Placed placed;
    ASSERT_NO_FATAL_FAILURE(MeasureAndSave(placed));
    ASSERT_NE(placed.doc, nullptr);
    const double stored = placed.doc->m_scenario.m_measures.front()->m_dValue;
    ASSERT_GT(stored, 0.0);
    ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
    ASSERT_EQ(OnlyDocument(), nullptr);

    QFile saved(m_savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    const struct {
        const char* what;
        bool unreadable; // a file is there, but not a picture
    } cases[] = {{"radiograph moved away", false}, {"radiograph unreadable", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(m_imagePath);
        if (c.unreadable) {
            QFile junk(m_imagePath);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("BM not a picture");
        }
        {
            MessageRecorder messages;
            FileDialogAnswers open({m_savePath});
            Frame()->OnCommand(ID_FILE_OPEN);
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.Last(), QStringLiteral("Fichier image correspondant non trouvé"));
        }
        CKalvorDoc* doc = OnlyDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->m_runner.IsImageLoaded());
        const CMeasure* measure = doc->m_scenario.m_measures.front().get();
        EXPECT_EQ(measure->m_dValue, stored);
        EXPECT_EQ(measure->m_nState, 1);

        // The panels show what was stored, also after stepping to the
        // next measure and back round to it.
        for (int step = 0; step < 2; ++step) {
            auto* result = qobject_cast<QLineEdit*>(doc->SidePanels().m_measurePanel.GetDlgItem(1022));
            auto* done = qobject_cast<QLineEdit*>(doc->SidePanels().m_scenarioPanel.GetDlgItem(1036));
            ASSERT_NE(result, nullptr);
            ASSERT_NE(done, nullptr);
            EXPECT_NEAR(result->text().toDouble(), stored, 0.005) << result->text().toStdString();
            EXPECT_EQ(done->text(), QStringLiteral("1"));
            EXPECT_EQ(measure->m_dValue, stored);
            EXPECT_EQ(measure->m_nState, 1);
            doc->m_runner.StepMeasure(true);
        }

        {
            MessageRecorder messages;
            FileDialogAnswers none;
            ASSERT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
            EXPECT_EQ(none.Requests().size(), 0u);
            EXPECT_EQ(messages.Count(), 0);
        }
        QFile again(m_savePath);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_TRUE(again.readAll() == before) << "the saved measurement changed";
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
        ASSERT_EQ(OnlyDocument(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EachScaleType, EndToEnd, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& scale) {
                             return std::string(scale.param == 0 ? "SurMesure"
                                                : scale.param == 1 ? "Calculee"
                                                                  : "Predefinie");
                         });

} // namespace
