// Selection, the use check and removal, the document's life cycle, and a
// scenario built by the editor saved and read back.

#include "tests/editor/core/EditingHarness.h"

#include <functional>

namespace {

// The three refusal texts that DeleteReference shows, one for each ReferenceUse other than ruNone.
// The use tests compare the single message shown against them verbatim, so any change of wording
// in the editor must be made here as well.
const char* const kByReference = "Suppression impossible: référence utilisée par une autre.";
const char* const kByMeasure = "Suppression impossible: référence utilisée dans une mesure.";
const char* const kByScale = "Suppression impossible: référence utilisée dans l'échelle.";

// Adds an element through the editor and commits it.
void Add(RecordingEditor& ed, int kind, const std::string& name, std::vector<std::pair<int, std::string>> picks,
         int mode = -1)
{
    // Type gives the name and the description that the editor reads when it creates the element.
    // Each description is "texte de " followed by the name, and later checks rely on that (for
    // example "texte de C").
    ed.Type(name, "texte de " + name);
    // The scripted answers are queued before AddElement because the editor consumes them while it
    // creates the element: a mode for curves and ellipses, 7.5 as an arrow's value, and, for a
    // layer group, an accepted composition of two files, 3 points and colour 4.
    if (mode >= 0)
        ed.prompts.modeAnswers.push_back(mode);
    if (kind == okArrow)
        ed.prompts.valueAnswers.push_back(7.5);
    if (kind == okLayerPoint)
        ed.prompts.compositions.push_back({true, {"a.lay", "b.lay"}, 3, 4});
    // An ASSERT inside this void helper returns only from Add, not from the calling test. The
    // failure still marks the test, but the caller carries on. Each pick is a (kind, name) pair
    // and must be accepted in the order given before CommitPending stores the element.
    ASSERT_TRUE(ed.AddElement(kind)) << name;
    for (const auto& [k, n] : picks)
        ASSERT_TRUE(ed.Pick(k, n)) << name << " " << n;
    ASSERT_TRUE(ed.CommitPending()) << name;
}

// Builds a distance measure directly in the scenario without going through the editor, so no
// notice, list entry or rendering follows. The id is the list size after the append, so the first
// measure gets 1 and the second gets 2.
CMeasure* AddMeasure(CScenario& s, const std::string& name, std::vector<CElementRef> refs)
{
    CMeasure* m = s.m_measures.AddTail(std::make_unique<CMeasure>());
    m->m_nId = static_cast<int32_t>(s.m_measures.size());
    m->m_strName = name;
    // The first token is the Distance function. Then comes one object token per reference, with
    // kind and id copied unchanged from the CElementRef.
    auto keyword = std::make_unique<CToken>();
    keyword->m_nClass = tcFunction;
    keyword->m_nFunction = mfDistance;
    m->m_tokens.AddTail(std::move(keyword));
    for (const CElementRef& r : refs) {
        auto t = std::make_unique<CToken>();
        t->m_nClass = tcObject;
        t->m_nKind = r.m_nKind;
        t->m_nObjectId = r.m_nId;
        m->m_tokens.AddTail(std::move(t));
    }
    return m;
}

// Selects the element through its list entry, as the panel does, and returns the editor's verdict
// on what holds it.
ReferenceUse UseOf(RecordingEditor& ed, int listKind, const std::string& name)
{
    ed.SelectFromList(listKind, name);
    return ed.FindReferenceUse();
}

} // namespace

// Two curves share the name "C", with ids 1 and 2. Selection by name settles on the later one, so
// its id, pointer and text are the ones reported.
TEST(EditingSelection, LastOfTwoEqualNamesWins)
{
    RecordingEditor ed;
    for (int id : {1, 2}) {
        CMyCurve* c = ed.m_scenario.m_curves.AddTail(std::make_unique<CMyCurve>());
        c->m_nId = id;
        c->m_strName = "C";
        c->m_strText = "cercle " + std::to_string(id);
    }
    ed.Select(okCurve, "C");
    EXPECT_EQ(ed.GetSelKind(), okCurve);
    EXPECT_EQ(ed.GetSelId(), 2);
    EXPECT_EQ(ed.SelectedElement(okCurve), ed.m_scenario.m_curves[1].get());
    EXPECT_EQ(ed.GetRefName(), "C");
    EXPECT_EQ(ed.GetRefText(), "cercle 2");
    // When the lookup finds nothing, the selection is cleared to kind 0 and id 0. It is not left
    // on the previous curve.
    ed.Select(okCurve, "c"); // case counts: nothing of that name
    EXPECT_EQ(ed.GetSelKind(), 0);
    EXPECT_EQ(ed.GetSelId(), 0);
    EXPECT_EQ(ed.SelectedElement(okCurve), nullptr);
}

