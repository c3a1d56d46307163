// The measure builder: measures created and removed, tokens appended by the
// panel's buttons under their checks, and the process rendered after each.

#include "tests/editor/core/EditingHarness.h"

#include "editor/core/ProcessRender.h"
#include "tests/support/ScenarioBuilder.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The editor as the panel drives it: after every change of a process the
// renderer checks it, as the document does.
class BuilderEditor : public RecordingEditor {
public:
    // measureEntries mirrors the panel's measure list through the overrides below, and selections
    // records each number passed to OnMeasureSelected. renderings counts process changes;
    // shownProcess keeps the last valid rendering and starts as ".".
    std::vector<std::string> measureEntries; // the measures list, as the panel keeps it
    std::vector<int> selections;
    int renderings = 0;
    std::string shownProcess = ".";

    // The scenario's lists filled by hand, then shown as a whole.
    void Show()
    {
        // Fill adds measures without the append callbacks, so the entries are rebuilt from the
        // scenario after the refresh.
        RefreshFromScenario();
        measureEntries.clear();
        for (const auto& m : m_scenario.m_measures)
            measureEntries.push_back(m->m_strName);
    }

protected:
    void OnMeasureAppended(const std::string& name) override { measureEntries.push_back(name); }
    void OnMeasureRemoved(int index) override { measureEntries.erase(measureEntries.begin() + index); }
    // The selected number also becomes the current measure, as choosing it in the panel's list
    // would.
    void OnMeasureSelected(int number) override
    {
        selections.push_back(number);
        SetCurrentMeasure(number);
    }
    void OnProcessChanged() override
    {
        ++renderings;
        // GetTokens is dereferenced, so this handler relies on a measure being current. An invalid
        // rendering leaves shownProcess at its previous text.
        CProcessRendering r = CheckProcess(m_scenario, *GetTokens(), prompts);
        if (r.valid)
            shownProcess = r.text;
    }
};

// The tokens of the current measure, one word each: F<function>[:<id>],
// O<kind>:<id>, C<constant>, X<operator>, P<paren>, S.
std::string Describe(const CObList<CToken>* tokens)
{
    // A null list means no measure is current.
    if (!tokens)
        return "(no measure)";
    std::string out;
    for (const auto& t : *tokens) {
        char word[64];
        switch (t->m_nClass) {
        case tcFunction:
            // Included-measure tokens also show the id held in m_nObjectId. For example, including
            // measure id 2 gives "F5:2".
            if (t->m_nFunction == mfMeasure)
                std::snprintf(word, sizeof word, "F5:%d", t->m_nObjectId);
            else
                std::snprintf(word, sizeof word, "F%d", t->m_nFunction);
            break;
        case tcObject: std::snprintf(word, sizeof word, "O%d:%d", t->m_nKind, t->m_nObjectId); break;
        case tcConstant: std::snprintf(word, sizeof word, "C%g", t->m_dConstant); break;
        case tcOperator: std::snprintf(word, sizeof word, "X%d", t->m_nOperator); break;
        case tcParen: std::snprintf(word, sizeof word, "P%d", t->m_nParen); break;
        case tcSeparator: std::snprintf(word, sizeof word, "S"); break;
        default: std::snprintf(word, sizeof word, "?%d", t->m_nClass); break;
        }
        if (!out.empty())
            out += ' ';
        out += word;
    }
    return out;
}

using testscenario::Add;

