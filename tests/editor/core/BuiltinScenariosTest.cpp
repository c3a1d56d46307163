// The five built-in scenarios: every element and token as the menu's
// scenarios are meant to be, their processes as the panel shows them, and a
// save that reads back to the same bytes.

#include "editor/core/BuiltinScenarios.h"
#include "editor/core/ProcessRender.h"

#include "EditingHarness.h"

#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Expected identity of one element. Name and text are written here as UTF-8 and compared against
// the stored code page 1252 bytes after U converts them.
struct Header {
    int32_t id;
    const char* name; // UTF-8
    const char* text;
};

// One expected token. Its fields are compared one to one with CToken's class, function, kind,
// object id and operator; the paren and constant fields are always expected to be zero.
struct Tok {
    int32_t cls, function, kind, id, op;
};
// A function token with every other field zero. In kDistance, F(1) followed by the point tokens
// O(1, 3) and O(1, 4) must render as "Distance[D1,D2].", and in kAngle F(2) renders as Angle.
Tok F(int32_t function) { return {tcFunction, function, 0, 0, 0}; }
// An object token naming an element by kind and id. In kCercles, O(8, 1) renders as CERCLE1. In
// kCupule, O(6, 1) renders as COTYLE, O(4, 1) as VERT and O(2, 1) as HORIZ, matching the
// constructions checked below.
Tok O(int32_t kind, int32_t id) { return {tcObject, 0, kind, id, 0}; }
// An operator token. kIndex expects Op(4) to render as " / " between the two distances, and
// kCercles expects Op(2) to render as " - ".
Tok Op(int32_t op) { return {tcOperator, 0, 0, 0, op}; }
// A separator token. In kCupule's Usure measure it renders as "|" between AXE_CUP and the distance
// difference.
Tok Sep() { return {tcSeparator, 0, 0, 0, 0}; }

struct ExpectedMeasure {
    Header header;
    std::vector<Tok> tokens;
    // The whole text RenderProcess must give for the measure's tokens, resolved against the same
    // scenario's element names.
    const char* process; // as rendered, UTF-8
};

struct ExpectedScenario {
    const char* name;
    const char* text;
    int32_t scaleId1, scaleId2;
    std::vector<Header> points;
    std::vector<ExpectedMeasure> measures;
    // These four counts are only compared by size in ExpectScenario. The elements themselves are
    // checked by the constructions function paired with the scenario in kBuiltins, and every other
    // construction list must be empty.
    size_t axes2, perpends, middles, curves; // constructions, checked one by one below
};

// Scale on points 1 and 2 (E1, E2), with one measure between the two other points; it has no
// constructions.
const ExpectedScenario kDistance{
    "Distance", "Polyvalent", 1, 2,
    {{1, "E1", "Premier point de l'echelle."},
     {2, "E2", "Deuxième point de l'echelle."},
     {3, "D1", "Premier point de la distance à mesurer."},
     {4, "D2", "Deuxième point de la distance à mesurer."}},
    {{{1, "Distance", "Le but de ce scénario: la distance entre D1 et D2 en mm."},
      {F(1), O(1, 3), O(1, 4)},
      "Distance[D1,D2]."}},
    0, 0, 0, 0};

// Both scale ids are left at 0. The single measure takes the three points in the order vertex,
// first, second.
const ExpectedScenario kAngle{
    "Angle3pts", "Polyvalent", 0, 0,
    {{1, "S", "Sommet de l'angle à mesurer."},
     {2, "A", "Premier point de l'angle de ASB."},
     {3, "B", "Deuxième point de l'angle de ASB."}},
    {{{1, "Angle", "Le but de ce scénario: l'angle ASB, dans le sens trigonométrique."},
      {F(2), O(1, 1), O(1, 2), O(1, 3)},
      "Angle[S,A,B]."}},
    0, 0, 0, 0};

// A ratio: the first distance's tokens, Op(4), then the second distance's tokens, rendered with "
// / " between them.
const ExpectedScenario kIndex{
    "Index", "Polyvalent", 0, 0,
    {{1, "N1", "Premier point de la distance en numérateur."},
     {2, "N2", "Deuxième point de la distance en numérateur."},
     {3, "D1", "Premier point de la distance en dénominateur."},
     {4, "D2", "Deuxième point de la distance en dénominateur."}},
    {{{1, "Index", "Le but de ce scénario: le rapport entre les deux distances mesurées."},
      {F(1), O(1, 1), O(1, 2), Op(4), F(1), O(1, 3), O(1, 4)},
      "Distance[N1,N2] / Distance[D1,D2]."}},
    0, 0, 0, 0};