TEST(EditingSelection, DescriptionsFollowTheLastSelection)
{
    RecordingEditor ed;
    ed.Point("A", "point A");
    ed.Point("B");
    Add(ed, okHorizontal, "H", {{1, "A"}});
    Add(ed, okCurve, "C", {{1, "A"}, {1, "B"}}, 1);
    // The horizontal is stored in m_parallels, which is where the new text lands. It is found when
    // it is selected under okParallel, and the kind reported is the one used for the selection.
    ed.Select(okParallel, "H"); // a horizontal, selected as a parallel
    EXPECT_EQ(ed.GetSelKind(), okParallel);
    ed.Type("H", "ligne horizontale");
    EXPECT_TRUE(ed.ModifyDescription());
    EXPECT_EQ(ed.m_scenario.m_parallels[0]->m_strText, "ligne horizontale");

    // C is selected and then A. ModifyDescription applies only to the last selection, so C keeps
    // "texte de C" and exactly one modified notice is sent.
    ed.Select(okCurve, "C");
    ed.Select(okPoint, "A");
    ed.Type("A", "nouveau");
    const int before = ed.modifiedNotices;
    EXPECT_TRUE(ed.ModifyDescription());
    EXPECT_EQ(ed.m_scenario.m_points[0]->m_strText, "nouveau");
    EXPECT_EQ(ed.m_scenario.m_curves[0]->m_strText, "texte de C");
    EXPECT_EQ(ed.modifiedNotices, before + 1);

    // With nothing selected the fields show the placeholders " " and ".". ModifyDescription then
    // returns false and sends no notice.
    ed.Select(okPoint, ""); // no entry of the point list: nothing selected
    EXPECT_EQ(ed.GetSelKind(), 0);
    EXPECT_EQ(ed.GetRefName(), " ");
    EXPECT_EQ(ed.GetRefText(), ".");
    EXPECT_FALSE(ed.ModifyDescription());
    EXPECT_EQ(ed.modifiedNotices, before + 1);
}

// G is committed with anchor A. G2 is left pending with its own composition: file n.lay, 5 points,
// colour 5. Every case edits G while G2 waits, and G2 must keep both its object and its
// composition.
TEST(EditingSelection, EditingALayerGroupKeepsThePendingGroupAndNeverLowersItsPoints)
{
    RecordingEditor ed;
    ed.Point("A");
    ed.Point("B");
    Add(ed, okLayerPoint, "G", {{1, "A"}}); // 3 points, colour 4, two files
    ed.Type("G2");
    ed.prompts.compositions = {{true, {"n.lay"}, 5, 5}};
    ASSERT_TRUE(ed.AddElement(okLayerPoint));
    CLayerList* pending = ed.Pending<CLayerList>();

    // The cases run in order on the same group, each starting from the result of the one before.
    // For example, the third case asks for 9 points but finds 6 and keeps them, because its empty
    // file list rejects the whole edit.
    struct Case {
        ScriptedPrompts::Composition edit;
        std::vector<std::string> files;
        int32_t points, colour;
    } cases[] = {
        {{true, {"c.lay"}, 2, 3}, {"c.lay"}, 3, 3},            // points never lowered
        {{true, {"c.lay", "d.lay"}, 6, 1}, {"c.lay", "d.lay"}, 6, 1},
        {{true, {}, 9, 2}, {"c.lay", "d.lay"}, 6, 1},          // no file left: unchanged
        {{false, {"x.lay"}, 9, 2}, {"c.lay", "d.lay"}, 6, 1},  // "Annuler": unchanged
    };
    for (const Case& c : cases) {
        ed.Select(okLayerPoint, "G");
        ed.Type("G", "groupe");
        // Only the composition of the current case is queued, so each ModifyDescription consumes
        // exactly one answer.
        ed.prompts.compositions = {c.edit};
        EXPECT_TRUE(ed.ModifyDescription());
        const CLayerList& g = *ed.m_scenario.m_layerLists[0];
        EXPECT_EQ(g.m_files, c.files);
        EXPECT_EQ(g.m_nFiles, static_cast<int32_t>(c.files.size()));
        EXPECT_EQ(g.m_nPoints, c.points);
        EXPECT_EQ(g.m_nColour, c.colour);
        // The description is applied on every pass, even when the composition was rejected or
        // cancelled.
        EXPECT_EQ(g.m_strText, "groupe");
        // The anchor stays point A (id 1) and the group keeps id 1 through every edit.
        EXPECT_EQ(g.m_nAnchorId, 1);
        EXPECT_EQ(g.m_nId, 1);
        EXPECT_EQ(ed.Pending<CLayerList>(), pending);
    }
    // Picking B gives the pending G2 its anchor. The commit then appends it second, with the n.lay
    // file and the 5 points queued before the edits.
    EXPECT_TRUE(ed.Pick(okPoint, "B"));
    ASSERT_TRUE(ed.CommitPending());
    ASSERT_EQ(ed.m_scenario.m_layerLists.size(), 2u);
    EXPECT_EQ(ed.m_scenario.m_layerLists[1]->m_files, (std::vector<std::string>{"n.lay"}));
    EXPECT_EQ(ed.m_scenario.m_layerLists[1]->m_nPoints, 5);
}

