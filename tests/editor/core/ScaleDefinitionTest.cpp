// The scenario's own scale: the question, the default length, the mode, the
// pick of its points and the three ways out (Valider, Annuler, No).

#include "tests/editor/core/EditingHarness.h"

namespace {

// Points P1 to P4 (ids 1 to 4).
void Points(RecordingEditor& ed)
{
    // An ASSERT inside this helper only returns from the helper, so a failed point creation is
    // reported but the calling test carries on.
    ed.NewScenario();
    for (const char* name : {"P1", "P2", "P3", "P4"})
        ASSERT_NE(ed.Point(name), nullptr);
    // The counters are reset after setup, so each test counts only the notices and closed picks
    // caused by its own steps.
    ed.modifiedNotices = 0;
    ed.picksClosed = 0;
}

// Expected prompt texts. kTwo is asked when the mode answer is 0, and kThree otherwise.
const std::string kQuestion = "Le scénario contiendra une échelle sur mesure ?";
const std::string kTwo = "Selectionner deux points pour l'echelle.";
const std::string kThree = "Selectionner trois points pour l'echelle.";

} // namespace

TEST(ScaleDefinition, BothModesAndTheirValidation)
{
    // defined is expected to be 0 only when the default length is cancelled, in which case length
    // is 1.0. ids holds the expected m_nId1 to m_nId3.
    struct Case {
        const char* what;
        std::optional<double> value; // default length typed, or Cancel
        int mode;                    // mode dialog's answer: 0 first button, 1 anything else
        std::vector<const char*> picks;
        bool valid;
        int32_t defined;
        double length;
        int32_t ids[3];
    };
    // The last rows show the picking rules. Picking P3 twice in two-point mode fills only the
    // first id and fails. Five picks P1, P1, P2, P2, P3 give ids 1, 2, 3, so picking the same
    // point again fills no new slot.
    const Case cases[] = {
        {"no default, two points", std::nullopt, 0, {"P1", "P2"}, true, 0, 1.0, {1, 2, 0}},
        {"25.4, three points", 25.4, 1, {"P1", "P2", "P4"}, true, 1, 25.4, {1, 2, 4}},
        {"three points, only two picked", 25.4, 1, {"P1", "P2"}, false, 1, 25.4, {1, 2, 0}},
        {"the same point twice", -3.0, 0, {"P3", "P3"}, false, 1, -3.0, {3, 0, 0}},
        {"zero is a default too", 0.0, 1, {"P1", "P1", "P2", "P2", "P3"}, true, 1, 0.0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingEditor ed;
        Points(ed);
        // Answers are queued in the order the dialogs appear: the yes/no question, the default
        // length, then the mode.
        ed.prompts.confirmAnswers.push_back(true);
        ed.prompts.valueAnswers.push_back(c.value);
        ed.prompts.modeAnswers.push_back(c.mode);
        ed.DefineScale();
        EXPECT_EQ(ed.prompts.confirmations, std::vector<std::string>{kQuestion});
        ASSERT_EQ(ed.prompts.valuesAsked.size(), 1u);
        EXPECT_EQ(ed.prompts.valuesAsked[0].first, "Valeur par défaut (optionnelle).");
        // The default-length dialog is offered 0.0 as its starting value.
        EXPECT_EQ(ed.prompts.valuesAsked[0].second, 0.0);
        EXPECT_EQ(ed.picksStarted, std::vector<std::string>{c.mode == 0 ? kTwo : kThree});
        // Pending kind 1 is the scale pick. It is set as soon as the dialogs end, before any point
        // is picked.
        EXPECT_EQ(ed.GetPendingKind(), 1);
        EXPECT_TRUE(ed.IsScalePending());
        const CScale& scale = ed.m_scenario.m_scale;
        EXPECT_EQ(scale.m_nMode, c.mode);
        for (const char* name : c.picks)
            ed.Pick(okPoint, name);
        EXPECT_EQ(ed.CommitPending(), c.valid);
        // The defined flag and the length match the case even when the commit fails, so they are
        // set before any pick is validated.
        EXPECT_EQ(scale.m_nDefined, c.defined);
        EXPECT_EQ(scale.m_dValue, c.length);
        EXPECT_EQ(scale.m_nId1, c.ids[0]);
        EXPECT_EQ(scale.m_nId2, c.ids[1]);
        EXPECT_EQ(scale.m_nId3, c.ids[2]);
        if (c.valid) {
            EXPECT_EQ(ed.GetPendingKind(), 0);
            EXPECT_FALSE(ed.IsScalePending());
            EXPECT_EQ(ed.ownScale, true);
            EXPECT_GT(ed.modifiedNotices, 0);
        } else {
            EXPECT_EQ(ed.GetPendingKind(), 1);
            EXPECT_FALSE(ed.ownScale.has_value());
            EXPECT_EQ(ed.modifiedNotices, 0);
        }
        EXPECT_TRUE(ed.prompts.messages.empty());
    }
}

// Answering No clears only the three point ids. The defined flag, length and mode set beforehand
// survive, and neither the mode dialog nor a pick follows.
TEST(ScaleDefinition, NoClearsThePointsAndKeepsTheRest)
{
    RecordingEditor ed;
    Points(ed);
    CScale& scale = ed.m_scenario.m_scale;
    // Starting from a blank scale means each kept field is one that this test set.
    scale = CScale{};
    scale.m_nDefined = 1;
    scale.m_dValue = 30.0;
    scale.m_nMode = smCircle;
    scale.m_nId1 = 1;
    scale.m_nId2 = 2;
    scale.m_nId3 = 3;
    ed.prompts.confirmAnswers.push_back(false);
    ed.DefineScale();
    EXPECT_EQ(scale.m_nId1, 0);
    EXPECT_EQ(scale.m_nId2, 0);
    EXPECT_EQ(scale.m_nId3, 0);
    EXPECT_EQ(scale.m_nDefined, 1);
    EXPECT_EQ(scale.m_dValue, 30.0);
    EXPECT_EQ(scale.m_nMode, smCircle);
    EXPECT_EQ(ed.ownScale, false);
    EXPECT_EQ(ed.modifiedNotices, 0);
    EXPECT_EQ(ed.prompts.modesAsked, 0);
    EXPECT_TRUE(ed.picksStarted.empty());
}

// A No answer must not touch an element already being built, so the axis stays pending and no pick
// is closed.
TEST(ScaleDefinition, NoLeavesAPendingElementPending)
{
    RecordingEditor ed;
    Points(ed);
    ed.Type("AX");
    ASSERT_TRUE(ed.AddElement(okAxis2));
    ed.prompts.confirmAnswers.push_back(false);
    ed.DefineScale();
    EXPECT_EQ(ed.GetPendingKind(), okAxis2);
    EXPECT_NE(ed.Pending<CAxis_2>(), nullptr);
    EXPECT_EQ(ed.picksClosed, 0);
}

TEST(ScaleDefinition, NoWhileTheScaleIsPendingEndsIt)
{
    RecordingEditor ed;
    Points(ed);
    ed.prompts.confirmAnswers.push_back(true);
    ed.prompts.valueAnswers.push_back(12.0);
    ed.prompts.modeAnswers.push_back(0);
    ed.DefineScale();
    ASSERT_TRUE(ed.Pick(okPoint, "P1"));
    // The second call answers No while the scale pick is open, after P1 filled the first id.
    ed.prompts.confirmAnswers.push_back(false);
    ed.DefineScale();
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_FALSE(ed.IsScalePending());
    EXPECT_EQ(ed.picksClosed, 1);
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId1, 0);
    // Nothing is left to validate, and a pick now fills nothing.
    EXPECT_FALSE(ed.CommitPending());
    EXPECT_FALSE(ed.Pick(okPoint, "P2"));
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId1, 0);
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId2, 0);
    EXPECT_EQ(ed.ownScale, false);
    // Points can still be added and constructions started.
    ed.Type("AX");
    EXPECT_TRUE(ed.AddElement(okAxis2));
}

