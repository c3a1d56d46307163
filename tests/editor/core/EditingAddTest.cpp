// Typing names, the naming rules, adding each kind under its limits, ids.

#include "tests/editor/core/EditingHarness.h"

#include <cmath>

namespace {

// Message texts are compared byte for byte with what the editor shows, so they must match exactly.
const char* const kMaxElements = "Nombre maximal d'élément de ce type.";
const char* const kMaxParallels = "Nombre maximal d'élément du type parallèle atteint.";
const char* const kMaxPoints = "Nombre maximal de points.";

// Fills a list with elements of the given ids straight into the scenario, as
// a file would hold them.
template <class T>
void Fill(CObList<T>& list, std::initializer_list<int32_t> ids, const std::string& prefix)
{
    // Adds the elements at the tail in the given order, named prefix plus id: {7, 3} with "P"
    // gives P7 then P3. It goes around the editor, so no limit, notice or name check applies.
    for (int32_t id : ids) {
        auto e = std::make_unique<T>();
        e->m_nId = id;
        e->m_strName = prefix + std::to_string(id);
        list.AddTail(std::move(e));
    }
}

} // namespace

// Names are trimmed of spaces, tabs and line ends, capitalised within code page 1252, and cut to
// 16 bytes. The 17-letter case loses its last letter. The "o  x" case shows the cut comes before
// the trim: 16 bytes end in a space, which is then dropped, leaving 15.
TEST(EditingTyping, NameIsTrimmedCapitalisedAndLimited)
{
    struct Case {
        const char* typed; // UTF-8
        std::string stored; // code page 1252 bytes
    } cases[] = {
        {"  ab c  ", "AB C"},
        {"\tpoint\r\n", "POINT"},
        {"éà", "\xC9\xC0"},                   // é à -> É À
        {"œšžÿ", "\x8C\x8A\x8E\x9F"},          // capitals outside Latin-1
        {"ßµ÷", "\xDF\xB5\xF7"},               // no capital in the code page: kept
        {"€1", "\x80" "1"},
        {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOP"}, // 17 typed, 16 kept
        {"abcdefghijklmno  x", "ABCDEFGHIJKLMNO"}, // cut to 16, then trimmed
        {"   ", ""},
    };
    // Every case here yields a value, the all-space one included, which gives an empty name.
    for (const Case& c : cases) {
        std::optional<std::string> name = CKalpenEditing::NormaliseReferenceName(c.typed);
        ASSERT_TRUE(name.has_value()) << c.typed;
        EXPECT_EQ(*name, c.stored) << c.typed;
    }
}

// A character outside code page 1252, an incomplete UTF-8 sequence, CJK text and an emoji are each
// refused by both normalisers. A refused SetTypedReferenceFields, whichever of its two arguments
// is bad, leaves the fields typed before unchanged.
TEST(EditingTyping, TextOutsideTheCodePageIsRefusedAndTheFieldsKept)
{
    RecordingEditor ed;
    ed.Type("a1", "premier");
    for (const char* bad : {"Ā", "a\xE2\x82", "日本", "\xF0\x9F\x98\x80"}) {
        EXPECT_FALSE(CKalpenEditing::NormaliseReferenceName(bad).has_value()) << bad;
        EXPECT_FALSE(CKalpenEditing::TypedDescription(bad).has_value()) << bad;
        EXPECT_FALSE(ed.SetTypedReferenceFields(bad, "ok"));
        EXPECT_FALSE(ed.SetTypedReferenceFields("ok", bad));
        EXPECT_EQ(ed.GetRefName(), "A1");
        EXPECT_EQ(ed.GetRefText(), "premier");
    }
}

TEST(EditingTyping, DescriptionKeepsItsCaseAndAtMost160Characters)
{
    // A description keeps its case and its outer spaces, and is only converted to code page 1252;
    // a 170-character text is cut to its first 160.
    EXPECT_EQ(*CKalpenEditing::TypedDescription(" Tête fémorale "), " T\xEAte f\xE9morale ");
    std::string longText(170, 'x');
    EXPECT_EQ(CKalpenEditing::TypedDescription(longText)->size(), 160u);
}

// Reference names are shared by points, curves and layer groups, while measure names are checked
// apart. Names are compared with case. Empty and a single space count as taken for both kinds, two
// spaces for neither.
TEST(EditingNames, ReferenceAndMeasureNames)
{
    RecordingEditor ed;
    ed.Point("P1");
    ed.m_scenario.m_curves.AddTail(std::make_unique<CMyCurve>())->m_strName = "C1";
    ed.m_scenario.m_layerLists.AddTail(std::make_unique<CLayerList>())->m_strName = "G";
    ed.m_scenario.m_measures.AddTail(std::make_unique<CMeasure>())->m_strName = "M1";

    struct Case {
        std::string name;
        bool referenceTaken;
        bool measureTaken;
    } cases[] = {
        {"", true, true},   {" ", true, true},   {"P1", true, false}, {"C1", true, false},
        {"G", true, false}, {"p1", false, false}, {"M1", false, true}, {"m1", false, false},
        {"P2", false, false}, {"  ", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ed.IsReferenceNameTaken(c.name), c.referenceTaken) << '"' << c.name << '"';
        EXPECT_EQ(ed.IsMeasureNameTaken(c.name), c.measureTaken) << '"' << c.name << '"';
    }
}

// A point gets the next id, a trimmed capitalised name and a code page 1252 text. A taken or blank
// name returns nullptr without any message, notice or appended row, so counts stay at 2.
TEST(EditingAdd, PointsAreNumberedAndRefusedSilentlyOnATakenName)
{
    RecordingEditor ed;
    CMyPoint* a = ed.Point(" tete ", "Tête");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_nId, 1);
    EXPECT_EQ(a->m_strName, "TETE");
    EXPECT_EQ(a->m_strText, "T\xEAte");
    EXPECT_EQ(a->m_nState, 0);
    EXPECT_EQ(ed.Point("b")->m_nId, 2);
    EXPECT_EQ(ed.Point("TETE"), nullptr); // taken: nothing said
    EXPECT_EQ(ed.Point(" "), nullptr);
    EXPECT_TRUE(ed.prompts.messages.empty());
    EXPECT_EQ(ed.CountOf(okPoint), 2);
    EXPECT_EQ(ed.m_scenario.m_points.size(), 2u);
    EXPECT_EQ(ed.modifiedNotices, 2);
    std::vector<std::pair<int, std::string>> appended{{1, "TETE"}, {1, "B"}};
    EXPECT_EQ(ed.appended, appended);
}