// The holders are: X on A and B, measure M1 on points 1 and 3 (A and C), and the scale on points 2
// and 3 (B and C). The case table shows the precedence: another element before a measure, a
// measure before the scale.
TEST(EditingUse, TheThreeRefusalsInTheirOrder)
{
    RecordingEditor ed;
    ed.Point("A");
    ed.Point("B");
    ed.Point("C");
    Add(ed, okAxis2, "X", {{1, "A"}, {1, "B"}});
    AddMeasure(ed.m_scenario, "M1", {{1, 1}, {1, 3}});
    ed.m_scenario.m_scale.m_nId1 = 2;
    ed.m_scenario.m_scale.m_nId2 = 3;

    struct Case {
        int kind;
        const char* name;
        ReferenceUse use;
        const char* message;
    } cases[] = {
        {okPoint, "A", ruReference, kByReference}, // by X, and in M1
        {okPoint, "B", ruReference, kByReference}, // by X, and the scale
        {okPoint, "C", ruMeasure, kByMeasure},     // in M1, and the scale
        {okAxis2, "X", ruNone, nullptr},
    };
    // Each refusal shows exactly one message and leaves the queued false answer unconsumed. Only
    // the free axis X reaches the confirmation, where false cancels the removal.
    for (const Case& c : cases) {
        EXPECT_EQ(UseOf(ed, c.kind, c.name), c.use) << c.name;
        ed.prompts.messages.clear();
        ed.prompts.confirmAnswers = {false};
        EXPECT_FALSE(ed.DeleteReference());
        if (c.message) {
            ASSERT_EQ(ed.prompts.messages.size(), 1u);
            EXPECT_EQ(ed.prompts.messages[0].text, c.message);
            EXPECT_FALSE(ed.prompts.confirmAnswers.empty()); // no confirmation asked
            ed.prompts.confirmAnswers.clear();
        } else {
            EXPECT_TRUE(ed.prompts.messages.empty());
        }
    }
    // The last question asked is the one for X, the final case.
    EXPECT_EQ(ed.prompts.confirmations.back(), "Voulez-vous vraiment suprimer la référence: X?");
    EXPECT_EQ(ed.m_scenario.m_axes2.size(), 1u); // Cancel removed nothing

    // Once X is gone A is held by the measure only, B by the scale only.
    ed.Select(okAxis2, "X");
    // Confirming removes X. After that, A is held only through M1 and B only through the scale.
    ed.prompts.confirmAnswers = {true};
    ASSERT_TRUE(ed.DeleteReference());
    EXPECT_EQ(UseOf(ed, okPoint, "A"), ruMeasure);
    EXPECT_EQ(UseOf(ed, okPoint, "B"), ruScale);
    // With both scale ids at 0, neither matches B's id 2, so B is free.
    ed.m_scenario.m_scale.m_nId1 = ed.m_scenario.m_scale.m_nId2 = 0;
    EXPECT_EQ(UseOf(ed, okPoint, "B"), ruNone);
}

TEST(EditingUse, WhatCountsAsAnotherReference)
{
    struct Case {
        const char* what;
        std::function<void(RecordingEditor&)> build;
        int kind;
        const char* name;
        ReferenceUse use;
    };
    // Each case adds holders on top of points A to E (ids 1 to 5), then queries one element by
    // list kind and name.
    std::vector<Case> cases = {
        {"polygon start", [](RecordingEditor& ed) { Add(ed, okPolygon, "PG", {{1, "A"}}); }, okPoint, "A", ruReference},
        {"fitted ellipse start", [](RecordingEditor& ed) { Add(ed, okEllipse, "EF", {{1, "A"}}, 1); }, okPoint, "A",
         ruReference},
        {"layer anchor", [](RecordingEditor& ed) { Add(ed, okLayerPoint, "G", {{1, "A"}}); }, okPoint, "A",
         ruReference},
        {"five-point ellipse",
         [](RecordingEditor& ed) {
             // A is the fifth pick of the ellipse, after B, C, D and E, and it still counts as
             // held.
             Add(ed, okEllipse, "E5", {{1, "B"}, {1, "C"}, {1, "D"}, {1, "E"}, {1, "A"}}, 0);
         },
         okPoint, "A", ruReference},
        {"circle centre", [](RecordingEditor& ed) { Add(ed, okCurve, "K", {{1, "A"}, {1, "B"}}, 1); }, okPoint, "A",
         ruReference},
        {"arrow's line",
         [](RecordingEditor& ed) {
             Add(ed, okAxis2, "X", {{1, "B"}, {1, "C"}});
             // The arrow picks the axis under kind 2. The check then finds X held through the
             // arrow's line.
             Add(ed, okArrow, "F", {{2, "X"}});
         },
         okAxis2, "X", ruReference},
        {"intersection of a horizontal",
         [](RecordingEditor& ed) {
             Add(ed, okHorizontal, "H", {{1, "B"}});
             Add(ed, okVertical, "V", {{1, "C"}});
             // V is then queried through the parallel list, where the vertical is found, and the
             // intersection holds it.
             Add(ed, okIntersec, "I", {{5, "H"}, {5, "V"}});
         },
         okParallel, "V", ruReference},
        {"the element being picked",
         [](RecordingEditor& ed) {
             ed.Type("P");
             // The middle is only pending when A is checked, yet the pick already counts as a
             // holder.
             ASSERT_TRUE(ed.AddElement(okMiddle));
             ASSERT_TRUE(ed.Pick(okPoint, "A"));
         },
         okPoint, "A", ruReference},
        {"point 257 is not point 1",
         [](RecordingEditor& ed) {
             // B becomes id 257. A measure naming 257 must not hold A, whose id is 1, because ids
             // are matched whole.
             ed.m_scenario.m_points[1]->m_nId = 257;
             AddMeasure(ed.m_scenario, "M", {{1, 257}});
         },
         okPoint, "A", ruNone},
        {"point 1 is not point 257",
         [](RecordingEditor& ed) {
             // The reverse case: a measure naming 1 must not hold B once B bears 257.
             ed.m_scenario.m_points[1]->m_nId = 257;
             AddMeasure(ed.m_scenario, "M", {{1, 1}});
         },
         okPoint, "B", ruNone},
        {"a layer point is no point",
         [](RecordingEditor& ed) { AddMeasure(ed.m_scenario, "M", {{14, 257}}); }, okPoint, "A", ruNone},
        {"nothing", [](RecordingEditor&) {}, okPoint, "A", ruNone},
    };
    // A fresh editor per case keeps the holders of one case out of the next.
    for (const Case& c : cases) {
        RecordingEditor ed;
        for (const char* n : {"A", "B", "C", "D", "E"})
            ed.Point(n);
        c.build(ed);
        EXPECT_EQ(UseOf(ed, c.kind, c.name), c.use) << c.what;
    }
}