// Four points with "." as text, two curves, and measures that refer to the curves only through
// kind 8 tokens.
const ExpectedScenario kCercles{
    "Cercles", "Polyvalent", 0, 0,
    {{1, "c1", "."}, {2, "c2", "."}, {3, "c3", "."}, {4, "c4", "."}},
    {{{1, "Rayon1", "."}, {F(4), O(8, 1)}, "Rayon[CERCLE1]."},
     {{2, "Différence", "."}, {F(4), O(8, 1), Op(2), F(4), O(8, 2)}, "Rayon[CERCLE1] - Rayon[CERCLE2]."}},
    0, 0, 0, 2};

// Seven points, two two-point axes, one perpendicular and one middle. The fourth measure's tokens
// begin with an axis and a separator before the distance difference.
const ExpectedScenario kCupule{
    "Cupule", "Bassin de face", 1, 2,
    {{1, "BSC", "Bord supérieur de la cupule."},
     {2, "BIC", "Bord inférieur de la cupule."},
     {3, "UD", "Point inférieur du U cotyloïdien droit."},
     {4, "UG", "Point inférieur du U cotyloïdien gauche."},
     {5, "SYMPH", "Milieu de la symphyse (partie supérieure)."},
     {6, "TS", "Intersection entre la tête et l'axe du cotyle, point supérieur."},
     {7, "TI", "Intersection entre la tête et l'axe du cotyle, point inférieur."}},
    {{{1, "Latéralisation",
       "Distance entre le centre de la cupule et la perpendiculaire à la ligne des U passant par la symphyse "
       "pubienne."},
      {F(1), O(6, 1), O(4, 1)},
      "Distance[COTYLE,VERT]."},
     {{2, "Ascension", "Distance entre le centre de la cupule et la ligne des U."},
      {F(1), O(6, 1), O(2, 1)},
      "Distance[COTYLE,HORIZ]."},
     {{3, "Inclinaison", "Angle entre l'axe de la cupule et la ligne des U."},
      {F(2), O(2, 2), O(2, 1)},
      "Angle[AXE_CUP,HORIZ]."},
     {{4, "Usure",
       "Mesure de l'usure du polyéthylène selon Charnley (ceci est un exemple, d'autres méthodes sont "
       "recommandées)."},
      {O(2, 2), Sep(), F(1), O(1, 7), O(1, 2), Op(2), F(1), O(1, 1), O(1, 6)},
      "AXE_CUP|Distance[TI,BIC] - Distance[BSC,TS]."}},
    2, 1, 1, 0};

// Stored names and texts are code page 1252 bytes; converting them lets every expectation above be
// written as UTF-8 literals.
std::string U(const std::string& cp1252)
{
    return Utf8FromCp1252(cp1252);
}

void ExpectHeader(const CElement& e, const Header& h)
{
    // Every built element is expected with state 0 besides its id, name and text.
    EXPECT_EQ(e.m_nId, h.id);
    EXPECT_EQ(e.m_nState, 0);
    EXPECT_EQ(U(e.m_strName), h.name);
    EXPECT_EQ(U(e.m_strText), h.text);
}

void ExpectRef(const CElementRef& r, int32_t kind, int32_t id)
{
    EXPECT_EQ(r.m_nKind, kind);
    EXPECT_EQ(r.m_nId, id);
}