// Points A (1), B (2), ANC (3), C (4); the axis D (1); the layer group G (2) of 4
// points anchored on ANC; the measures M1, M2, M3 (ids 1 to 3) when asked.
void Fill(BuilderEditor& ed, int measures)
{
    // Each id is set explicitly. H becomes a horizontal through its line of kind okHorizontal with
    // id 0.
    CScenario& s = ed.m_scenario;
    Add(s.m_points, 1, "A");
    Add(s.m_points, 2, "B");
    Add(s.m_points, 3, "ANC");
    Add(s.m_points, 4, "C");
    Add(s.m_axes2, 1, "D");
    CParallel* h = Add(s.m_parallels, 1, "H");
    h->m_line = CElementRef{okHorizontal, 0};
    CLayerList* g = Add(s.m_layerLists, 2, "G");
    g->m_nPoints = 4;
    g->m_nAnchorId = 3;
    // Every measure gets text ".". Show then makes the first one current.
    for (int i = 1; i <= measures; ++i)
        Add(s.m_measures, i, "M" + std::to_string(i))->m_strText = ".";
    ed.Show();
}

// One press of a panel button, as the panel makes it: the common checks
// first, then the dialog's choice.
enum Button { kKeyword, kOperator, kOpen, kClose, kSeparator, kConstant, kReference, kRemove };

// value is queued only for the presses whose dialog asks: keyword entry 4, a constant, or a
// reference to a layer group. A nullopt answer stands for cancelling the dialog.
struct Press {
    Button button;
    int entry = 0;                    // keyword or operator entry
    std::optional<double> value = {}; // the value dialog's answer, when one is asked
    int selectKind = 0;               // the REFERENCES panel's selection before a reference
    const char* selectName = "";
};

void Do(BuilderEditor& ed, const Press& p)
{
    // The selection is made first, because AppendReference uses whatever is selected at the time
    // of the press.
    if (p.selectKind != 0)
        ed.SelectFromList(p.selectKind, p.selectName);
    // Supprimer bypasses CanAppendToken, so it works even on a full process.
    if (p.button == kRemove) {
        ed.RemoveLastToken();
        return;
    }
    // When CanAppendToken refuses, it shows its own message and the press ends before any value is
    // queued. This keeps the answer queue empty for the check after each case.
    if (!ed.CanAppendToken())
        return;
    const bool asks = (p.button == kKeyword && p.entry == 4) || p.button == kConstant ||
                      (p.button == kReference && p.selectKind == okLayerPoint);
    if (asks)
        ed.prompts.valueAnswers.push_back(p.value);
    switch (p.button) {
    case kKeyword: ed.AppendKeyword(p.entry); break;
    case kOperator: ed.AppendOperator(p.entry); break;
    case kOpen: ed.AppendParen(parenOpen); break;
    case kClose: ed.AppendParen(parenClose); break;
    case kSeparator: ed.AppendSeparator(); break;
    case kConstant: ed.AppendConstant(); break;
    case kReference: ed.AppendReference(); break;
    case kRemove: break;
    }
}

std::vector<std::string> Texts(const ScriptedPrompts& prompts)
{
    std::vector<std::string> texts;
    for (const auto& m : prompts.messages)
        texts.push_back(m.text);
    return texts;
}

// These are used as answers to the included-measure dialog, where each must be refused.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(MeasureBuilder, WithoutAMeasureEveryTokenButtonIsSilent)
{
    BuilderEditor ed;
    ed.NewScenario();
    Fill(ed, 0);
    // With no measure current, every button, Supprimer included, leaves no message, no notice and
    // no rendering.
    for (Button b : {kKeyword, kOperator, kOpen, kClose, kSeparator, kConstant, kReference, kRemove})
        Do(ed, {b, 0, std::nullopt, okPoint, "A"});
    EXPECT_EQ(ed.GetCurMeasure(), 0);
    EXPECT_TRUE(ed.prompts.messages.empty());
    EXPECT_EQ(ed.modifiedNotices, 0);
    EXPECT_EQ(ed.renderings, 0);
}