TEST(EditingUse, LayerGroupsAreUsedThroughTheirPoints)
{
    RecordingEditor ed;
    for (const char* n : {"A", "B", "C"})
        ed.Point(n);
    // The groups get ids 1 to 3 in order, anchored on A, B and C.
    Add(ed, okLayerPoint, "G1", {{1, "A"}});
    Add(ed, okLayerPoint, "G2", {{1, "B"}});
    Add(ed, okLayerPoint, "G3", {{1, "C"}});
    // Layer-point ids carry the group below 256 and the point number times 256. So 515 holds G3
    // and leaves G2 free.
    AddMeasure(ed.m_scenario, "M", {{14, 3 + 256 * 2}}); // point 2 of group 3: 515
    EXPECT_EQ(UseOf(ed, okLayerPoint, "G3"), ruMeasure);
    EXPECT_EQ(UseOf(ed, okLayerPoint, "G2"), ruNone);
    ed.Select(okLayerPoint, "G3");
    // The measure's refusal comes first, so DeleteReference fails with kByMeasure before it asks
    // anything.
    EXPECT_FALSE(ed.DeleteReference()); // no confirmation is asked
    EXPECT_EQ(ed.prompts.LastMessage(), kByMeasure);

    // A middle of a layer point of G1 holds G1.
    ed.Point("D");
    // 3.0 answers the point number asked when a layer group is picked. The middle's first
    // reference therefore becomes group 1 plus 3 × 256, which is 769.
    ed.prompts.valueAnswers = {3.0};
    Add(ed, okMiddle, "MI", {{14, "G1"}, {1, "D"}});
    EXPECT_EQ(ed.m_scenario.m_middles[0]->m_ref1, (CElementRef{14, 1 + 768}));
    // The middle holds G1 as an ordinary element reference, which takes precedence over any
    // measure.
    EXPECT_EQ(UseOf(ed, okLayerPoint, "G1"), ruReference);
}

TEST(EditingRemove, ConfirmedRemovalSelectsTheFirstPoint)
{
    RecordingEditor ed;
    ed.Point("A", "le premier");
    ed.Point("B");
    Add(ed, okAxis2, "X", {{1, "A"}, {1, "B"}});
    Add(ed, okAxis2, "Y", {{1, "B"}, {1, "A"}});
    // X has id 1 and Y has id 2. Removing X leaves only Y, which keeps its id.
    ed.Select(okAxis2, "X");
    ed.prompts.confirmAnswers = {true};
    const int before = ed.modifiedNotices;
    ASSERT_TRUE(ed.DeleteReference());
    EXPECT_EQ(ed.prompts.confirmations.back(), "Voulez-vous vraiment suprimer la référence: X?");
    ASSERT_EQ(ed.removed.size(), 1u);
    // The removal notice carries kind 2, the kind used when picking the axes, together with the
    // removed name.
    EXPECT_EQ(ed.removed[0], (std::pair<int, std::string>{2, "X"}));
    ASSERT_EQ(ed.m_scenario.m_axes2.size(), 1u);
    EXPECT_EQ(ed.m_scenario.m_axes2[0]->m_nId, 2);
    EXPECT_EQ(ed.CountOf(okAxis2), 1);
    EXPECT_EQ(ed.SelectedElement(okAxis2), nullptr);
    // After a confirmed removal the selection moves to the first point (A, id 1), and the fields
    // show A's name and text.
    EXPECT_EQ(ed.GetSelKind(), okPoint);
    EXPECT_EQ(ed.GetSelId(), 1);
    EXPECT_EQ(ed.GetRefName(), "A");
    EXPECT_EQ(ed.GetRefText(), "le premier");
    EXPECT_EQ(ed.modifiedNotices, before + 1);
    // Y (id 2) is last: the next axis takes 3; with Y gone it takes 2 again.
    EXPECT_EQ(ed.NextIdOf(okAxis2), 3);
    ed.Select(okAxis2, "Y");
    ed.prompts.confirmAnswers = {true};
    ASSERT_TRUE(ed.DeleteReference());
    // With both axes gone the list is empty, so the next id starts again at 1.
    EXPECT_EQ(ed.NextIdOf(okAxis2), 1);
}