// The 101st point is refused with exactly one message, and the count stays at 100.
TEST(EditingAdd, TheHundredthPointIsTheLast)
{
    RecordingEditor ed;
    for (int i = 1; i <= 100; ++i)
        ASSERT_NE(ed.Point("P" + std::to_string(i)), nullptr);
    EXPECT_EQ(ed.Point("P101"), nullptr);
    ASSERT_EQ(ed.prompts.messages.size(), 1u);
    EXPECT_EQ(ed.prompts.messages[0].text, kMaxPoints);
    EXPECT_EQ(ed.CountOf(okPoint), 100);
}

// The next id is the last element's id plus one, not the largest: {7, 3} gives 4 and {1, 2, 5}
// gives 6, keeping the gap. An empty list gives 1. A last id of the largest int32, or a negative
// one, gives 0. Verticals are numbered from the parallels list.
TEST(EditingAdd, IdsFollowTheLastElementAndKeepGaps)
{
    struct Case {
        std::initializer_list<int32_t> ids;
        int32_t next;
    } cases[] = {{{}, 1}, {{1, 2, 5}, 6}, {{7, 3}, 4}, {{2147483647}, 0}, {{-1}, 0}};
    for (const Case& c : cases) {
        RecordingEditor ed;
        Fill(ed.m_scenario.m_points, c.ids, "P");
        Fill(ed.m_scenario.m_axes2, c.ids, "X");
        Fill(ed.m_scenario.m_parallels, c.ids, "H");
        EXPECT_EQ(ed.NextIdOf(okPoint), c.next);
        EXPECT_EQ(ed.NextIdOf(okAxis2), c.next);
        EXPECT_EQ(ed.NextIdOf(okVertical), c.next); // numbered among the parallels
    }
}

