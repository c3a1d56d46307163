// The allowed-reference table, picking slot by slot with its refusals,
// committing and cancelling.

#include "tests/editor/core/EditingHarness.h"

#include <functional>
#include <map>
#include <set>

namespace {

// The table as written for the pick dialog: per row, what each slot takes.
// "P" the point family, "A" the axis family, "A+12" the axis family and the
// ellipse, "1" a plain point; no entry: nothing.
const std::map<int, std::vector<std::string>> kTable = {
    {2, {"P", "P"}},
    {3, {"P", "P", "P", "P"}},
    {4, {"P", "A+12"}},
    {5, {"P", "A+12"}},
    {6, {"P", "P"}},
    {7, {"A", "A"}},
    {8, {"P", "P", "P"}},
    {9, {"A"}},
    {10, {"P"}},
    {11, {"P"}},
    {12, {"P", "P", "P", "P", "P"}},
    {13, {"1"}},
    {14, {"1"}},
    {15, {"P", "P"}},
    {16, {"1"}},
};

// Turns one table entry into the list kinds it allows. For example, "A+12" gives the axis set plus
// 12, that is {2, 3, 4, 5, 10, 11, 12}. Kinds 12 and 14 are also in the point family, so an
// ellipse or a layer group can fill a "P" slot.
std::set<int> KindsOf(const std::string& entry)
{
    const std::set<int> points{1, 6, 7, 8, 9, 12, 13, 14};
    const std::set<int> axes{2, 3, 4, 5, 10, 11};
    if (entry == "P")
        return points;
    if (entry == "A")
        return axes;
    if (entry == "A+12") {
        std::set<int> s = axes;
        s.insert(12);
        return s;
    }
    if (entry == "1")
        return {1};
    // Any other entry gives the empty set, so a slot written with an unknown code allows nothing.
    return {};
}

// A scenario with one reference of each kind, built through the editor:
// points A to F (ids 1 to 6), middle M, intersection I, circle C, arrow F1,
// ellipse EL (five points), polygon PG, layer group G (4 points), axes X and Y,
// perpendicular PP, parallel PA, horizontal H.
void Build(RecordingEditor& ed)
{
    // The points are made first and in this order, so A to F get ids 1 to 6; the later
    // expectations, such as D being id 4, rest on that order.
    for (const char* name : {"A", "B", "C0", "D", "E", "F"})
        ASSERT_NE(ed.Point(name), nullptr);
    // Queues exactly the answers AddElement will ask for this kind before calling it: a mode for
    // curves and ellipses, a length for arrows, a composition for layer groups. ScriptedPrompts
    // fails on an unqueued question and, when destroyed, on a leftover answer. A mode of -1 queues
    // no mode.
    auto element = [&](int kind, const char* name, std::vector<std::pair<int, const char*>> picks, int mode = -1) {
        ed.Type(name);
        if (mode >= 0)
            ed.prompts.modeAnswers.push_back(mode);
        if (kind == okArrow)
            ed.prompts.valueAnswers.push_back(10.0);
        // The group G gets four points and colour 2. Its anchor, picked below, is F.
        if (kind == okLayerPoint)
            ed.prompts.compositions.push_back({true, {"a.lay"}, 4, 2});
        ASSERT_TRUE(ed.AddElement(kind)) << name;
        for (auto [k, n] : picks)
            ASSERT_TRUE(ed.Pick(k, n)) << name << " " << n;
        ASSERT_TRUE(ed.CommitPending()) << name;
    };
    element(okAxis2, "X", {{1, "A"}, {1, "B"}});
    element(okAxis2, "Y", {{1, "C0"}, {1, "D"}});
    element(okMiddle, "M", {{1, "A"}, {1, "C0"}});
    element(okIntersec, "I", {{2, "X"}, {2, "Y"}});
    // Curve mode 0 takes three points, here A, B and D, so its third reference is {1, 4}.
    element(okCurve, "C", {{1, "A"}, {1, "B"}, {1, "D"}}, 0);
    element(okArrow, "F1", {{2, "X"}});
    element(okEllipse, "EL", {{1, "A"}, {1, "B"}, {1, "C0"}, {1, "D"}, {6, "M"}}, 0);
    element(okPerpend, "PP", {{1, "B"}, {2, "Y"}});
    element(okParallel, "PA", {{1, "C0"}, {2, "X"}});
    // The horizontal is stored as the second parallel, id 2, with line {10, 0}; that is why
    // CountOf(okParallel) is 2 after Build.
    element(okHorizontal, "H", {{1, "D"}});
    // PG starts at E and G is anchored at F. This makes E and F the points the served-point test
    // expects to be refused.
    element(okPolygon, "PG", {{1, "E"}});
    element(okLayerPoint, "G", {{1, "F"}});
}

// The name each list kind offers in the scenario Build makes; the points A
// to D serve nothing that a pick refuses.
const std::map<int, const char*> kCandidate = {
    {1, "A"}, {2, "X"}, {4, "PP"}, {5, "PA"}, {6, "M"}, {7, "I"}, {8, "C"}, {9, "F1"}, {12, "EL"}, {13, "PG"},
};

} // namespace