// Cancel drops the picked ids as No does, but keeps the choices made in the dialogs. The mode
// answer 1 shows here as smCircle, and unlike No it counts as a modification.
TEST(ScaleDefinition, AnnulerRemovesTheScaleAndKeepsTheChoices)
{
    RecordingEditor ed;
    Points(ed);
    ed.prompts.confirmAnswers.push_back(true);
    ed.prompts.valueAnswers.push_back(25.4);
    ed.prompts.modeAnswers.push_back(1);
    ed.DefineScale();
    ed.Pick(okPoint, "P1");
    ed.Pick(okPoint, "P2");
    ed.CancelPending();
    const CScale& scale = ed.m_scenario.m_scale;
    EXPECT_EQ(scale.m_nId1, 0);
    EXPECT_EQ(scale.m_nId2, 0);
    EXPECT_EQ(scale.m_nId3, 0);
    EXPECT_EQ(scale.m_nDefined, 1);
    EXPECT_EQ(scale.m_dValue, 25.4);
    EXPECT_EQ(scale.m_nMode, smCircle);
    EXPECT_EQ(ed.ownScale, false);
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_FALSE(ed.IsScalePending());
    EXPECT_GT(ed.modifiedNotices, 0);
}

// Mode 0 over a scale that held three ids: the two picks overwrite the first two ids, and the
// third id, 3, remains.
TEST(ScaleDefinition, TwoPointsOverThreeKeepTheThirdId)
{
    RecordingEditor ed;
    Points(ed);
    CScale& scale = ed.m_scenario.m_scale;
    scale.m_nMode = smCircle;
    scale.m_nId1 = 1;
    scale.m_nId2 = 2;
    scale.m_nId3 = 3;
    ed.prompts.confirmAnswers.push_back(true);
    ed.prompts.valueAnswers.push_back(std::nullopt);
    ed.prompts.modeAnswers.push_back(0);
    ed.DefineScale();
    ed.Pick(okPoint, "P4");
    ed.Pick(okPoint, "P2");
    ASSERT_TRUE(ed.CommitPending());
    EXPECT_EQ(scale.m_nId1, 4);
    EXPECT_EQ(scale.m_nId2, 2);
    EXPECT_EQ(scale.m_nId3, 3);
    // That point still counts as the scale's.
    ed.Select(okPoint, "P3");
    // Because id 3 is still stored, P3 is reported as used by the scale.
    EXPECT_EQ(ed.FindReferenceUse(), ruScale);
}