TEST(EditingRemove, IdsAfterRemovals)
{
    RecordingEditor ed;
    // The ids are 1, 2 and 3. A new id is the last element's id plus 1, not the count plus 1 and
    // not the lowest free id.
    for (const char* n : {"P1", "P2", "P3"})
        ed.Point(n);
    ed.Select(okPoint, "P2");
    ed.prompts.confirmAnswers = {true};
    ASSERT_TRUE(ed.DeleteReference());
    // P2 is gone but P3 (id 3) is last, so P4 takes 4 and the gap at 2 stays.
    EXPECT_EQ(ed.Point("P4")->m_nId, 4); // the gap stays
    ed.Select(okPoint, "P4");
    ed.prompts.confirmAnswers = {true};
    ASSERT_TRUE(ed.DeleteReference());
    // Removing P4 makes P3 last again, so P5 takes 4.
    EXPECT_EQ(ed.Point("P5")->m_nId, 4); // the last one's id comes back
    std::vector<int32_t> ids;
    for (const auto& p : ed.m_scenario.m_points)
        ids.push_back(p->m_nId);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 4}));
}

TEST(EditingRemove, TheLastPointLeavesNothingSelected)
{
    RecordingEditor ed;
    ed.Point("SEUL", "le seul");
    // RefreshFromScenario selects the first point, as an open does, so there is something to
    // remove without an explicit Select.
    ed.RefreshFromScenario(); // as after an open: the first point selected
    EXPECT_EQ(ed.GetSelKind(), okPoint);
    EXPECT_EQ(ed.GetRefName(), "SEUL");
    ed.prompts.confirmAnswers = {true};
    ASSERT_TRUE(ed.DeleteReference());
    EXPECT_TRUE(ed.m_scenario.m_points.empty());
    EXPECT_EQ(ed.CountOf(okPoint), 0);
    // With no point left to move to, the selection is cleared. The fields are not refreshed,
    // though.
    EXPECT_EQ(ed.GetSelKind(), 0);
    EXPECT_EQ(ed.GetSelId(), 0);
    EXPECT_EQ(ed.SelectedElement(okPoint), nullptr);
    EXPECT_EQ(ed.GetRefName(), "SEUL"); // the fields still show it
    // "Supression" again: nothing selected, nothing asked, nothing removed.
    const size_t asked = ed.prompts.confirmations.size();
    // With nothing selected, DeleteReference returns false before asking a question or showing a
    // message.
    EXPECT_FALSE(ed.DeleteReference());
    EXPECT_EQ(ed.prompts.confirmations.size(), asked);
    EXPECT_TRUE(ed.prompts.messages.empty());
    EXPECT_EQ(ed.PickReference(), false);
}

TEST(EditingRemove, WithoutAMatchingIdNothingGoes)
{
    RecordingEditor ed;
    ed.Point("A");
    ed.Point("B");
    ed.Select(okPoint, "B");
    // B's id becomes 9 after it was selected with id 2. RemoveReference looks the element up by
    // the selected kind and id, finds no match and removes nothing.
    ed.m_scenario.m_points[1]->m_nId = 9; // no element bears the selected id any more
    ed.RemoveReference();
    EXPECT_EQ(ed.m_scenario.m_points.size(), 2u);
    EXPECT_EQ(ed.CountOf(okPoint), 2);
    // The fields are still refreshed to the first point even though nothing was removed.
    EXPECT_EQ(ed.GetRefName(), "A");
}

TEST(EditingLifeCycle, NewScenarioWhilePendingStartsEmpty)
{
    // Three pending states are tried: an axis being picked, a layer group being picked, and
    // (marked 1) the scale being picked with smTwoPoints.
    for (int pending : {int(okAxis2), int(okLayerPoint), 1}) {
        RecordingEditor ed;
        ed.m_nScenarioDlgHeight = 120;
        ed.Point("A");
        ed.Point("B");
        ed.m_scenario.m_strName = "Hanche";
        AddMeasure(ed.m_scenario, "M", {{1, 1}});
        ed.RefreshFromScenario();
        if (pending == 1) {
            ed.StartScale(smTwoPoints);
            ASSERT_TRUE(ed.Pick(okPoint, "A"));
        } else {
            ed.Type("NEW");
            // A layer group asks for its composition on AddElement, so one accepted answer is
            // queued.
            if (pending == okLayerPoint)
                ed.prompts.compositions = {{true, {"a.lay"}, 1, 1}};
            ASSERT_TRUE(ed.AddElement(pending));
            ASSERT_TRUE(ed.Pick(okPoint, "A"));
        }
        const int modified = ed.modifiedNotices;
        // NewScenario closes the pick dialog once and sends no modified notice. It also drops
        // every pending element and the pending scale.
        ed.NewScenario();
        EXPECT_EQ(ed.picksClosed, 1);
        EXPECT_EQ(ed.modifiedNotices, modified);
        EXPECT_EQ(ed.GetPendingKind(), 0);
        EXPECT_FALSE(ed.IsScalePending());
        EXPECT_FALSE(ed.Pending<CAxis_2>() || ed.Pending<CLayerList>());
        // The reset scenario is named "Aucun" and has text " ". It has no elements or measures,
        // and its scale points at no point.
        EXPECT_EQ(ed.m_scenario.m_strName, "Aucun");
        EXPECT_EQ(ed.m_scenario.m_strText, " ");
        EXPECT_TRUE(ed.m_scenario.m_points.empty() && ed.m_scenario.m_measures.empty());
        EXPECT_EQ(ed.CountOf(okPoint), 0);
        EXPECT_EQ(ed.GetMeasureCount(), 0);
        EXPECT_EQ(ed.GetCurMeasure(), 0);
        EXPECT_EQ(ed.GetMeasure(), nullptr);
        EXPECT_EQ(ed.GetTokens(), nullptr);
        EXPECT_EQ(ed.SelectedElement(okPoint), nullptr);
        EXPECT_EQ(ed.GetSelKind(), 0);
        EXPECT_EQ(ed.GetSelId(), 0);
        EXPECT_EQ(ed.GetRefName(), " ");
        EXPECT_EQ(ed.GetRefText(), ".");
        EXPECT_EQ(ed.m_scenario.m_scale.m_nId1, 0);
        // The scenario dialog height belongs to the editor, not to the scenario, so the reset
        // keeps it.
        EXPECT_EQ(ed.m_nScenarioDlgHeight, 120);
        // A stray pick or commit from the old pick dialog reaches nothing.
        ed.Point("Z");
        ed.Select(okPoint, "Z");
        // Even with a new point selected, a pick or commit from the old dialog finds nothing
        // pending and fails. A new AddElement starts normally.
        EXPECT_FALSE(ed.PickReference());
        EXPECT_FALSE(ed.CommitPending());
        EXPECT_TRUE(ed.m_scenario.m_axes2.empty() && ed.m_scenario.m_layerLists.empty());
        ed.Type("X2");
        EXPECT_TRUE(ed.AddElement(okAxis2));
    }
}