TEST(EditingPickTable, EveryRowSlotAndKind)
{
    // Rows 0 to 17, slots 0 to 7 and kinds -1 to 15 all reach past the table, so every
    // out-of-range combination must be refused too.
    for (int row = 0; row <= 17; ++row) {
        auto it = kTable.find(row);
        for (int slot = 0; slot <= 7; ++slot) {
            std::set<int> expected;
            // Slots count from 1: slot s reads entry s - 1. Slot 0, and any slot past the row's
            // size, expects nothing; for example, row 13 slot 2 is empty.
            if (it != kTable.end() && slot >= 1 && slot <= static_cast<int>(it->second.size()))
                expected = KindsOf(it->second[static_cast<size_t>(slot) - 1]);
            std::vector<int> listed;
            for (int kind = -1; kind <= 15; ++kind) {
                EXPECT_EQ(CKalpenEditing::IsReferenceAllowed(row, slot, kind), expected.count(kind) == 1)
                    << "row " << row << " slot " << slot << " kind " << kind;
                if (expected.count(kind))
                    listed.push_back(kind);
            }
            // The kinds are visited upward from -1, so AllowedKinds must list its kinds in
            // ascending order and without duplicates.
            EXPECT_EQ(CKalpenEditing::AllowedKinds(row, slot), listed) << row << " " << slot;
        }
        // Rows missing from kTable, such as 0, 1 and 17, must report zero slots.
        EXPECT_EQ(CKalpenEditing::SlotCountOf(row), it == kTable.end() ? 0 : static_cast<int>(it->second.size()));
    }
}