// Each kind becomes pending and clears the selection. The mode is asked only for curves and
// ellipses, and one pick starts at slot 1 with that kind's prompt. The typed name counts as taken,
// and no list gains an element until the element is committed.
TEST(EditingAdd, EachKindBecomesPendingWithItsPrompt)
{
    struct Case {
        int kind;
        int mode; // answer to the mode question, -1 when none is asked
        const char* prompt;
    } cases[] = {
        {okAxis2, -1, "Sélectionnez deux éléments de la \"famille\" des points"},
        {okAxis4, -1, "Sélectionnez quatre éléments de la \"famille\" des points"},
        {okPerpend, -1, "Sélectionnez un élément de la \"famille\" des points puis un axe (ou ellipse)"},
        {okParallel, -1, "Sélectionnez un élément de la \"famille\" des points puis un axe (ou ellipse)"},
        {okMiddle, -1, "Sélectionnez deux éléments de la \"famille\" des points"},
        {okIntersec, -1, "Sélectionnez deux éléments de la \"famille\" des axes"},
        {okCurve, 0, "Sélectionnez trois éléments de la \"famille\" des points"},
        {okCurve, 1, "Un élément de la \"famille\" des points pour le centre et un pour le bord"},
        {okHorizontal, -1, "Selectionner un élément de la \"famille\" des points."},
        {okVertical, -1, "Selectionner un élément de la \"famille\" des points."},
        {okEllipse, 0, "Selectionner cinq éléments de la \"famille\" des points."},
        {okEllipse, 1, "Selectionner un point qui servira de point de départ."},
        {okPolygon, -1, "Selectionner un point qui servira de point de départ."},
    };
    for (const Case& c : cases) {
        RecordingEditor ed;
        ed.Point("A");
        ed.Select(okPoint, "A");
        ed.Type("NEW", "nouveau");
        // An answer is queued only when a mode question is expected; the modesAsked check catches
        // a question asked without one.
        if (c.mode >= 0)
            ed.prompts.modeAnswers.push_back(c.mode);
        ASSERT_TRUE(ed.AddElement(c.kind)) << c.kind;
        EXPECT_EQ(ed.GetPendingKind(), c.kind);
        EXPECT_EQ(ed.GetSelKind(), 0); // a reference must be selected anew
        EXPECT_EQ(ed.prompts.modesAsked, c.mode >= 0 ? 1 : 0);
        ASSERT_EQ(ed.picksStarted.size(), 1u);
        EXPECT_EQ(ed.picksStarted[0], c.prompt) << c.kind;
        EXPECT_EQ(ed.GetPickSlots().m_nNextSlot, 1);
        EXPECT_FALSE(ed.GetPickSlots().m_bComplete);
        EXPECT_TRUE(ed.IsReferenceNameTaken("NEW")); // kept for the pending element
        EXPECT_EQ(ed.modifiedNotices, 1);            // the point only: a pending element changes nothing
        EXPECT_TRUE(ed.m_scenario.m_axes2.empty() && ed.m_scenario.m_parallels.empty() &&
                    ed.m_scenario.m_curves.empty() && ed.m_scenario.m_ellipses.empty());
    }
}