namespace {

// Serializes into an empty archive and returns its bytes. The save tests compare these buffers
// byte for byte.
std::vector<uint8_t> Write(CScenario& s)
{
    CArchive ar;
    s.Serialize(ar);
    return ar.Buffer();
}

// A scenario with every kind, built by the editor's operations.
void BuildAll(RecordingEditor& ed)
{
    // Every kind is built through the editor's own picks. Measure D1 and the scale are set by
    // hand.
    ed.m_scenario.m_strName = "Essai";
    ed.m_scenario.m_strText = "Bassin face";
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G0"})
        ed.Point(n, std::string("point ") + n);
    // m_points[2] is C. Its text is replaced by a non-ASCII byte so that the round trip of raw
    // text bytes is exercised.
    ed.m_scenario.m_points[2]->m_strText = "t\xEAte"; // a code page 1252 byte
    Add(ed, okAxis2, "X", {{1, "A"}, {1, "B"}});
    Add(ed, okAxis4, "X4", {{1, "A"}, {1, "B"}, {1, "C"}, {1, "D"}});
    Add(ed, okPerpend, "PP", {{1, "C"}, {2, "X"}});
    Add(ed, okParallel, "PA", {{1, "D"}, {3, "X4"}});
    Add(ed, okHorizontal, "H", {{1, "A"}});
    Add(ed, okVertical, "V", {{1, "B"}});
    Add(ed, okMiddle, "M", {{1, "A"}, {1, "C"}});
    Add(ed, okIntersec, "I", {{2, "X"}, {4, "PP"}});
    // Mode 0 with three references, the third being the middle M picked under kind 6. KC uses mode
    // 1 with intersection I (kind 7) and point D.
    Add(ed, okCurve, "K3", {{1, "A"}, {1, "B"}, {6, "M"}}, 0);
    Add(ed, okCurve, "KC", {{7, "I"}, {1, "D"}}, 1);
    Add(ed, okArrow, "FL", {{5, "H"}});
    // The fifth pick is the arrow FL under kind 9, so an ellipse reference need not be a point.
    Add(ed, okEllipse, "E5", {{1, "A"}, {1, "B"}, {1, "C"}, {1, "D"}, {9, "FL"}}, 0);
    Add(ed, okEllipse, "EF", {{1, "E"}}, 1);
    Add(ed, okPolygon, "PG", {{1, "F"}});
    Add(ed, okLayerPoint, "GR", {{1, "G0"}});
    // 2.0 answers the point number asked when GR is picked. PL's point therefore becomes group 1
    // plus 2 × 256.
    ed.prompts.valueAnswers = {2.0};
    Add(ed, okPerpend, "PL", {{14, "GR"}, {12, "E5"}});
    // D1 names point 1 and point 2 of group 1 (1 + 512). The scale is defined on points 1 and 2
    // with value 30.
    AddMeasure(ed.m_scenario, "D1", {{1, 1}, {14, 1 + 512}});
    ed.m_scenario.m_scale.m_nId1 = 1;
    ed.m_scenario.m_scale.m_nId2 = 2;
    ed.m_scenario.m_scale.m_nDefined = 1;
    ed.m_scenario.m_scale.m_dValue = 30.0;
}

// Compares the fields every element shares: id, state, name and text.
void ExpectHeader(const CElement& a, const CElement& b)
{
    EXPECT_EQ(a.m_nId, b.m_nId);
    EXPECT_EQ(a.m_nState, b.m_nState);
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_strText, b.m_strText);
}