// Defining the scale while an axis is pending discards that axis, and the new scale pick starts
// with its first slot empty.
TEST(ScaleDefinition, ModifierDropsAPendingAxisAndStartsAgain)
{
    RecordingEditor ed;
    Points(ed);
    ed.Type("AX");
    ASSERT_TRUE(ed.AddElement(okAxis2));
    ASSERT_TRUE(ed.Pick(okPoint, "P1"));
    ed.prompts.confirmAnswers.push_back(true);
    ed.prompts.valueAnswers.push_back(10.0);
    ed.prompts.modeAnswers.push_back(0);
    ed.DefineScale();
    EXPECT_EQ(ed.Pending<CAxis_2>(), nullptr);
    EXPECT_EQ(ed.GetPendingKind(), 1);
    EXPECT_EQ(ed.picksStarted.back(), kTwo);
    EXPECT_TRUE(ed.GetPickSlots().Ref(1).empty());
    // Started over while it is under way: the ids picked stay until picked again.
    ASSERT_TRUE(ed.Pick(okPoint, "P1"));
    ed.prompts.confirmAnswers.push_back(true);
    ed.prompts.valueAnswers.push_back(10.0);
    ed.prompts.modeAnswers.push_back(0);
    // The second DefineScale restarts the pick but keeps id 1 from P1 until a new pick replaces
    // it.
    ed.DefineScale();
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId1, 1);
    ASSERT_TRUE(ed.Pick(okPoint, "P3"));
    ASSERT_TRUE(ed.Pick(okPoint, "P4"));
    ASSERT_TRUE(ed.CommitPending());
    // No axis was ever committed, and the picks made after the restart replaced ids 1 and 2.
    EXPECT_TRUE(ed.m_scenario.m_axes2.empty());
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId1, 3);
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId2, 4);
}