// A horizontal is held as a CParallel whose line refers to {10, 0}, a vertical to {11, 0}, with
// the point left empty. A curve or ellipse takes the mode answered, and a polygon starts with no
// start id.
TEST(EditingAdd, PendingElementsCarryTheirFixedValues)
{
    RecordingEditor ed;
    ed.Type("h1", "horizontale");
    ASSERT_TRUE(ed.AddElement(okHorizontal));
    ASSERT_TRUE(ed.Pending<CParallel>());
    EXPECT_EQ(ed.Pending<CParallel>()->m_nId, 1);
    EXPECT_EQ(ed.Pending<CParallel>()->m_strName, "H1");
    EXPECT_EQ(ed.Pending<CParallel>()->m_strText, "horizontale");
    EXPECT_EQ(ed.Pending<CParallel>()->m_line, (CElementRef{10, 0}));
    EXPECT_EQ(ed.Pending<CParallel>()->m_point, (CElementRef{0, 0}));
    // Cancelling between adds is needed, since no add starts while another element is pending.
    ed.CancelPending();

    ed.Type("v1");
    ASSERT_TRUE(ed.AddElement(okVertical));
    EXPECT_EQ(ed.Pending<CParallel>()->m_line, (CElementRef{11, 0}));
    ed.CancelPending();

    ed.Type("c1");
    ed.prompts.modeAnswers = {1};
    ASSERT_TRUE(ed.AddElement(okCurve));
    EXPECT_EQ(ed.Pending<CMyCurve>()->m_nMode, 1);
    ed.CancelPending();

    ed.Type("e1");
    ed.prompts.modeAnswers = {0};
    ASSERT_TRUE(ed.AddElement(okEllipse));
    EXPECT_EQ(ed.Pending<CEllipse>()->m_nMode, 0);
    EXPECT_EQ(ed.Pending<CEllipse>()->m_strName, "E1");
    ed.CancelPending();

    ed.Type("poly");
    ASSERT_TRUE(ed.AddElement(okPolygon));
    EXPECT_EQ(ed.Pending<CPolygon>()->m_strName, "POLY");
    EXPECT_EQ(ed.Pending<CPolygon>()->m_nStartId, 0);
}

// The arrow asks its length with 0 as the default. Any finite answer is stored as typed, zero and
// negative included, and the pick then asks for an axis.
TEST(EditingAdd, ArrowAsksItsLength)
{
    const char* prompt = "Longueur en millimètre de la \"Flèche\".";
    for (double length : {12.5, 0.0, -3.0}) {
        RecordingEditor ed;
        ed.Type("f");
        ed.prompts.valueAnswers = {length};
        ASSERT_TRUE(ed.AddElement(okArrow));
        ASSERT_EQ(ed.prompts.valuesAsked.size(), 1u);
        EXPECT_EQ(ed.prompts.valuesAsked[0].first, prompt);
        EXPECT_EQ(ed.prompts.valuesAsked[0].second, 0.0);
        EXPECT_EQ(ed.Pending<CArrow>()->m_dLength, length);
        EXPECT_EQ(ed.picksStarted.back(), "Selectionnez un élément de la \"famille\" des axes");
    }
    // Cancel, or a number that is not one: nothing pending, the next add works.
    for (std::optional<double> answer : {std::optional<double>(), std::optional<double>(NAN)}) {
        RecordingEditor ed;
        ed.Type("f");
        ed.prompts.valueAnswers = {answer};
        EXPECT_FALSE(ed.AddElement(okArrow));
        EXPECT_EQ(ed.GetPendingKind(), 0);
        EXPECT_FALSE(ed.Pending<CArrow>());
        EXPECT_TRUE(ed.picksStarted.empty());
        EXPECT_TRUE(ed.AddElement(okAxis2));
    }
}

// A composition holds confirmed, files, points and colour. Only a confirmed dialog with at least
// one file makes a group pending, its file count taken from the list: 2 here. Even then nothing
// reaches m_layerLists before commit.
TEST(EditingAdd, LayerGroupNeedsAConfirmedDialogWithAFile)
{
    struct Case {
        ScriptedPrompts::Composition composition;
        bool pending;
    } cases[] = {
        {{true, {"a.lay", "b.lay"}, 4, 3}, true},
        {{true, {}, 4, 3}, false},
        {{false, {"a.lay"}, 2, 2}, false},
    };
    for (const Case& c : cases) {
        RecordingEditor ed;
        ed.Type("cupule");
        ed.prompts.compositions = {c.composition};
        EXPECT_EQ(ed.AddElement(okLayerPoint), c.pending);
        EXPECT_EQ(ed.GetPendingKind(), c.pending ? okLayerPoint : 0);
        EXPECT_EQ(bool(ed.Pending<CLayerList>()), c.pending);
        if (c.pending) {
            EXPECT_EQ(ed.Pending<CLayerList>()->m_strName, "CUPULE");
            EXPECT_EQ(ed.Pending<CLayerList>()->m_nId, 1);
            EXPECT_EQ(ed.Pending<CLayerList>()->m_nFiles, 2);
            EXPECT_EQ(ed.Pending<CLayerList>()->m_files, c.composition.files);
            EXPECT_EQ(ed.Pending<CLayerList>()->m_nPoints, 4);
            EXPECT_EQ(ed.Pending<CLayerList>()->m_nColour, 3);
            EXPECT_EQ(ed.picksStarted.back(), "Sélectionnez un point qui servira de point de placement.");
        } else {
            EXPECT_TRUE(ed.picksStarted.empty());
        }
        EXPECT_TRUE(ed.m_scenario.m_layerLists.empty());
    }
}