// The row depends on the mode as well as the kind. A curve in mode 0 uses row 8 with three point
// slots, while mode 1 uses row 15 with two. Kinds 0 and 1 map to row 0, which has no slots.
TEST(EditingPickTable, RowsOfThePendingKinds)
{
    struct Case {
        int kind, mode, row;
    } cases[] = {{okCurve, 0, 8},      {okCurve, 1, 15},     {okEllipse, 0, 12}, {okEllipse, 1, 16},
                 {okAxis2, 1, 2},      {okLayerPoint, 0, 14}, {okHorizontal, 0, 10}, {1, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CKalpenEditing::PickRow(c.kind, c.mode), c.row) << c.kind << " " << c.mode;
}

TEST(EditingPick, BuiltElementsHoldTheirReferences)
{
    RecordingEditor ed;
    Build(ed);
    const CScenario& s = ed.m_scenario;
    // References are stored as {list kind, id}, so X through A and B holds {1, 1} and {1, 2}.
    EXPECT_EQ(s.m_axes2[0]->m_ref1, (CElementRef{1, 1}));
    EXPECT_EQ(s.m_axes2[0]->m_ref2, (CElementRef{1, 2}));
    EXPECT_EQ(s.m_intersecs[0]->m_ref1, (CElementRef{2, 1}));
    EXPECT_EQ(s.m_intersecs[0]->m_ref2, (CElementRef{2, 2}));
    EXPECT_EQ(s.m_curves[0]->m_nMode, 0);
    EXPECT_EQ(s.m_curves[0]->m_refs[2], (CElementRef{1, 4}));
    // The arrow keeps its line as a separate kind and id, not as a CElementRef, plus the length
    // 10.0 queued in Build.
    EXPECT_EQ(s.m_arrows[0]->m_nLineKind, 2);
    EXPECT_EQ(s.m_arrows[0]->m_nLineId, 1);
    EXPECT_EQ(s.m_arrows[0]->m_dLength, 10.0);
    EXPECT_EQ(s.m_ellipses[0]->m_refs[4], (CElementRef{6, 1}));
    EXPECT_EQ(s.m_ellipses[0]->m_nStartId, 0);
    EXPECT_EQ(s.m_perpends[0]->m_point, (CElementRef{1, 2}));
    EXPECT_EQ(s.m_perpends[0]->m_line, (CElementRef{2, 2}));
    ASSERT_EQ(s.m_parallels.size(), 2u);
    EXPECT_EQ(s.m_parallels[1]->m_nId, 2);
    EXPECT_EQ(s.m_parallels[1]->m_point, (CElementRef{1, 4}));
    // The horizontal's line reference is {10, 0}, with no id. The vertical, further down, uses
    // {11, 0}.
    EXPECT_EQ(s.m_parallels[1]->m_line, (CElementRef{10, 0}));
    EXPECT_EQ(s.m_polygons[0]->m_nStartId, 5);
    EXPECT_EQ(s.m_layerLists[0]->m_nAnchorId, 6);
    EXPECT_EQ(s.m_layerLists[0]->m_nId, 1);
    EXPECT_EQ(ed.CountOf(okAxis2), 2);
    EXPECT_EQ(ed.CountOf(okParallel), 2);
    EXPECT_EQ(ed.CountOf(okLayerPoint), 1);
    // The layer group is announced to the panels under list kind 14.
    EXPECT_EQ(ed.appended.back(), (std::pair<int, std::string>{14, "G"}));
}

// The first slot of each row against one candidate of every listed kind.
TEST(EditingPick, FirstSlotAcceptsWhatTheTableAllows)
{
    struct Case {
        int kind, mode;
        std::set<int> accepted;
        int slots;
    } cases[] = {
        {okAxis2, -1, {1, 6, 7, 8, 9, 12, 13}, 2}, {okIntersec, -1, {2, 4, 5}, 2}, {okArrow, -1, {2, 4, 5}, 1},
        {okPolygon, -1, {1}, 1},                  {okCurve, 1, {1, 6, 7, 8, 9, 12, 13}, 2},
        {okEllipse, 1, {1}, 1},                   {okLayerPoint, -1, {1}, 1},
    };
    // Each case builds a fresh scenario for every candidate, so a pick made in one run never fills
    // a slot in the next.
    for (const Case& c : cases)
        for (auto [kind, name] : kCandidate) {
            RecordingEditor ed;
            Build(ed);
            ed.Type("NEW");
            if (c.mode >= 0)
                ed.prompts.modeAnswers.push_back(c.mode);
            if (c.kind == okLayerPoint)
                ed.prompts.compositions.push_back({true, {"b.lay"}, 1, 1});
            if (c.kind == okArrow)
                ed.prompts.valueAnswers.push_back(5.0);
            ASSERT_TRUE(ed.AddElement(c.kind));
            // The accepted sets follow the first table entry of each case's row. For example, the
            // arrow's row 9 "A" accepts X, PP and PA among the candidates.
            const bool accepted = c.accepted.count(kind) == 1;
            EXPECT_EQ(ed.Pick(kind, name), accepted) << c.kind << " " << name;
            EXPECT_EQ(ed.GetPickSlots().m_strRef1, accepted ? name : "");
            // A one-slot row completes on its first accepted pick. Otherwise the next slot moves
            // to 2, and after a refusal it stays at 1.
            EXPECT_EQ(ed.GetPickSlots().m_bComplete, accepted && c.slots == 1);
            EXPECT_EQ(ed.GetPickSlots().m_nNextSlot, accepted && c.slots > 1 ? 2 : 1);
            // Refusing a pick because of its kind shows no message. Only the served-point refusals
            // tested below show one.
            EXPECT_TRUE(ed.prompts.messages.empty());
        }
}

TEST(EditingPick, AxisThroughTwoPoints)
{
    RecordingEditor ed;
    Build(ed);
    ed.Type("Z");
    ASSERT_TRUE(ed.AddElement(okAxis2));
    // PickReference reads the list selection, so with nothing selected it refuses.
    EXPECT_FALSE(ed.PickReference()); // nothing selected yet
    EXPECT_TRUE(ed.Pick(okPoint, "A"));
    EXPECT_FALSE(ed.PickReference()); // A again: the second slot must differ
    EXPECT_EQ(ed.GetPickSlots().m_strRef1, "A");
    EXPECT_EQ(ed.GetPickSlots().m_strRef2, "");
    // Committing with an unfilled slot fails and leaves the axis pending.
    EXPECT_FALSE(ed.CommitPending()); // "Valider" with one slot of two
    EXPECT_EQ(ed.GetPendingKind(), okAxis2);
    EXPECT_FALSE(ed.Pick(okPerpend, "PP")); // axis family
    EXPECT_TRUE(ed.Pick(okIntersec, "I"));  // point family
    EXPECT_TRUE(ed.GetPickSlots().m_bComplete);
    EXPECT_FALSE(ed.Pick(okPoint, "B")); // complete: nothing more
    EXPECT_EQ(ed.Pending<CAxis_2>()->m_ref2, (CElementRef{7, 1}));
    ASSERT_TRUE(ed.CommitPending());
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_EQ(ed.m_scenario.m_axes2.back()->m_strName, "Z");
    // The new axis comes after X and Y, so it gets id 3.
    EXPECT_EQ(ed.m_scenario.m_axes2.back()->m_nId, 3);
}

TEST(EditingPick, PerpendicularTakesAnEllipseTwice)
{
    // The perpendicular's row 4 takes "P" and then "A+12". An ellipse is in both families, so it
    // can fill both slots. A refused first pick leaves slot 1 open, so X is refused twice. M (kind
    // 6) is not in "A+12", so it is refused in the second slot.
    struct Case {
        std::pair<int, const char*> first, second;
        bool firstOk, secondOk;
        CElementRef point, line;
    } cases[] = {
        {{8, "C"}, {2, "X"}, true, true, {8, 1}, {2, 1}},
        {{1, "A"}, {5, "PA"}, true, true, {1, 1}, {5, 1}},
        {{1, "A"}, {5, "H"}, true, true, {1, 1}, {5, 2}}, // a horizontal is picked as a parallel
        {{1, "A"}, {4, "PP"}, true, true, {1, 1}, {4, 1}},
        {{12, "EL"}, {12, "EL"}, true, true, {12, 1}, {12, 1}},
        {{1, "A"}, {12, "EL"}, true, true, {1, 1}, {12, 1}},
        {{2, "X"}, {2, "X"}, false, false, {}, {}},
        {{1, "A"}, {6, "M"}, true, false, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        RecordingEditor ed;
        Build(ed);
        ed.Type("NEW");
        ASSERT_TRUE(ed.AddElement(okPerpend));
        EXPECT_EQ(ed.Pick(c.first.first, c.first.second), c.firstOk) << c.first.second;
        EXPECT_EQ(ed.Pick(c.second.first, c.second.second), c.secondOk) << c.second.second;
        // Unfilled slots keep the default CElementRef{}.
        EXPECT_EQ(ed.Pending<CPerpend>()->m_point, c.point);
        EXPECT_EQ(ed.Pending<CPerpend>()->m_line, c.line);
        EXPECT_EQ(ed.GetPickSlots().m_bComplete, c.firstOk && c.secondOk);
    }
}

TEST(EditingPick, CircleByCentreFillsTheCentreThenTheEdge)
{
    RecordingEditor ed;
    Build(ed);
    ed.Type("K");
    ed.prompts.modeAnswers = {1}; // the second button, or Escape
    ASSERT_TRUE(ed.AddElement(okCurve));
    // In mode 1 the first pick becomes the centre, and the second goes to m_refs[0]. M again is
    // refused because the edge must differ from the centre, and X is refused because row 15 slot 2
    // is "P".
    EXPECT_TRUE(ed.Pick(okMiddle, "M"));
    EXPECT_FALSE(ed.Pick(okMiddle, "M"));
    EXPECT_FALSE(ed.Pick(okAxis2, "X"));
    EXPECT_TRUE(ed.Pick(okPoint, "B"));
    EXPECT_TRUE(ed.GetPickSlots().m_bComplete);
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_centre, (CElementRef{6, 1}));
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_refs[0], (CElementRef{1, 2}));
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_refs[1], (CElementRef{}));
}