TEST(MeasureBuilder, TokenSequences)
{
    struct Case {
        const char* what;
        int measures; // M1 .. Mn, the first current
        std::vector<Press> presses;
        const char* tokens;
        std::vector<std::string> messages;
        const char* shown; // the process text the panel shows afterwards
    };
    const std::string anchor = "Ce point sert au placement du calque G.\nUtilisez directement G{1} à la place.";
    const std::string invalid = kInvalidProcessMessage;
    // Keyword entries 0 to 6 append F1 to F7, and operator entries 0 to 9 append X1 to X10. An
    // entry outside those ranges is ignored without a message.
    const Case cases[] = {
        {"distance between two points", 1,
         {{kKeyword, 0}, {kReference, 0, {}, okPoint, "A"}, {kReference, 0, {}, okPoint, "B"}},
         "F1 O1:1 O1:2", {}, "Distance[A,B]."},
        {"then an operator and a constant", 1,
         {{kKeyword, 0}, {kReference, 0, {}, okPoint, "A"}, {kReference, 0, {}, okPoint, "B"}, {kOperator, 0},
          {kConstant, 0, 2.5}},
         "F1 O1:1 O1:2 X1 C2.5", {}, "Distance[A,B] + 2.50."},
        {"every operator entry in order", 1,
         {{kOperator, 0}, {kOperator, 1}, {kOperator, 2}, {kOperator, 3}, {kOperator, 4}, {kOperator, 5},
          {kOperator, 6}, {kOperator, 7}, {kOperator, 8}, {kOperator, 9}},
         "X1 X2 X3 X4 X5 X6 X7 X8 X9 X10", {}, " +  -  x  / CosSinTanACosASinATan."},
        {"an operator or keyword entry outside the lists", 1,
         {{kOperator, -1}, {kOperator, 10}, {kKeyword, -1}, {kKeyword, 7}}, "", {}, "."},
        {"a keyword without references, an operator, a keyword waiting for one", 1,
         {{kKeyword, 6}, {kOperator, 0}, {kKeyword, 5}}, "F7 X1 F6", {}, "Cot\xE9[+1 ou -1] + Surface[]."},
        {"the obtuse angle and the radius, each in its calculation", 1,
         {{kKeyword, 2}, {kReference, 0, {}, okAxis2, "D"}, {kReference, 0, {}, okParallel, "H"}, {kSeparator},
          {kKeyword, 3}},
         "F3 O2:1 O5:1 S F4", {}, "Angle(Obtus)[D,H]|Rayon[]."},
        {"parentheses around a function of an angle", 1,
         {{kOperator, 4}, {kOpen}, {kKeyword, 1}, {kReference, 0, {}, okPoint, "A"},
          {kReference, 0, {}, okPoint, "B"}, {kReference, 0, {}, okPoint, "C"}, {kClose}},
         "X5 P1 F2 O1:1 O1:2 O1:4 P2", {}, "Cos(Angle[A,B,C])."},
        {"a constant cancelled, then -1", 1, {{kConstant, 0, std::nullopt}, {kConstant, 0, -1.0}}, "C-1", {},
         "-1.00."},
        {"included measure 2.9 of 3 is measure 2", 3, {{kKeyword, 4, 2.9}}, "F5:2", {}, "Mesure[M2]."},
        {"included measure cancelled", 3, {{kKeyword, 4, std::nullopt}}, "", {}, "."},
        {"included measure out of range, the current one, or not a number", 3,
         {{kKeyword, 4, 1.0}, {kKeyword, 4, 0.5}, {kKeyword, 4, 4.0}, {kKeyword, 4, -2.0}, {kKeyword, 4, kNaN},
          {kKeyword, 4, kInf}, {kKeyword, 4, -kInf}, {kKeyword, 4, 1e300}, {kKeyword, 4, 4294967298.0}},
         "",
         {"Impossible!", "Impossible!", "Impossible!", "Impossible!", "Impossible!", "Impossible!", "Impossible!",
          "Impossible!", "Impossible!"},
         "."},
        {"a layer point of the group G (id 2), number 3", 1, {{kReference, 0, 3.0, okLayerPoint, "G"}}, "O14:770",
         {}, "G{3}."},
        {"a layer point cancelled or out of range", 1,
         {{kReference, 0, std::nullopt, okLayerPoint, "G"}, {kReference, 0, 5.0, okLayerPoint, "G"}}, "", {}, "."},
        {"the anchor of a layer group", 1, {{kReference, 0, {}, okPoint, "ANC"}}, "", {anchor}, "."},
        {"a horizontal is referenced as a parallel", 1, {{kReference, 0, {}, okParallel, "H"}}, "O5:1", {},
         "H."},
        {"an operator after a keyword that waits for references", 1,
         {{kKeyword, 0}, {kOperator, 0}}, "F1 X1", {invalid}, "Distance[,]."},
        {"... and Supprimer takes the operator away", 1,
         {{kKeyword, 0}, {kOperator, 0}, {kRemove}}, "F1", {invalid}, "Distance[,]."},
        {"an axis as the first reference of a distance", 1,
         {{kKeyword, 0}, {kReference, 0, {}, okAxis2, "D"}}, "F1 O2:1", {invalid}, "Distance[,]."},
        {"Supprimer on an empty process", 1, {{kRemove}}, "", {}, "."},
    };
    // Every case starts from a fresh editor whose first measure is current.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuilderEditor ed;
        ed.NewScenario();
        Fill(ed, c.measures);
        ASSERT_EQ(ed.GetCurMeasure(), 1);
        for (const Press& p : c.presses)
            Do(ed, p);
        EXPECT_EQ(Describe(ed.GetTokens()), c.tokens);
        EXPECT_EQ(Texts(ed.prompts), c.messages);
        EXPECT_EQ(ed.shownProcess, c.shown);
        // Every appended or removed token marks the document, and only those.
        EXPECT_EQ(ed.modifiedNotices, ed.renderings);
        // Every answer queued by Do was consumed, so no dialog was skipped.
        EXPECT_TRUE(ed.prompts.valueAnswers.empty());
    }
}