// Layer group ids stop at 255. A last id of 254 gives 255 and is allowed, while 255 or 300 is
// refused with the message to delete the last group. A composition is scripted only for the
// allowed case.
TEST(EditingAdd, LayerGroupIdsStopAt255)
{
    for (int32_t last : {254, 255, 300}) {
        RecordingEditor ed;
        Fill(ed.m_scenario.m_layerLists, {last}, "G");
        ed.Type("g2");
        const bool allowed = last + 1 <= 255;
        if (allowed)
            ed.prompts.compositions = {{true, {"a.lay"}, 1, 1}};
        EXPECT_EQ(ed.AddElement(okLayerPoint), allowed) << last;
        if (!allowed) {
            ASSERT_EQ(ed.prompts.messages.size(), 1u);
            EXPECT_EQ(ed.prompts.messages[0].text,
                      "Numéro de groupe de calques supérieur à 255: supprimez d'abord le dernier groupe de la liste.");
        }
    }
}

TEST(EditingAdd, LimitsOfTwentyAndTheSharedParallels)
{
    // Twenty of a kind (from a file, or more) refuse the next with the kind's message.
    struct Case {
        // Each row holds a kind, how many elements a file already holds, and the message expected
        // on the next add. Holding more than twenty, as with 21 middles or 25 ellipses, refuses
        // just as twenty does.
        int kind;
        size_t held;
        const char* message;
    } cases[] = {
        {okAxis2, 20, kMaxElements},   {okAxis4, 20, kMaxElements},    {okPerpend, 20, kMaxElements},
        {okMiddle, 21, kMaxElements},  {okIntersec, 20, kMaxElements}, {okCurve, 20, kMaxElements},
        {okArrow, 20, kMaxElements},   {okEllipse, 25, kMaxElements},  {okPolygon, 20, kMaxElements},
        {okLayerPoint, 20, kMaxElements},
    };
    for (const Case& c : cases) {
        RecordingEditor ed;
        for (size_t i = 1; i <= c.held; ++i) {
            // An immediately called lambda adds one element of the case's kind and returns a
            // reference to its name, so the single line after it can name every kind E1, E2, and
            // so on. The default branch serves okLayerPoint.
            auto& name = [&]() -> std::string& {
                switch (c.kind) {
                case okAxis2: return ed.m_scenario.m_axes2.AddTail(std::make_unique<CAxis_2>())->m_strName;
                case okAxis4: return ed.m_scenario.m_axes4.AddTail(std::make_unique<CAxis_4>())->m_strName;
                case okPerpend: return ed.m_scenario.m_perpends.AddTail(std::make_unique<CPerpend>())->m_strName;
                case okMiddle: return ed.m_scenario.m_middles.AddTail(std::make_unique<CMiddle>())->m_strName;
                case okIntersec: return ed.m_scenario.m_intersecs.AddTail(std::make_unique<CIntersec>())->m_strName;
                case okCurve: return ed.m_scenario.m_curves.AddTail(std::make_unique<CMyCurve>())->m_strName;
                case okArrow: return ed.m_scenario.m_arrows.AddTail(std::make_unique<CArrow>())->m_strName;
                case okEllipse: return ed.m_scenario.m_ellipses.AddTail(std::make_unique<CEllipse>())->m_strName;
                case okPolygon: return ed.m_scenario.m_polygons.AddTail(std::make_unique<CPolygon>())->m_strName;
                default: return ed.m_scenario.m_layerLists.AddTail(std::make_unique<CLayerList>())->m_strName;
                }
            }();
            name = "E" + std::to_string(i);
        }
        ed.Type("new");
        EXPECT_FALSE(ed.AddElement(c.kind)) << c.kind;
        ASSERT_EQ(ed.prompts.messages.size(), 1u) << c.kind;
        EXPECT_EQ(ed.prompts.messages[0].text, c.message);
        EXPECT_EQ(ed.GetPendingKind(), 0);
    }

    // 12 parallels, 5 horizontals and 3 verticals built through the editor.
    RecordingEditor ed;
    ed.Point("A");
    ed.Point("B");
    // The axis X is built first because a parallel must pick a point and then an axis. Horizontals
    // and verticals pick only the point.
    ed.Type("x");
    ASSERT_TRUE(ed.AddElement(okAxis2));
    ed.Pick(okPoint, "A");
    ed.Pick(okPoint, "B");
    ASSERT_TRUE(ed.CommitPending());
    int n = 0;
    auto add = [&](int kind, int count) {
        for (int i = 0; i < count; ++i) {
            ed.Type("L" + std::to_string(++n));
            ASSERT_TRUE(ed.AddElement(kind)) << n;
            ASSERT_TRUE(ed.Pick(okPoint, "A"));
            if (kind == okParallel) {
                ASSERT_TRUE(ed.Pick(okAxis2, "X"));
            }
            ASSERT_TRUE(ed.CommitPending());
        }
    };
    add(okParallel, 12);
    add(okHorizontal, 5);
    add(okVertical, 3);
    EXPECT_EQ(ed.CountOf(okParallel), 20);
    EXPECT_EQ(ed.m_scenario.m_parallels.back()->m_nId, 20);
    ed.Type("more");
    EXPECT_FALSE(ed.AddElement(okParallel));
    EXPECT_FALSE(ed.AddElement(okHorizontal));
    EXPECT_FALSE(ed.AddElement(okVertical));
    // The parallel kind is refused with the general message, while horizontals and verticals get
    // the parallels message.
    ASSERT_EQ(ed.prompts.messages.size(), 3u);
    EXPECT_EQ(ed.prompts.messages[0].text, kMaxElements);
    EXPECT_EQ(ed.prompts.messages[1].text, kMaxParallels);
    EXPECT_EQ(ed.prompts.messages[2].text, kMaxParallels);
    EXPECT_TRUE(ed.AddElement(okMiddle)); // another kind still may
}