TEST(EditingPick, FiveSlotsOfAnEllipseMustDiffer)
{
    RecordingEditor ed;
    Build(ed);
    ed.Type("E2");
    ed.prompts.modeAnswers = {0};
    ASSERT_TRUE(ed.AddElement(okEllipse));
    // Slots fill in order: A, B, I, C, F1. The repeats of A and B are refused whichever slot is
    // open. Once F1 completes the fifth slot, M is refused as well.
    const std::pair<int, const char*> picks[] = {{1, "A"}, {1, "B"}, {1, "A"}, {7, "I"}, {8, "C"},
                                                  {1, "B"}, {9, "F1"}, {6, "M"}};
    const bool accepted[] = {true, true, false, true, true, false, true, false};
    for (size_t i = 0; i < std::size(picks); ++i)
        EXPECT_EQ(ed.Pick(picks[i].first, picks[i].second), accepted[i]) << i;
    EXPECT_TRUE(ed.GetPickSlots().m_bComplete);
    EXPECT_EQ(ed.GetPickSlots().m_strRef5, "F1");
    // The fourth slot holds the curve C as {8, 1}.
    EXPECT_EQ(ed.Pending<CEllipse>()->m_refs[3], (CElementRef{8, 1}));
}

TEST(EditingPick, StartAndAnchorPointsTakeTheIdAlone)
{
    struct Case {
        int kind, mode;
    } cases[] = {{okPolygon, -1}, {okEllipse, 1}, {okLayerPoint, -1}};
    for (const Case& c : cases) {
        RecordingEditor ed;
        Build(ed);
        ed.Type("NEW");
        if (c.mode >= 0)
            ed.prompts.modeAnswers.push_back(c.mode);
        if (c.kind == okLayerPoint)
            ed.prompts.compositions.push_back({true, {"b.lay"}, 1, 1});
        ASSERT_TRUE(ed.AddElement(c.kind));
        // All three rows take only a plain point ("1"), so the middle M is refused.
        EXPECT_FALSE(ed.Pick(okMiddle, "M"));
        EXPECT_TRUE(ed.Pick(okPoint, "D"));
        EXPECT_TRUE(ed.GetPickSlots().m_bComplete);
        const int32_t id = c.kind == okPolygon ? ed.Pending<CPolygon>()->m_nStartId
                           : c.kind == okEllipse ? ed.Pending<CEllipse>()->m_nStartId
                                                 : ed.Pending<CLayerList>()->m_nAnchorId;
        // The single pick stores D's id, 4, as the start or anchor id and fills no CElementRef.
        // The ellipse's m_refs[0] stays empty.
        EXPECT_EQ(id, 4);
        if (c.kind == okEllipse) {
            EXPECT_EQ(ed.Pending<CEllipse>()->m_refs[0], (CElementRef{}));
        }
    }
}