// Field by field; the fields of each class as the model declares them.
#define SAME(field) EXPECT_EQ(a.field, b.field) << a.m_strName
// There is one overload per stored class, chosen by ExpectSameList's element type. Ellipses and
// polygons compare only the count of their vertices.
void ExpectSame(const CMyPoint& a, const CMyPoint& b)
{
    ExpectHeader(a, b);
    SAME(m_pt);
}
void ExpectSame(const CAxis_2& a, const CAxis_2& b)
{
    ExpectHeader(a, b);
    SAME(m_ref1);
    SAME(m_ref2);
}
void ExpectSame(const CAxis_4& a, const CAxis_4& b)
{
    ExpectHeader(a, b);
    SAME(m_refs);
}
void ExpectSame(const CPerpend& a, const CPerpend& b)
{
    ExpectHeader(a, b);
    SAME(m_point);
    SAME(m_line);
}
void ExpectSame(const CParallel& a, const CParallel& b)
{
    ExpectHeader(a, b);
    SAME(m_point);
    SAME(m_line);
}
void ExpectSame(const CMiddle& a, const CMiddle& b)
{
    ExpectHeader(a, b);
    SAME(m_ref1);
    SAME(m_ref2);
}
void ExpectSame(const CIntersec& a, const CIntersec& b)
{
    ExpectHeader(a, b);
    SAME(m_ref1);
    SAME(m_ref2);
}
void ExpectSame(const CMyCurve& a, const CMyCurve& b)
{
    ExpectHeader(a, b);
    SAME(m_nMode);
    SAME(m_refs);
    SAME(m_centre);
}
void ExpectSame(const CArrow& a, const CArrow& b)
{
    ExpectHeader(a, b);
    SAME(m_nLineKind);
    SAME(m_nLineId);
    SAME(m_dLength);
}
void ExpectSame(const CEllipse& a, const CEllipse& b)
{
    ExpectHeader(a, b);
    SAME(m_nMode);
    SAME(m_nStartId);
    SAME(m_refs);
    SAME(m_vertices.size());
}
void ExpectSame(const CPolygon& a, const CPolygon& b)
{
    ExpectHeader(a, b);
    SAME(m_nStartId);
    SAME(m_vertices.size());
}
void ExpectSame(const CLayerList& a, const CLayerList& b)
{
    ExpectHeader(a, b);
    EXPECT_EQ(a.m_nFiles, b.m_nFiles);
    EXPECT_EQ(a.m_files, b.m_files);
    EXPECT_EQ(a.m_nSelected, b.m_nSelected);
    EXPECT_EQ(a.m_dRotation, b.m_dRotation);
    EXPECT_EQ(a.m_nMirror, b.m_nMirror);
    EXPECT_EQ(a.m_nAnchorId, b.m_nAnchorId);
    EXPECT_EQ(a.m_nPoints, b.m_nPoints);
    EXPECT_EQ(a.m_nColour, b.m_nColour);
}
void ExpectSame(const CMeasure& a, const CMeasure& b)
{
    ExpectHeader(a, b);
    // ASSERT returns from this helper on a size mismatch, so the loop never indexes past the
    // shorter token list.
    ASSERT_EQ(a.m_tokens.size(), b.m_tokens.size());
    for (size_t i = 0; i < a.m_tokens.size(); ++i) {
        const CToken &x = *a.m_tokens[i], &y = *b.m_tokens[i];
        EXPECT_EQ(x.m_nClass, y.m_nClass);
        EXPECT_EQ(x.m_nFunction, y.m_nFunction);
        EXPECT_EQ(x.m_nKind, y.m_nKind);
        EXPECT_EQ(x.m_nObjectId, y.m_nObjectId);
    }
}

#undef SAME

// The sizes are asserted first for the same reason. Elements are compared by position, so the list
// order must survive the round trip.
template <class T>
void ExpectSameList(const CObList<T>& a, const CObList<T>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ExpectSame(*a[i], *b[i]);
}

} // namespace