TEST(MeasureBuilder, IncludedMeasureKeepsItsIdWhenAnEarlierOneIsRemoved)
{
    BuilderEditor ed;
    ed.NewScenario();
    Fill(ed, 3);
    ed.prompts.confirmAnswers.push_back(true);
    // After the removal, M2 (id 2) is number 1 and current, and M3 (id 3) is number 2.
    ASSERT_TRUE(ed.DeleteMeasure(0, "M1"));
    // M2 (id 2) is now the first measure and current, M3 (id 3) the second.
    ASSERT_EQ(ed.GetCurMeasure(), 1);
    // 2.0 is a position in the list, so it names M3. The token stores M3's id, 3.
    Do(ed, {kKeyword, 4, 2.0});
    EXPECT_EQ(Describe(ed.GetTokens()), "F5:3");
    EXPECT_EQ(ed.shownProcess, "Mesure[M3].");
    // Removing M2's neighbour keeps the inclusion on M3, never another.
    CMeasure* m2 = ed.GetMeasure();
    ed.prompts.confirmAnswers.push_back(true);
    // Making the second measure current lets DeleteMeasure(1, "M3") remove M3. M2 becomes current
    // again, and its token still names id 3 rather than any remaining measure.
    ed.SetCurrentMeasure(2);
    ASSERT_TRUE(ed.DeleteMeasure(1, "M3"));
    EXPECT_EQ(ed.m_scenario.m_measures.size(), 1u);
    EXPECT_EQ(ed.GetMeasure(), m2);
    EXPECT_EQ(Describe(ed.GetTokens()), "F5:3");
}

