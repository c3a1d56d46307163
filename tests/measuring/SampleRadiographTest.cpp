// The sample radiograph of the program folder measured as a new user would:
// the scale type chosen in its dialog, File New on the radiograph, the two
// ends of its 100 mm ruler placed by Shift+click in the view, zoomed in
// until one image pixel takes at least one screen pixel. Under "Prédéfinie"
// with factor 1 the resolution stored in the file gives the millimetres;
// under "Sur mesure" the 25 mm calibration ball's diameter does.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/SettingsDialogs.h"
#include "model/Scenario.h"
#include "model/Token.h"
#include "platform/archive/Archive.h"
#include "platform/ui/DocManager.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/ScenarioBuilder.h"
#include "tools/make-samples/SampleFiles.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace SampleRadiograph;

constexpr int kRulerStart = 1, kRulerEnd = 2, kBallLeft = 10, kBallRight = 11;

// The ends of the ruler and of the ball's horizontal diameter, on the pixels
// nearest to them (image coordinates, y from the top).
constexpr double kPixelsPerMm = kPelsPerMetre / 1000.0;
const CPoint kRulerFrom{kRulerLeft, (kRulerTop + kRulerBottom) / 2};
const CPoint kRulerTo{int(std::lround(kRulerLeft + kRulerLengthMm * kPixelsPerMm)), kRulerFrom.y};
const CPoint kBallFrom{int(std::lround(kBallCentreX - kBallDiameterMm * kPixelsPerMm / 2)), kBallCentreY};
const CPoint kBallTo{int(std::lround(kBallCentreX + kBallDiameterMm * kPixelsPerMm / 2)), kBallCentreY};

// The ruler's length, with a two-point "Sur mesure" scale across the ball.
void WriteRulerScenario(const std::string& path)
{
    CScenario scenario;
    scenario.m_strName = "Regle";
    scenario.m_strText = "Exemple";
    testscenario::Add(scenario.m_points, kRulerStart, "R1");
    testscenario::Add(scenario.m_points, kRulerEnd, "R2");
    testscenario::Add(scenario.m_points, kBallLeft, "B1");
    testscenario::Add(scenario.m_points, kBallRight, "B2");
    scenario.m_scale.m_nMode = smTwoPoints;
    scenario.m_scale.m_nId1 = kBallLeft;
    scenario.m_scale.m_nId2 = kBallRight;
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    measure->m_strName = "REGLE";
    testscenario::SetTokens(*measure, {testscenario::Fn(mfDistance), testscenario::Pt(kRulerStart),
                                       testscenario::Pt(kRulerEnd)});
    scenario.m_measures.AddTail(std::move(measure));
    CArchive ar;
    scenario.Serialize(ar);
    ar.SaveToFile(path);
}

class SampleRadiographTest : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        m_image = m_files.filePath(QString::fromLatin1(kFileName));
        CImage radiograph;
        ASSERT_TRUE(DrawSampleRadiograph(radiograph));
        ASSERT_TRUE(radiograph.Save(m_image.toStdString()));
        WriteRulerScenario(m_files.filePath("regle.sce").toStdString());
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_NO_FATAL_FAILURE(Start(true));
        kalvor::test::ChooseScenario(KalvorApp(), m_files.filePath("regle.sce"));
    }

    // "Type d'échelle": that choice, factor 1, OK.
    void ChooseScale(int choice)
    {
        ModalAnswers answers({[choice](QDialog* w) {
            QRadioButton* button = w->findChild<QRadioButton*>(QString::number(choice));
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
            w->findChild<QLineEdit*>(QString::number(CScaleTypeDlg::IDC_FACTOR))->setText(QStringLiteral("1"));
            QTest::mouseClick(w->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
        }});
        ASSERT_TRUE(Frame()->OnCommand(ID_SCALE_TYPE));
        ASSERT_EQ(answers.Pending(), 0u);
    }

    CKalvorDoc* NewMeasurement()
    {
        FileDialogAnswers image({m_image});
        ModalAnswers dialog140({ModalAnswers::Key(Qt::Key_Return)});
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_NEW));
        const auto docs = KalvorApp().GetDocManager()->GetDocuments();
        return docs.size() == 1 ? static_cast<CKalvorDoc*>(docs.front()) : nullptr;
    }

    static void Render(CKalvorView* view)
    {
        QImage image(view->size(), QImage::Format_RGB32);
        view->render(&image);
    }

    // Zooms out until the whole radiograph shows, then in on the target
    // until an image pixel takes a screen pixel, and Shift+clicks on it;
    // where the point was placed.
    static CPoint PlaceAt(CKalvorView* view, CKalvorDoc* doc, CPoint target)
    {
        Render(view);
        for (int i = 0; i < 12 && view->m_view.m_dZoomStep > view->m_view.m_dFitStep; ++i) {
            QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
            Render(view);
        }
        for (int i = 0; i < 12 && view->m_view.DrawnScaleX() < 1.0; ++i) {
            CPoint client = target;
            EXPECT_TRUE(view->m_view.ImageToClient(client));
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(client.x, client.y));
            Render(view);
        }
        CPoint client = target;
        EXPECT_TRUE(view->m_view.ImageToClient(client));
        const CMyPoint* current = doc->m_runner.CurrentPoint();
        EXPECT_NE(current, nullptr);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(client.x, client.y));
        const CPoint placed = current ? current->m_pt : CPoint{};
        // One pixel of placement at most.
        EXPECT_LE(std::abs(placed.x - target.x), 1) << target.x << "," << target.y;
        EXPECT_LE(std::abs(placed.y - target.y), 1) << target.x << "," << target.y;
        return placed;
    }

    static void NextPoint(CKalvorView* view)
    {
        QTest::mouseClick(view, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
    }

    QTemporaryDir m_files;
    QString m_image;
};