// Checks the tag, the scale ids and two-point mode, each point left undefined, and each measure's
// header, zeroed value and tokens. It also checks its rendered process, the counts of the four
// constructions used, and that every other list is empty.
void ExpectScenario(const CScenario& s, const ExpectedScenario& want)
{
    EXPECT_EQ(s.m_strTag, "## V6.0 ##");
    EXPECT_EQ(U(s.m_strName), want.name);
    EXPECT_EQ(U(s.m_strText), want.text);
    EXPECT_EQ(s.m_scale.m_nId1, want.scaleId1);
    EXPECT_EQ(s.m_scale.m_nId2, want.scaleId2);
    EXPECT_EQ(s.m_scale.m_nId3, 0);
    EXPECT_EQ(s.m_scale.m_nMode, smTwoPoints);

    // Asserting the size first stops the loop before indexing past either list.
    ASSERT_EQ(s.m_points.size(), want.points.size());
    for (size_t i = 0; i < want.points.size(); ++i) {
        SCOPED_TRACE(want.points[i].name);
        ExpectHeader(*s.m_points[i], want.points[i]);
        EXPECT_TRUE(s.m_points[i]->m_pt.IsUndefined());
    }

    ASSERT_EQ(s.m_measures.size(), want.measures.size());
    for (size_t i = 0; i < want.measures.size(); ++i) {
        const ExpectedMeasure& m = want.measures[i];
        const CMeasure& measure = *s.m_measures[i];
        SCOPED_TRACE(m.header.name);
        ExpectHeader(measure, m.header);
        EXPECT_EQ(measure.m_nReserved, 0);
        EXPECT_EQ(measure.m_dValue, 0.0);
        ASSERT_EQ(measure.m_tokens.size(), m.tokens.size());
        for (size_t t = 0; t < m.tokens.size(); ++t) {
            SCOPED_TRACE(t);
            const CToken& token = *measure.m_tokens[t];
            EXPECT_EQ(token.m_nClass, m.tokens[t].cls);
            EXPECT_EQ(token.m_nFunction, m.tokens[t].function);
            EXPECT_EQ(token.m_nKind, m.tokens[t].kind);
            EXPECT_EQ(token.m_nObjectId, m.tokens[t].id);
            EXPECT_EQ(token.m_nOperator, m.tokens[t].op);
            EXPECT_EQ(token.m_nParen, 0);
            EXPECT_EQ(token.m_dConstant, 0.0);
        }
        // Rendering uses the scenario itself, so a wrong element name or id shows up as a text
        // mismatch or an invalid rendering.
        CProcessRendering r = RenderProcess(s, measure.m_tokens);
        EXPECT_TRUE(r.valid);
        EXPECT_EQ(U(r.text), m.process);
    }

    EXPECT_EQ(s.m_axes2.size(), want.axes2);
    EXPECT_EQ(s.m_perpends.size(), want.perpends);
    EXPECT_EQ(s.m_middles.size(), want.middles);
    EXPECT_EQ(s.m_curves.size(), want.curves);
    EXPECT_TRUE(s.m_axes4.empty());
    EXPECT_TRUE(s.m_arrows.empty());
    EXPECT_TRUE(s.m_parallels.empty());
    EXPECT_TRUE(s.m_intersecs.empty());
    EXPECT_TRUE(s.m_ellipses.empty());
    EXPECT_TRUE(s.m_polygons.empty());
    EXPECT_TRUE(s.m_layerLists.empty());
}

void ExpectCercleConstructions(const CScenario& s)
{
    // The first curve is in mode 0, on points 1 to 3, with an empty centre. The second is in mode
    // 1, on point 4, with its centre referring to the kind 8 element with id 1, that is CERCLE1.
    ASSERT_EQ(s.m_curves.size(), 2u);
    const CMyCurve& first = *s.m_curves[0];
    ExpectHeader(first, {1, "CERCLE1", "Aucune."});
    EXPECT_EQ(first.m_nMode, 0);
    ExpectRef(first.m_refs[0], 1, 1);
    ExpectRef(first.m_refs[1], 1, 2);
    ExpectRef(first.m_refs[2], 1, 3);
    ExpectRef(first.m_centre, 0, 0);
    const CMyCurve& second = *s.m_curves[1];
    ExpectHeader(second, {2, "CERCLE2", "Aucune."});
    EXPECT_EQ(second.m_nMode, 1);
    ExpectRef(second.m_refs[0], 1, 4);
    ExpectRef(second.m_refs[1], 0, 0);
    ExpectRef(second.m_refs[2], 0, 0);
    ExpectRef(second.m_centre, 8, 1);
}