TEST(MeasureBuilder, HundredTokensAtMost)
{
    BuilderEditor ed;
    ed.NewScenario();
    Fill(ed, 1);
    // kMaxTokens separators fill the process. The size check below shows the limit is 100.
    for (int i = 0; i < CKalpenEditing::kMaxTokens; ++i)
        Do(ed, {kSeparator});
    ASSERT_EQ(ed.GetTokens()->size(), 100u);
    EXPECT_TRUE(ed.prompts.messages.empty());
    // Each button is refused before its dialog opens: no value is asked.
    for (Button b : {kKeyword, kOperator, kOpen, kClose, kSeparator, kConstant, kReference}) {
        ed.prompts.messages.clear();
        ed.SelectFromList(okPoint, "A");
        // Each refusal shows "Processus trop long." and returns false before a dialog opens, so
        // valuesAsked stays empty.
        ASSERT_FALSE(ed.CanAppendToken());
        EXPECT_EQ(Texts(ed.prompts), std::vector<std::string>{"Processus trop long."}) << b;
    }
    EXPECT_TRUE(ed.prompts.valuesAsked.empty());
    // The rules refuse the 101st token even when called without the check.
    EXPECT_FALSE(ed.AppendSeparator());
    EXPECT_FALSE(ed.AppendParen(parenOpen));
    ASSERT_EQ(ed.GetTokens()->size(), 100u);
    ed.prompts.messages.clear();
    // Removing one token frees one place. An opening parenthesis then fills it again without a
    // message.
    Do(ed, {kRemove});
    EXPECT_EQ(ed.GetTokens()->size(), 99u);
    Do(ed, {kOpen});
    EXPECT_EQ(ed.GetTokens()->size(), 100u);
    EXPECT_EQ(ed.GetTokens()->back()->m_nClass, tcParen);
    EXPECT_TRUE(ed.prompts.messages.empty());
}

TEST(MeasureBuilder, ReferenceDoesNothingWhilePendingOrWithoutSelection)
{
    BuilderEditor ed;
    ed.NewScenario();
    Fill(ed, 1);
    // Nothing selected.
    ed.Select(okPoint, "");
    ASSERT_EQ(ed.GetSelKind(), 0);
    // With nothing selected, AppendReference does nothing.
    EXPECT_FALSE(ed.AppendReference());
    // An axis being picked: the selection serves the pick dialog.
    ed.Type("AX");
    ASSERT_TRUE(ed.AddElement(okAxis2));
    ed.Select(okPoint, "A");
    // CanAppendToken passes while an axis is pending, but the selection serves the pick, so
    // AppendReference still refuses.
    ASSERT_TRUE(ed.CanAppendToken());
    EXPECT_FALSE(ed.AppendReference());
    ed.CancelPending();
    // The scale being picked.
    ed.StartScale(smTwoPoints);
    ed.Select(okPoint, "A");
    EXPECT_FALSE(ed.AppendReference());
    // None of the three refusals appended a token, showed a message or rendered the process.
    EXPECT_TRUE(ed.GetTokens()->empty());
    EXPECT_TRUE(ed.prompts.messages.empty());
    EXPECT_EQ(ed.renderings, 0);
}

TEST(MeasureBuilder, NewMeasureNames)
{
    BuilderEditor ed;
    ed.NewScenario();
    // The first measure gets id 1 and text ".", becomes current as number 1, and sends one notice.
    CMeasure* m1 = ed.AddMeasure("M1");
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->m_nId, 1);
    EXPECT_EQ(m1->m_strText, ".");
    EXPECT_EQ(ed.GetCurMeasure(), 1);
    EXPECT_EQ(ed.GetMeasureCount(), 1);
    EXPECT_EQ(ed.GetMeasure(), m1);
    EXPECT_EQ(ed.modifiedNotices, 1);
    struct Case {
        const char* name;
        bool accepted;
    };
    // A name is refused when it matches an existing one exactly, is empty, or is a single space.
    // Case and surrounding spaces make names distinct.
    const Case cases[] = {{"M1", false}, {"", false}, {" ", false}, {"m1", true}, {" M1", true}, {"M1 ", true}};
    for (const Case& c : cases) {
        ed.prompts.messages.clear();
        const size_t before = ed.m_scenario.m_measures.size();
        CMeasure* m = ed.AddMeasure(c.name);
        EXPECT_EQ(m != nullptr, c.accepted) << "[" << c.name << "]";
        EXPECT_EQ(ed.m_scenario.m_measures.size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_TRUE(ed.prompts.messages.empty());
            // An accepted measure is appended last and becomes current, so its number equals the
            // count.
            EXPECT_EQ(ed.GetCurMeasure(), ed.GetMeasureCount());
            EXPECT_EQ(ed.measureEntries.back(), c.name);
        } else {
            EXPECT_EQ(Texts(ed.prompts), std::vector<std::string>{"Entrez un nouveau nom pour la mesure"});
        }
    }
    EXPECT_EQ(ed.measureEntries, (std::vector<std::string>{"M1", "m1", " M1", "M1 "}));
}