TEST(EditingPick, PointsThatServeAreRefusedWithTheirMessage)
{
    const std::string anchor = "Ce point sert au placement du calque G.\nUtilisez directement G{1} à la place.";
    const std::string polygon = "Ce point sert de départ au polygone PG.";
    const std::string ellipse = "Ce point sert de départ à l'ellipse EF.";
    struct Case {
        const char* point;
        std::string message;
    } cases[] = {{"F", anchor}, {"E", polygon}, {"S", ellipse}};
    for (int kind : {okAxis2, okAxis4, okPerpend, okMiddle, okCurve, okHorizontal, okPolygon, okLayerPoint})
        for (const Case& c : cases) {
            RecordingEditor ed;
            Build(ed);
            // S is made after Build, so it gets id 7. The ellipse EF below, in one-point mode 1,
            // starts at S, which gives each case one point of each served sort: F anchors G, E
            // starts PG, S starts EF.
            ed.Point("S");
            ed.Type("EF");
            ed.prompts.modeAnswers = {1};
            ASSERT_TRUE(ed.AddElement(okEllipse));
            ASSERT_TRUE(ed.Pick(okPoint, "S"));
            ASSERT_TRUE(ed.CommitPending());

            ed.Type("NEW");
            if (kind == okCurve)
                ed.prompts.modeAnswers.push_back(0);
            if (kind == okLayerPoint)
                ed.prompts.compositions.push_back({true, {"b.lay"}, 1, 1});
            ASSERT_TRUE(ed.AddElement(kind));
            // A point that serves is refused with a single stop message naming its owner, even in
            // rows that take a plain point. The slot stays empty and the next slot stays 1.
            EXPECT_FALSE(ed.Pick(okPoint, c.point)) << kind << " " << c.point;
            ASSERT_EQ(ed.prompts.messages.size(), 1u);
            EXPECT_EQ(ed.prompts.messages[0].text, c.message);
            EXPECT_EQ(ed.prompts.messages[0].icon, CKalpenPrompts::iconStop);
            EXPECT_EQ(ed.GetPickSlots().m_nNextSlot, 1);
            EXPECT_EQ(ed.GetPickSlots().m_strRef1, "");
        }
}

