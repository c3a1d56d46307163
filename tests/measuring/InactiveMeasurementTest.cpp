// A measurement opened without its radiograph is inactive: its measures can
// be stepped through with the panels' buttons, and that changes nothing the
// file holds. The built-in scenarios Cupule and Cercles, every point placed
// and every measure done, their constructions stored never walked (state 0),
// are written here as measurement files whose radiograph does not exist.

#include "editor/core/BuiltinScenarios.h"
#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/panels/MeasurePanelDlg.h"
#include "measuring/panels/ScenarioPanelDlg.h"
#include "measuring/panels/SidePanels.h"
#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/settings/Registry.h"
#include "platform/ui/CmdTarget.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SoundRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Placed {
    int id;
    CPoint at;
};

struct Stored {
    const char* scenario;
    int scaleType;
    std::vector<Placed> points;
    std::vector<double> values; // one per measure, each stored done
};

const Stored kStored[] = {
    {"Cupule",
     stOnImage,
     {{1, {200, 200}},
      {2, {500, 600}},
      {3, {100, 700}},
      {4, {700, 700}},
      {5, {400, 650}},
      {6, {200, 180}},
      {7, {500, 640}}},
     {5.00, 30.00, 53.13, 2.00}},
    {"Cercles", stComputed, {{1, {400, 300}}, {2, {300, 200}}, {3, {200, 300}}, {4, {300, 350}}}, {25.78, 12.89}},
};

// The measurement file of a stored play: the document's fields, then the
// scenario with its points placed, its measures done and its constructions
// as the editor left them.
QByteArray MeasurementFile(const Stored& stored, const std::string& imagePath)
{
    CScenario scenario;
    for (const CBuiltinScenario& builtin : BuiltinScenarios())
        if (std::string(builtin.name) == stored.scenario)
            builtin.build(scenario);
    scenario.m_scale.m_nDefined = 1;
    scenario.m_scale.m_dValue = 50.0;
    EXPECT_EQ(scenario.m_points.size(), stored.points.size());
    for (const Placed& p : stored.points) {
        CMyPoint* point = FindById(scenario.m_points, p.id);
        EXPECT_NE(point, nullptr);
        if (point == nullptr)
            return {};
        point->m_pt = p.at;
        point->m_nState = stateDone;
    }
    EXPECT_EQ(scenario.m_measures.size(), stored.values.size());
    for (size_t i = 0; i < scenario.m_measures.size() && i < stored.values.size(); ++i) {
        scenario.m_measures[i]->m_nState = stateDone;
        scenario.m_measures[i]->m_dValue = stored.values[i];
    }
    CArchive ar;
    ar << std::string("Dupont") << int32_t(984614400) << int32_t(0) << int32_t(2) << imagePath
       << int32_t(stored.scaleType) << int32_t(150) << 1.25 << int32_t(900) << int32_t(800);
    scenario.Serialize(ar);
    const std::vector<uint8_t>& bytes = ar.Buffer();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InactiveMeasurement : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        // Not a first start: a magnification factor was saved.
        CRegistry store = CRegistry::CurrentUser();
        store.SetValue(QStringLiteral("Software\\Brenak\\Kalvor\\Remnants"), QStringLiteral("Factor"),
                       QStringLiteral("1.250000"));
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_NO_FATAL_FAILURE(Start(false));
    }

    QTemporaryDir m_files;
};

void Click(CDialog& panel, int id)
{
    auto* button = qobject_cast<QPushButton*>(panel.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(InactiveMeasurement, SteppingThroughItsMeasuresChangesNothingSaved)
{
    for (const Stored& stored : kStored) {
        SCOPED_TRACE(stored.scenario);
        const QString path = m_files.filePath(QString::fromLatin1(stored.scenario) + QStringLiteral(".kvr"));
        const std::string gone = m_files.filePath(QStringLiteral("gone.bmp")).toStdString();
        const QByteArray before = MeasurementFile(stored, gone);
        ASSERT_FALSE(before.isEmpty());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(before), before.size());
        }

        MessageRecorder messages;
        SoundRecorder sounds;
        {
            FileDialogAnswers open({path});
            Frame()->OnCommand(ID_FILE_OPEN);
        }
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Last(), QStringLiteral("Fichier image correspondant non trouvé"));
        CKalvorDoc* doc = OnlyDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->m_runner.IsImageLoaded());

        // Every measure forward, then back round, stepping through the
        // points of each and toggling F3; the panel shows each stored value.
        CSidePanels& panels = doc->SidePanels();
        const int measures = int(stored.values.size());
        for (int step = 0; step < 2 * measures; ++step) {
            const bool forward = step < measures;
            const int number = doc->m_runner.CurrentMeasureNumber();
            ASSERT_GE(number, 1);
            ASSERT_LE(number, measures);
            auto* result = qobject_cast<QLineEdit*>(panels.m_measurePanel.GetDlgItem(CMeasurePanelDlg::IDC_RESULT));
            ASSERT_NE(result, nullptr);
            EXPECT_NEAR(result->text().toDouble(), stored.values[size_t(number - 1)], 0.005)
                << number << ": " << result->text().toStdString();
            // F3 draws the measure again, with or without the centre lines.
            ASSERT_TRUE(Frame()->OnCommand(ID_CIRCLE_CENTRES));
            for (int point = 0; point < 3; ++point)
                ASSERT_NO_FATAL_FAILURE(Click(panels.m_measurePanel, forward ? CMeasurePanelDlg::IDC_NEXT_POINT
                                                                             : CMeasurePanelDlg::IDC_PREVIOUS_POINT));
            ASSERT_NO_FATAL_FAILURE(Click(panels.m_scenarioPanel, forward ? CScenarioPanelDlg::IDC_NEXT_MEASURE
                                                                          : CScenarioPanelDlg::IDC_PREVIOUS_MEASURE));
        }
        EXPECT_EQ(doc->m_runner.CurrentMeasureNumber(), 1);
        EXPECT_EQ(sounds.Played(), std::vector<std::string>(size_t(2 * measures), "Change.wav"));

        // Save writes back what was read; so does Save As under a new name.
        const QString copy = m_files.filePath(QStringLiteral("copy.kvr"));
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
        {
            FileDialogAnswers saveAs({copy});
            ASSERT_TRUE(Frame()->OnCommand(ID_FILE_SAVE_AS));
        }
        EXPECT_EQ(messages.Count(), 1) << messages.Last().toStdString();
        EXPECT_TRUE(Contents(path) == before) << "Save changed the measurement";
        EXPECT_TRUE(Contents(copy) == before) << "Save As changed the measurement";
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_CLOSE));
        ASSERT_EQ(OnlyDocument(), nullptr);
        QFile::remove(copy);
    }
}

} // namespace
