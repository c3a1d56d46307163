// The "Prédéfinis" menu: each command replaces the scenario by its built-in
// one, as a new document not modified and bound to no file, after the save
// question and with what was pending ended, and shows it in the panels.

#include "KalpenTestApp.h"

#include "editor/EditorIds.h"
#include "editor/core/BuiltinScenarios.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>

namespace {

using KalpenPresetTest = KalpenWindowTest;

QStringList ComboTexts(QComboBox* combo)
{
    QStringList texts;
    if (combo)
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    return texts;
}

struct Preset {
    int id;
    const char* title;
    int ownScale;
};
const Preset kPresets[] = {
    {ID_PRESET_DISTANCE, "Distance", 1}, {ID_PRESET_ANGLE, "Angle3pts", 0}, {ID_PRESET_INDEX, "Index", 0},
    {ID_PRESET_CIRCLES, "Cercles", 0},   {ID_PRESET_CUP, "Cupule", 1},
};

TEST_F(KalpenPresetTest, EachCommandLoadsItsScenario)
{
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    Frame()->RefreshMenus();
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.title);
        QAction* item = Frame()->GetMenuItem(p.id);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());

        EXPECT_TRUE(Command(p.id));
        CScenario expected;
        for (const CBuiltinScenario& b : BuiltinScenarios())
            if (std::string(b.name) == p.title)
                b.build(expected);
        EXPECT_EQ(Bytes(Doc()->m_scenario), Bytes(expected));
        EXPECT_EQ(Doc()->GetTitle(), QString::fromUtf8(p.title));
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_TRUE(Doc()->GetPathName().isEmpty());
        EXPECT_EQ(Doc()->m_scenarioDlg.m_bOwnScale, p.ownScale);
        EXPECT_EQ(Doc()->GetCurMeasure(), 1);
        EXPECT_EQ(Doc()->m_scenarioDlg.m_strScenarioName, QString::fromUtf8(p.title));
    }
}

TEST_F(KalpenPresetTest, CupuleInThePanels)
{
    Start();
    Command(ID_PRESET_CUP);
    EXPECT_EQ(Entries(1), QStringList({"BSC", "BIC", "UD", "UG", "SYMPH", "TS", "TI"}));
    EXPECT_EQ(Entries(2), QStringList({"HORIZ", "AXE_CUP"}));
    EXPECT_EQ(Entries(4), QStringList({"VERT"}));
    EXPECT_EQ(Entries(6), QStringList({"COTYLE"}));
    for (int kind : {3, 5, 7, 8, 9, 12, 13, 14})
        EXPECT_TRUE(Entries(kind).isEmpty()) << kind;
    EXPECT_EQ(ComboTexts(Doc()->m_scenarioDlg.MeasureCombo()),
              QStringList({QString::fromUtf8("Latéralisation"), "Ascension", "Inclinaison", "Usure"}));
    EXPECT_EQ(Doc()->m_scenarioDlg.m_bOwnScale, 1);
    EXPECT_EQ(Doc()->GetCurMeasure(), 1);
    EXPECT_EQ(Doc()->m_scenarioDlg.m_strProcessText, "Distance[COTYLE,VERT].");
    // The first point is selected, and what the user adds next follows the last ids.
    EXPECT_EQ(Doc()->GetRefName(), "BSC");
    EXPECT_EQ(Doc()->NextIdOf(1), 8);
    EXPECT_EQ(Doc()->m_scenario.m_measures.back()->m_nId + 1, 5);
}

TEST_F(KalpenPresetTest, SaveQuestionFirstAndPendingEnded)
{
    CKalpenDoc* doc = Start();
    ASSERT_TRUE(doc->SetTypedReferenceFields("P", "."));
    ASSERT_NE(doc->AddPoint(), nullptr);
    ASSERT_TRUE(doc->SetTypedReferenceFields("AX", "."));
    ASSERT_TRUE(doc->AddElement(2));
    ASSERT_EQ(doc->GetPendingKind(), 2);
    ASSERT_TRUE(doc->IsModified());

    {
        // Cancelled: nothing changes, the axis is still pending.
        MessageRecorder messages(IDCANCEL);
        Command(ID_PRESET_INDEX);
        EXPECT_EQ(messages.Count(), 1);
    }
    EXPECT_EQ(Doc()->m_scenario.m_strName, "Aucun");
    EXPECT_EQ(Doc()->m_scenario.m_points.size(), 1u);
    EXPECT_EQ(Doc()->GetPendingKind(), 2);
    EXPECT_TRUE(Doc()->IsModified());

    {
        // Not kept: the built-in scenario replaces it and nothing is pending.
        MessageRecorder messages(IDNO);
        Command(ID_PRESET_INDEX);
        EXPECT_EQ(messages.Count(), 1);
    }
    EXPECT_EQ(Doc()->m_scenario.m_strName, "Index");
    EXPECT_EQ(Entries(1), QStringList({"N1", "N2", "D1", "D2"}));
    EXPECT_TRUE(Entries(2).isEmpty());
    EXPECT_EQ(Doc()->GetPendingKind(), 0);
    EXPECT_EQ(Doc()->Pending<CAxis_2>(), nullptr);
    EXPECT_FALSE(Doc()->m_pPickDlg && Doc()->m_pPickDlg->GetWindow() && Doc()->m_pPickDlg->GetWindow()->isVisible());
    EXPECT_FALSE(Doc()->IsModified());

    // Not modified: a second command asks nothing.
    MessageRecorder messages;
    Command(ID_PRESET_CIRCLES);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(Entries(8), QStringList({"CERCLE1", "CERCLE2"}));
    EXPECT_EQ(Entries(1), QStringList({"c1", "c2", "c3", "c4"}));
}

// Not bound to a file: Enregistrer asks for one, proposing the scenario's name.
TEST_F(KalpenPresetTest, SaveProposesTheScenariosName)
{
    Start();
    Command(ID_PRESET_ANGLE);
    FileDialogAnswers answers({std::nullopt});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_FALSE(answers.Requests()[0].open);
    EXPECT_TRUE(answers.Requests()[0].proposedName.startsWith("Angle3pts")) << answers.Requests()[0].proposedName.toStdString();
    EXPECT_TRUE(Doc()->GetPathName().isEmpty());
}

// A default reference length of the scenario before stays with its flag.
TEST_F(KalpenPresetTest, ScaleLengthOfTheScenarioBeforeKept)
{
    CKalpenDoc* doc = Start();
    doc->m_scenario.m_scale.m_nDefined = 1;
    doc->m_scenario.m_scale.m_dValue = 28.0;
    Command(ID_PRESET_DISTANCE);
    EXPECT_EQ(Doc()->m_scenario.m_scale.m_nDefined, 1);
    EXPECT_EQ(Doc()->m_scenario.m_scale.m_dValue, 28.0);
    EXPECT_EQ(Doc()->m_scenario.m_scale.m_nId1, 1);
    EXPECT_EQ(Doc()->m_scenario.m_scale.m_nId2, 2);
}

} // namespace