TEST(EditingPick, LayerPointsByNumber)
{
    RecordingEditor ed;
    Build(ed);
    // A second group, id 2, with four points; its anchor is D.
    ed.Type("G2");
    // The second group gets layer-list id 2 and four points, anchored at D.
    ed.prompts.compositions = {{true, {"c.lay"}, 4, 1}};
    ASSERT_TRUE(ed.AddElement(okLayerPoint));
    ASSERT_TRUE(ed.Pick(okPoint, "D"));
    ASSERT_TRUE(ed.CommitPending());

    ed.Type("NEW");
    ed.prompts.modeAnswers = {0};
    ASSERT_TRUE(ed.AddElement(okCurve));
    // Each pick of a group with more than one point asks for a number. Five answers are queued for
    // the five picks below, and valueAnswers must be empty at the end.
    ed.prompts.valueAnswers = {3.0, std::nullopt, 3.2, 1.0, 9.0};
    EXPECT_TRUE(ed.Pick(okLayerPoint, "G2"));  // number 3
    EXPECT_FALSE(ed.Pick(okLayerPoint, "G2")); // cancelled
    // 3.2 is taken as point 3, which slot 1 already holds, so the pick is refused.
    EXPECT_FALSE(ed.Pick(okLayerPoint, "G2")); // 3 again: the same layer point
    EXPECT_TRUE(ed.Pick(okLayerPoint, "G2"));  // number 1
    // 9.0 is past the group's four points.
    EXPECT_FALSE(ed.Pick(okLayerPoint, "G2")); // out of range
    EXPECT_EQ(ed.GetPickSlots().m_strRef1, "G2{3}");
    EXPECT_EQ(ed.GetPickSlots().m_strRef2, "G2{1}");
    // The id holds both the number and the group: 3 × 256 + 2 = 770. Number 1 of G2 gives 1 × 256
    // + 2 = 258, and number 1 of G gives 257.
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_refs[0], (CElementRef{14, 770}));
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_refs[1], (CElementRef{14, 258}));
    EXPECT_TRUE(ed.prompts.valueAnswers.empty());
    // The anchor D is refused; the group's point 1 replaces it; a single-point
    // group asks nothing.
    EXPECT_FALSE(ed.Pick(okPoint, "D"));
    EXPECT_EQ(ed.prompts.LastMessage(),
              "Ce point sert au placement du calque G2.\nUtilisez directement G2{1} à la place.");
    // G's point count is set to 1 directly. No value is queued, so if the pick asked for a number
    // the test would fail.
    ed.m_scenario.m_layerLists[0]->m_nPoints = 1;
    EXPECT_TRUE(ed.Pick(okLayerPoint, "G"));
    EXPECT_EQ(ed.GetPickSlots().m_strRef3, "G{1}");
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_refs[2], (CElementRef{14, 257}));
    EXPECT_TRUE(ed.GetPickSlots().m_bComplete);
}