// While an element is pending, or a scale pick has started, no other element can be added, but
// points still can. The pending element's name is held, so "I1" is refused as a point.
TEST(EditingAdd, NothingStartsWhileSomethingIsPendingButPointsDo)
{
    RecordingEditor ed;
    ed.Type("i1");
    ASSERT_TRUE(ed.AddElement(okIntersec));
    ed.Type("x1");
    EXPECT_FALSE(ed.AddElement(okAxis2));
    EXPECT_EQ(ed.GetPendingKind(), okIntersec);
    EXPECT_NE(ed.Point("p"), nullptr);
    EXPECT_EQ(ed.Point("I1"), nullptr); // the pending element's name is kept for it
    ed.CancelPending();
    EXPECT_TRUE(ed.AddElement(okAxis2));

    RecordingEditor scale;
    scale.StartScale(smTwoPoints);
    scale.Type("x1");
    EXPECT_FALSE(scale.AddElement(okAxis2));
    EXPECT_NE(scale.Point("q"), nullptr);
}

TEST(EditingAdd, TheCommittedNameStaysTakenInTheField)
{
    RecordingEditor ed;
    ed.Point("A");
    ed.Point("B");
    ed.Type("m");
    ASSERT_TRUE(ed.AddElement(okMiddle));
    ed.Pick(okPoint, "A");
    ed.Pick(okPoint, "B");
    // After commit the field still holds "M". That name is now taken, so adding again fails
    // silently, with no message and nothing pending.
    ASSERT_TRUE(ed.CommitPending());
    // The field holds the name of the last reference shown there: taken.
    EXPECT_TRUE(ed.IsReferenceNameTaken(ed.GetRefName()));
    EXPECT_FALSE(ed.AddElement(okMiddle));
    EXPECT_EQ(ed.GetPendingKind(), 0);
    EXPECT_TRUE(ed.prompts.messages.empty());
}