void ExpectCupuleConstructions(const CScenario& s)
{
    // HORIZ joins UD and UG (points 3, 4) and AXE_CUP joins BSC and BIC (points 1, 2). VERT passes
    // through SYMPH (point 5) and refers to the kind 2 element with id 1, HORIZ. COTYLE is the
    // middle of BSC and BIC.
    ASSERT_EQ(s.m_axes2.size(), 2u);
    ExpectHeader(*s.m_axes2[0], {1, "HORIZ", "Ligne des U cotyloïdiens."});
    ExpectRef(s.m_axes2[0]->m_ref1, 1, 3);
    ExpectRef(s.m_axes2[0]->m_ref2, 1, 4);
    ExpectHeader(*s.m_axes2[1], {2, "AXE_CUP", "Axe de la cupule."});
    ExpectRef(s.m_axes2[1]->m_ref1, 1, 1);
    ExpectRef(s.m_axes2[1]->m_ref2, 1, 2);
    ASSERT_EQ(s.m_perpends.size(), 1u);
    ExpectHeader(*s.m_perpends[0], {1, "VERT", "Ligne médiane du bassin."});
    ExpectRef(s.m_perpends[0]->m_point, 1, 5);
    ExpectRef(s.m_perpends[0]->m_line, 2, 1);
    ASSERT_EQ(s.m_middles.size(), 1u);
    ExpectHeader(*s.m_middles[0], {1, "COTYLE", "Centre de la cupule."});
    ExpectRef(s.m_middles[0]->m_ref1, 1, 1);
    ExpectRef(s.m_middles[0]->m_ref2, 1, 2);
}

// Pairs a menu name with its expected scenario, plus an extra constructions check, or nullptr
// where the scenario has no constructions.
struct Builtin {
    const char* name;
    const ExpectedScenario* want;
    void (*constructions)(const CScenario&);
};
// The tests index this table and BuiltinScenarios() by the same position, so the rows must stay in
// the menu's order.
const Builtin kBuiltins[] = {
    {"Distance", &kDistance, nullptr},
    {"Angle3pts", &kAngle, nullptr},
    {"Index", &kIndex, nullptr},
    {"Cercles", &kCercles, ExpectCercleConstructions},
    {"Cupule", &kCupule, ExpectCupuleConstructions},
};

// Serialises into an in-memory archive and returns its bytes. The same bytes are written to disk
// and compared with the re-serialised read-back.
std::vector<uint8_t> Write(CScenario& scenario)
{
    CArchive ar;
    scenario.Serialize(ar);
    return ar.Buffer();
}

TEST(BuiltinScenarios, MenuOrderAndNames)
{
    auto all = BuiltinScenarios();
    ASSERT_EQ(all.size(), std::size(kBuiltins));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_STREQ(all[i].name, kBuiltins[i].name);
}

TEST(BuiltinScenarios, ElementByElement)
{
    auto all = BuiltinScenarios();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(kBuiltins[i].name);
        CScenario scenario;
        // Empties the scenario before building, as the editor's other tests do before a build, so
        // the builder starts from no elements.
        scenario.DeleteAll();
        all[i].build(scenario);
        ExpectScenario(scenario, *kBuiltins[i].want);
        if (kBuiltins[i].constructions)
            kBuiltins[i].constructions(scenario);
        // Built in a fresh scenario, the scale has no default length.
        EXPECT_EQ(scenario.m_scale.m_nDefined, 0);
        EXPECT_EQ(scenario.m_scale.m_dValue, 1.0);
    }
}

// A file written through the safe path reads back into the same scenario,
// whose own writing gives the same bytes.
TEST(BuiltinScenarios, SavedAndReadBackByteIdentical)
{
    // A directory per process id keeps concurrent runs of this test from writing into the same
    // files.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("builtin_scenarios_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const CBuiltinScenario& builtin : BuiltinScenarios()) {
        SCOPED_TRACE(builtin.name);
        CScenario scenario;
        builtin.build(scenario);
        const std::vector<uint8_t> written = Write(scenario);
        const std::string path = (dir / (std::string(builtin.name) + ".sce")).string();
        WriteFileReplacing(path, written);

        CScenario back;
        CArchive in = CArchive::FromFile(path);
        back.Serialize(in);
        // Reading must consume the whole file; trailing bytes left unread would mean the writer
        // and reader disagree on the layout.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(Write(back), written);
        // The file on disk must hold exactly the archive's bytes; 1 << 20 is the most bytes
        // ReadWholeFile is allowed to return.
        EXPECT_EQ(ReadWholeFile(path, 1 << 20), written);
        // Finds the expectation by name rather than by position, since this loop walks
        // BuiltinScenarios() alone.
        for (const Builtin& b : kBuiltins)
            if (std::string(b.name) == builtin.name) {
                ExpectScenario(back, *b.want);
                if (b.constructions)
                    b.constructions(back);
            }
    }
    std::filesystem::remove_all(dir);
}