TEST(EditingPick, ScaleOfThreePoints)
{
    RecordingEditor ed;
    Build(ed);
    // StartScale queues Yes, the length 25.4 and mode 1. The circle mode takes three points.
    ed.StartScale(smCircle, 25.4);
    const std::pair<int, const char*> picks[] = {{2, "X"}, {1, "A"}, {1, "A"}, {1, "B"},
                                                  {1, "A"}, {1, "B"}, {1, "F"}, {1, "C0"}};
    // In order: X is refused as an axis, A accepted, A refused as a repeat, B accepted, A and B
    // refused as repeats, F accepted even though it anchors G, C0 refused because the scale is
    // complete.
    const bool accepted[] = {false, true, false, true, false, false, true, false};
    for (size_t i = 0; i < std::size(picks); ++i) {
        EXPECT_EQ(ed.Pick(picks[i].first, picks[i].second), accepted[i]) << i;
        if (i == 3) {
            EXPECT_FALSE(ed.CommitPending()); // two of three
        }
    }
    EXPECT_TRUE(ed.prompts.messages.empty()); // the anchor rule is not the scale's
    const CScale& scale = ed.m_scenario.m_scale;
    // The picked ids (A = 1, B = 2, F = 6) are written into the scenario's scale as they are
    // picked, before the commit.
    EXPECT_EQ(scale.m_nId1, 1);
    EXPECT_EQ(scale.m_nId2, 2);
    EXPECT_EQ(scale.m_nId3, 6);
    EXPECT_EQ(ed.GetPickSlots().m_strRef3, "F");
    const int before = ed.modifiedNotices;
    // Committing ends the scale: nothing stays pending, the panels hear "own scale" and one
    // modified notice, and the typed length becomes the value.
    ASSERT_TRUE(ed.CommitPending());
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_FALSE(ed.IsScalePending());
    EXPECT_EQ(ed.ownScale, true);
    EXPECT_EQ(ed.modifiedNotices, before + 1);
    EXPECT_EQ(scale.m_dValue, 25.4);
}