TEST(EditingSaveAndRead, AScenarioBuiltByTheEditorComesBackEqual)
{
    RecordingEditor ed;
    BuildAll(ed);
    const std::vector<uint8_t> bytes = Write(ed.m_scenario);

    CScenario back;
    CArchive in(bytes);
    back.Serialize(in);
    // No bytes left over shows that the reader consumed exactly what the writer produced.
    EXPECT_EQ(in.Remaining(), 0u);
    const CScenario& s = ed.m_scenario;
    EXPECT_EQ(back.m_strName, "Essai");
    EXPECT_EQ(back.m_strText, "Bassin face");
    ExpectSameList(back.m_points, s.m_points);
    ExpectSameList(back.m_axes2, s.m_axes2);
    ExpectSameList(back.m_axes4, s.m_axes4);
    ExpectSameList(back.m_perpends, s.m_perpends);
    ExpectSameList(back.m_parallels, s.m_parallels);
    ExpectSameList(back.m_middles, s.m_middles);
    ExpectSameList(back.m_intersecs, s.m_intersecs);
    ExpectSameList(back.m_curves, s.m_curves);
    ExpectSameList(back.m_arrows, s.m_arrows);
    ExpectSameList(back.m_ellipses, s.m_ellipses);
    ExpectSameList(back.m_polygons, s.m_polygons);
    ExpectSameList(back.m_layerLists, s.m_layerLists);
    ExpectSameList(back.m_measures, s.m_measures);
    EXPECT_EQ(back.m_scale.m_nId1, 1);
    EXPECT_EQ(back.m_scale.m_nId2, 2);
    EXPECT_EQ(back.m_scale.m_nDefined, 1);
    EXPECT_EQ(back.m_scale.m_dValue, 30.0);

    // A few of the values the picks wrote, as written independently here.
    EXPECT_EQ(back.m_parallels.size(), 3u);
    // These are literal values rather than comparisons with the built scenario, so a pick that
    // stored a wrong value is caught even when saving and reading agree. There are three parallels
    // (PA, H, V): H and V are stored with line id 0 and line kinds 10 and 11.
    EXPECT_EQ(back.m_parallels[1]->m_line, (CElementRef{10, 0}));
    EXPECT_EQ(back.m_parallels[2]->m_line, (CElementRef{11, 0}));
    EXPECT_EQ(back.m_curves[1]->m_centre, (CElementRef{7, 1}));
    EXPECT_EQ(back.m_perpends[1]->m_point, (CElementRef{14, 1 + 2 * 256}));
    EXPECT_EQ(back.m_perpends[1]->m_line, (CElementRef{12, 1}));
    // m_ellipses[1] is EF, started on E (id 5). The group GR is anchored on G0 (id 7).
    EXPECT_EQ(back.m_ellipses[1]->m_nStartId, 5);
    EXPECT_EQ(back.m_layerLists[0]->m_nAnchorId, 7);
    EXPECT_EQ(back.m_points[2]->m_strText, "t\xEAte");

    // Read back by the editor: the first point selected, the first measure current.
    RecordingEditor reader;
    // The open sequence is BeginOpen, then Serialize into the editor's scenario, then
    // RefreshFromScenario. Writing again must reproduce the same bytes.
    reader.BeginOpen();
    CArchive again(bytes);
    reader.m_scenario.Serialize(again);
    reader.RefreshFromScenario();
    EXPECT_EQ(reader.CountOf(okPoint), 7);
    EXPECT_EQ(reader.CountOf(okParallel), 3);
    EXPECT_EQ(reader.CountOf(okCurve), 2);
    EXPECT_EQ(reader.CountOf(okLayerPoint), 1);
    EXPECT_EQ(reader.GetMeasureCount(), 1);
    EXPECT_EQ(reader.GetCurMeasure(), 1);
    EXPECT_EQ(reader.GetMeasure(), reader.m_scenario.m_measures[0].get());
    EXPECT_EQ(reader.GetTokens(), &reader.m_scenario.m_measures[0]->m_tokens);
    EXPECT_EQ(reader.GetSelKind(), okPoint);
    EXPECT_EQ(reader.GetSelId(), 1);
    EXPECT_EQ(reader.GetRefName(), "A");
    EXPECT_EQ(reader.GetRefText(), "point A");
    EXPECT_EQ(Write(reader.m_scenario), bytes);
}

TEST(EditingSaveAndRead, AFailedOpenLeavesAFreshEmptyScenario)
{
    RecordingEditor ed;
    BuildAll(ed);
    std::vector<uint8_t> bytes = Write(ed.m_scenario);
    // Half the bytes make Serialize run out of input and throw CArchiveException.
    bytes.resize(bytes.size() / 2); // a truncated file

    ed.Select(okCurve, "K3");
    ed.Type("NEW");
    ASSERT_TRUE(ed.AddElement(okAxis2));
    // BeginOpen closes the pick dialog, drops the pending axis and clears the curve selection
    // before any reading starts.
    ed.BeginOpen();
    EXPECT_EQ(ed.picksClosed, 1);
    EXPECT_FALSE(ed.Pending<CAxis_2>());
    EXPECT_EQ(ed.SelectedElement(okCurve), nullptr);
    CArchive in(bytes);
    EXPECT_THROW(ed.m_scenario.Serialize(in), CArchiveException);
    // OpenFailed and then RefreshFromScenario leave a scenario named "Aucun" with the scale's
    // defaults: not defined, value 1.0.
    ed.OpenFailed();
    ed.RefreshFromScenario();
    EXPECT_EQ(ed.m_scenario.m_strName, "Aucun");
    EXPECT_EQ(ed.m_scenario.m_strText, " ");
    EXPECT_TRUE(ed.m_scenario.m_points.empty() && ed.m_scenario.m_curves.empty() &&
                ed.m_scenario.m_measures.empty());
    EXPECT_EQ(ed.m_scenario.m_scale.m_nDefined, 0);
    EXPECT_EQ(ed.m_scenario.m_scale.m_dValue, 1.0);
    EXPECT_EQ(ed.CountOf(okPoint), 0);
    EXPECT_EQ(ed.GetSelKind(), 0);
    EXPECT_EQ(ed.GetCurMeasure(), 0);
    EXPECT_EQ(ed.GetRefName(), " ");
    EXPECT_EQ(ed.GetRefText(), ".");
    CScenario fresh;
    fresh.m_strName = "Aucun";
    // Besides the name, the result must serialize exactly as a default CScenario, so no field
    // keeps data from the failed read.
    EXPECT_EQ(Write(ed.m_scenario), Write(fresh));
}