TEST(MeasureBuilder, RemovingMeasures)
{
    BuilderEditor ed;
    ed.NewScenario();
    for (const char* name : {"M1", "M2", "M3"})
        ASSERT_NE(ed.AddMeasure(name), nullptr);
    // Cancel keeps everything.
    ed.SetCurrentMeasure(2);
    ed.prompts.confirmAnswers.push_back(false);
    // Cancel removes nothing, but the question is still recorded, which is why the confirmation
    // list below holds it twice.
    EXPECT_FALSE(ed.DeleteMeasure(1, "M2"));
    EXPECT_EQ(ed.m_scenario.m_measures.size(), 3u);
    // OK removes the second; the first becomes current.
    ed.prompts.confirmAnswers.push_back(true);
    const int modified = ed.modifiedNotices;
    ASSERT_TRUE(ed.DeleteMeasure(1, "M2"));
    EXPECT_EQ(ed.prompts.confirmations,
              (std::vector<std::string>{"Vous voulez vraiment suprimer la mesure: M2?",
                                        "Vous voulez vraiment suprimer la mesure: M2?"}));
    EXPECT_EQ(ed.modifiedNotices, modified + 1);
    EXPECT_EQ(ed.measureEntries, (std::vector<std::string>{"M1", "M3"}));
    // After the second measure is removed, the first becomes current.
    EXPECT_EQ(ed.GetCurMeasure(), 1);
    EXPECT_EQ(ed.GetMeasureCount(), 2);
    // A new measure takes the last id + 1, at the last number.
    CMeasure* m4 = ed.AddMeasure("M4");
    ASSERT_NE(m4, nullptr);
    // A new id is the last id plus 1: M3 holds 3, so M4 takes 4. As the last of three, it becomes
    // number 3.
    EXPECT_EQ(m4->m_nId, 4);
    EXPECT_EQ(ed.GetCurMeasure(), 3);
    // Removing all: none current at the end.
    for (int i = 0; i < 3; ++i) {
        ed.prompts.confirmAnswers.push_back(true);
        // Removing the front measure each time leaves none. The last selection reported is number
        // 0.
        ASSERT_TRUE(ed.DeleteMeasure(0, ed.measureEntries.front()));
    }
    EXPECT_EQ(ed.GetCurMeasure(), 0);
    EXPECT_EQ(ed.GetMeasure(), nullptr);
    EXPECT_EQ(ed.GetTokens(), nullptr);
    EXPECT_EQ(ed.selections.back(), 0);
    // Nothing current: the removal does nothing and asks nothing.
    EXPECT_FALSE(ed.DeleteMeasure(0, "M1"));
    // Five questions in all: the two for M2 and one for each of the three final removals. The call
    // with nothing current adds none.
    EXPECT_EQ(ed.prompts.confirmations.size(), 5u);
}

TEST(MeasureBuilder, MeasureIdsLeaveNoRoomAfterTheLargest)
{
    BuilderEditor ed;
    ed.NewScenario();
    // The last id is the largest int32_t, so last id plus 1 has no room. AddMeasure returns
    // nullptr and the list keeps its one measure.
    Add(ed.m_scenario.m_measures, std::numeric_limits<int32_t>::max(), "LAST");
    ed.Show();
    EXPECT_EQ(ed.AddMeasure("NEXT"), nullptr);
    EXPECT_EQ(ed.m_scenario.m_measures.size(), 1u);
}