TEST(EditingPick, ScaleOfTwoPointsAndItsCancellation)
{
    RecordingEditor ed;
    Build(ed);
    ed.StartScale(smTwoPoints, 12.0);
    EXPECT_TRUE(ed.Pick(okPoint, "A"));
    EXPECT_TRUE(ed.Pick(okPoint, "B"));
    EXPECT_TRUE(ed.GetPickSlots().m_bComplete);
    // In two-point mode the third id is never filled and stays 0.
    EXPECT_EQ(ed.m_scenario.m_scale.m_nId3, 0);
    const int before = ed.modifiedNotices;
    // Cancelling clears the picked ids but keeps the scale defined with its typed length. It sends
    // "own scale" false and one modified notice.
    ed.CancelPending();
    const CScale& scale = ed.m_scenario.m_scale;
    EXPECT_EQ(scale.m_nId1, 0);
    EXPECT_EQ(scale.m_nId2, 0);
    EXPECT_EQ(scale.m_nDefined, 1);
    EXPECT_EQ(scale.m_dValue, 12.0);
    EXPECT_EQ(ed.ownScale, false);
    EXPECT_EQ(ed.modifiedNotices, before + 1);
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_FALSE(ed.IsScalePending());
}

TEST(EditingCommit, VerticalGoesToTheParallels)
{
    RecordingEditor ed;
    ed.Point("A");
    ed.Type("v", "verticale");
    ASSERT_TRUE(ed.AddElement(okVertical));
    ASSERT_TRUE(ed.Pick(okPoint, "A"));
    const int before = ed.modifiedNotices;
    ASSERT_TRUE(ed.CommitPending());
    ASSERT_EQ(ed.m_scenario.m_parallels.size(), 1u);
    const CParallel& v = *ed.m_scenario.m_parallels[0];
    EXPECT_EQ(v.m_nId, 1);
    // The typed name "v" is stored upper-cased. The vertical lands in the parallels with line {11,
    // 0} and is announced under list kind 5.
    EXPECT_EQ(v.m_strName, "V");
    EXPECT_EQ(v.m_strText, "verticale");
    EXPECT_EQ(v.m_point, (CElementRef{1, 1}));
    EXPECT_EQ(v.m_line, (CElementRef{11, 0}));
    EXPECT_EQ(ed.CountOf(okParallel), 1);
    EXPECT_EQ(ed.appended.back(), (std::pair<int, std::string>{5, "V"}));
    EXPECT_EQ(ed.modifiedNotices, before + 1);
    EXPECT_FALSE(ed.Pending<CParallel>());
    // Committing clears the pending element but not the list selection, and a second commit finds
    // nothing to save.
    EXPECT_EQ(ed.GetSelKind(), 1); // the selection stays
    EXPECT_FALSE(ed.CommitPending()); // nothing pending any more
}

TEST(EditingCancel, PendingCircleGivesItsNameBack)
{
    RecordingEditor ed;
    ed.Point("A");
    ed.Type("cercle", "un cercle");
    ed.prompts.modeAnswers = {0};
    ASSERT_TRUE(ed.AddElement(okCurve));
    ASSERT_TRUE(ed.Pick(okPoint, "A"));
    // Typing after the pick replaces the fields. The cancellation below must still restore the
    // circle's own name and text.
    ed.Type("autre", "autre");
    const int before = ed.modifiedNotices;
    ed.CancelPending();
    // The name comes back upper-cased, as the commit would have stored it.
    EXPECT_EQ(ed.GetRefName(), "CERCLE");
    EXPECT_EQ(ed.GetRefText(), "un cercle");
    EXPECT_FALSE(ed.Pending<CMyCurve>());
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_EQ(ed.GetSelKind(), 0);
    EXPECT_TRUE(ed.m_scenario.m_curves.empty());
    // Cancelling an element, unlike cancelling the scale, sends no modified notice.
    EXPECT_EQ(ed.modifiedNotices, before);
    // The name is freed, so adding a circle with it again succeeds. That add uses up the queued
    // mode answer, so the destructor finds no leftover answer.
    EXPECT_FALSE(ed.IsReferenceNameTaken("CERCLE"));
    ed.prompts.modeAnswers = {0};
    EXPECT_TRUE(ed.AddElement(okCurve));
}