TEST(EditingAdd, AskLayerPointNumber)
{
    const char* prompt = "Numéro du point significatif (1 à 4)?";
    struct Case {
        std::optional<double> typed;
        int number;
    } cases[] = {{2.7, 2}, {0.5, 0}, {5.0, 0}, {4.0, 4}, {1.0, 1}, {-1.5, 0}, {std::nullopt, 0},
                 {NAN, 0}, {INFINITY, 0}, {1e300, 0}};
    for (const Case& c : cases) {
        RecordingEditor ed;
        CLayerList* g = ed.m_scenario.m_layerLists.AddTail(std::make_unique<CLayerList>());
        g->m_strName = "G";
        g->m_nId = 2;
        g->m_nPoints = 4;
        ed.Select(okLayerPoint, "G");
        ed.prompts.valueAnswers = {c.typed};
        EXPECT_EQ(ed.AskLayerPointNumber(), c.number);
        ASSERT_EQ(ed.prompts.valuesAsked.size(), 1u);
        EXPECT_EQ(ed.prompts.valuesAsked[0].first, prompt);
        EXPECT_EQ(ed.prompts.valuesAsked[0].second, 1.0);
    }
    // One point: no question. No group, or a group whose id is past 255: none.
    RecordingEditor ed;
    CLayerList* g = ed.m_scenario.m_layerLists.AddTail(std::make_unique<CLayerList>());
    g->m_strName = "G";
    g->m_nId = 7;
    g->m_nPoints = 1;
    EXPECT_EQ(ed.AskLayerPointNumber(), 0);
    ed.Select(okLayerPoint, "G");
    EXPECT_EQ(ed.AskLayerPointNumber(), 1);
    g->m_nId = 256;
    EXPECT_EQ(ed.AskLayerPointNumber(), 0);
    EXPECT_TRUE(ed.prompts.valuesAsked.empty());
}

TEST(EditingAdd, ValuesFromAFileThatLeaveNoRoom)
{
    // A point list whose last id is the largest int32: no id is left.
    RecordingEditor ed;
    // Ids follow the last element, so a last id of the largest int32 leaves none. The point is
    // refused with the points message, and a two-point axis with the general one.
    Fill(ed.m_scenario.m_points, {2147483647}, "P");
    EXPECT_EQ(ed.Point("NEW"), nullptr);
    EXPECT_EQ(ed.prompts.LastMessage(), kMaxPoints);
    Fill(ed.m_scenario.m_axes2, {2147483647}, "X");
    ed.Type("x2");
    EXPECT_FALSE(ed.AddElement(okAxis2));
    EXPECT_EQ(ed.prompts.LastMessage(), kMaxElements);
    EXPECT_EQ(ed.GetPendingKind(), 0);

    // A layer group claiming more points than a layer point id can number.
    struct Case {
        double typed;
        int number;
    } cases[] = {{8388607.0, 8388607}, {8388608.0, 0}, {2147483647.0, 0}}; // 255 + 256 x 8388607 = 2^31 - 1
    for (const Case& c : cases) {
        RecordingEditor g;
        CLayerList* group = g.m_scenario.m_layerLists.AddTail(std::make_unique<CLayerList>());
        group->m_strName = "G";
        group->m_nId = 255;
        group->m_nPoints = 2147483647;
        g.Select(okLayerPoint, "G");
        g.prompts.valueAnswers = {c.typed};
        EXPECT_EQ(g.AskLayerPointNumber(), c.number) << c.typed;
    }
}