double Length(CPoint a, CPoint b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace

TEST_F(SampleRadiographTest, UnderPredefinedWithFactorOneTheRulerReads100Mm)
{
    ChooseScale(CScaleTypeDlg::IDC_PREDEFINED);
    CKalvorDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetScaleType(), stPredefined);
    EXPECT_EQ(doc->GetFactor(), 1.0);
    EXPECT_EQ(doc->m_image.GetXPelsPerMeter(), kPelsPerMetre);
    auto* view = static_cast<CKalvorView*>(doc->GetViews().front());
    ASSERT_FALSE(doc->m_runner.IsScalePhase());

    PlaceAt(view, doc, kRulerFrom);
    NextPoint(view);
    PlaceAt(view, doc, kRulerTo);
    const CMeasure* ruler = doc->m_scenario.m_measures.front().get();
    ASSERT_NE(ruler->m_nState, 0);
    // Each end within a pixel: two pixels of the file's resolution at most.
    EXPECT_NEAR(ruler->m_dValue, kRulerLengthMm, 2.0 / kPixelsPerMm);
}

TEST_F(SampleRadiographTest, UnderOnImageScaleTheBallsDiameterGivesTheRuler100Mm)
{
    ChooseScale(CScaleTypeDlg::IDC_ON_IMAGE);
    CKalvorDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetScaleType(), stOnImage);
    auto* view = static_cast<CKalvorView*>(doc->GetViews().front());
    ASSERT_TRUE(doc->m_runner.IsScalePhase());

    const CPoint b1 = PlaceAt(view, doc, kBallFrom);
    NextPoint(view);
    const CPoint b2 = PlaceAt(view, doc, kBallTo);
    CDialog& scalePanel = doc->SidePanels().m_scalePanel;
    qobject_cast<QLineEdit*>(scalePanel.GetDlgItem(1046))->setText(QStringLiteral("25"));
    QTest::mouseClick(qobject_cast<QPushButton*>(scalePanel.GetDlgItem(IDOK)), Qt::LeftButton);
    ASSERT_FALSE(doc->m_runner.IsScalePhase());

    const CPoint r1 = PlaceAt(view, doc, kRulerFrom);
    NextPoint(view);
    const CPoint r2 = PlaceAt(view, doc, kRulerTo);
    const CMeasure* ruler = doc->m_scenario.m_measures.front().get();
    ASSERT_NE(ruler->m_nState, 0);
    // The result is the ruler over the diameter, times 25 mm; a pixel at each
    // of the four ends moves it by at most this much.
    const double ball = Length(b1, b2), length = Length(r1, r2);
    EXPECT_NEAR(ruler->m_dValue, std::round(length / ball * 2500.0) / 100.0, 1e-9);
    const double error = kRulerLengthMm * (2.0 / (kRulerLengthMm * kPixelsPerMm) + 2.0 / (kBallDiameterMm * kPixelsPerMm));
    EXPECT_NEAR(ruler->m_dValue, kRulerLengthMm, error);
}