// The builders touch only the scale's point ids: a default length left by
// the scenario before stays with its flag.
TEST(BuiltinScenarios, ScaleLengthKeptFromTheScenarioBefore)
{
    for (const CBuiltinScenario& builtin : BuiltinScenarios()) {
        SCOPED_TRACE(builtin.name);
        CScenario scenario;
        // The length, its flag, a circle mode and a scale id are all set before DeleteAll.
        // Afterwards the flag and 30.0 survive both DeleteAll and the build, while the mode is
        // expected back at two points.
        scenario.m_scale.m_nDefined = 1;
        scenario.m_scale.m_dValue = 30.0;
        scenario.m_scale.m_nMode = smCircle;
        scenario.m_scale.m_nId1 = 7;
        scenario.DeleteAll();
        builtin.build(scenario);
        EXPECT_EQ(scenario.m_scale.m_nDefined, 1);
        EXPECT_EQ(scenario.m_scale.m_dValue, 30.0);
        EXPECT_EQ(scenario.m_scale.m_nMode, smTwoPoints);
    }
}

} // namespace

namespace {

// The editing rules on a built-in scenario: its references in use cannot be
// removed, new elements follow its last ids, and its small-letter names
// leave room for the capital ones typed.
TEST(BuiltinScenariosEdited, UsesIdsAndNames)
{
    {
        RecordingEditor ed;
        ed.NewScenario();
        BuildCupuleScenario(ed.m_scenario);
        // Refreshing after building straight into m_scenario lets the editor's selection and id
        // lookups see the built elements.
        ed.RefreshFromScenario();
        // Each row is a reference that DeleteReference must refuse. BSC is used by AXE_CUP and
        // COTYLE, and HORIZ by VERT, so both give the reference message. TS appears only in the
        // Usure measure's tokens, so it gives the measure message.
        struct {
            int kind;
            const char* name;
            const char* message;
        } refused[] = {
            {okPoint, "BSC", KalpenTexts::kUsedByReference},
            {okAxis2, "HORIZ", KalpenTexts::kUsedByReference},
            {okPoint, "TS", KalpenTexts::kUsedByMeasure},
        };
        for (const auto& r : refused) {
            SCOPED_TRACE(r.name);
            ed.Select(r.kind, r.name);
            EXPECT_FALSE(ed.DeleteReference());
            EXPECT_EQ(ed.prompts.LastMessage(), r.message);
        }
        // Nothing was removed by the refused deletions.
        EXPECT_EQ(ed.m_scenario.m_points.size(), 7u);
        EXPECT_EQ(ed.m_scenario.m_axes2.size(), 2u);
        // Next ids follow the last id of each list: 7 points give 8, 2 axes give 3, 1
        // perpendicular gives 2.
        EXPECT_EQ(ed.NextIdOf(okPoint), 8);
        EXPECT_EQ(ed.NextIdOf(okAxis2), 3);
        EXPECT_EQ(ed.NextIdOf(okPerpend), 2);
    }
    {
        RecordingEditor ed;
        ed.NewScenario();
        BuildCerclesScenario(ed.m_scenario);
        ed.RefreshFromScenario();
        // The Cercles points are named in small letters. Typed "c1" becomes "C1", which is free
        // because name lookup tells case apart, while "c1" itself is taken.
        const auto typed = CKalpenEditing::NormaliseReferenceName("c1");
        ASSERT_TRUE(typed.has_value());
        EXPECT_EQ(*typed, "C1");
        EXPECT_FALSE(ed.IsReferenceNameTaken(*typed));
        EXPECT_TRUE(ed.IsReferenceNameTaken("c1"));
        EXPECT_EQ(ed.NextIdOf(okCurve), 3);
    }
}

} // namespace
