// The measure renderer: token lists with the exact text the SCENARIO panel
// shows and whether the process is well formed.

#include "editor/core/ProcessRender.h"

#include "EditingHarness.h"
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Appends a new element of type T carrying only an id and a name, which is all the renderer reads
// to name a reference; the list takes ownership of the moved pointer.
template <class T>
void Add(CObList<T>& list, int32_t id, const char* name)
{
    auto element = std::make_unique<T>();
    element->m_nId = id;
    element->m_strName = name;
    list.AddTail(std::move(element));
}

// One element of every kind, with names to tell them apart.
void FillScenario(CScenario& s)
{
    // Points get ids 1 to 5 so that kD1 to kB below can refer to them by id alone.
    Add(s.m_points, 1, "D1");
    Add(s.m_points, 2, "D2");
    Add(s.m_points, 3, "S");
    Add(s.m_points, 4, "A");
    Add(s.m_points, 5, "B");
    // Each other kind has only id 1 (the parallels and measures aside), so a reference with id 2
    // or more to one of these kinds in the cases below is a missing element.
    Add(s.m_axes2, 1, "AX");
    Add(s.m_axes4, 1, "AX4");
    Add(s.m_perpends, 1, "PE");
    // Two parallels give the two-line obtuse angle two distinct names, P1 and P2.
    Add(s.m_parallels, 1, "P1");
    Add(s.m_parallels, 2, "P2");
    Add(s.m_middles, 1, "MI");
    Add(s.m_intersecs, 1, "IN");
    Add(s.m_curves, 1, "C1");
    Add(s.m_arrows, 1, "FL");
    Add(s.m_ellipses, 1, "EL");
    Add(s.m_polygons, 1, "PO");
    // The layer list has id 2 and name G, so the cases built with LayerPointId(2, n) expect the
    // text G{n}, while LayerPointId(5, 1) finds no group and fails.
    Add(s.m_layerLists, 2, "G");
    // Measures 1 and 3 exist but 2 does not, so F(mfMeasure, 2) stands for an included measure
    // that was removed.
    Add(s.m_measures, 1, "M1");
    Add(s.m_measures, 3, "Autre");
}

// Flat description of one token. The helpers below fill it by aggregate initialization in field
// order, so reordering these fields changes what every helper builds.
struct Tok {
    int32_t cls = 0, function = 0, kind = 0, id = 0, op = 0, paren = 0;
    double constant = 0.0;
    bool null = false; // an empty list entry
};

// For mfMeasure the second argument is the id of the included measure, which the renderer looks up
// to print its name, as in Mesure[Autre] for id 3.
Tok F(int32_t function, int32_t id = 0) { return {tcFunction, function, 0, id}; }
Tok O(int32_t kind, int32_t id) { return {tcObject, 0, kind, id}; }
Tok K(double value) { return {tcConstant, 0, 0, 0, 0, 0, value}; }
Tok Op(int32_t op) { return {tcOperator, 0, 0, 0, op}; }
Tok Paren(int32_t code) { return {tcParen, 0, 0, 0, 0, code}; }
Tok Sep() { return {tcSeparator}; }
// Sets only the class and leaves every code at 0, to feed the renderer classes it must reject.
Tok Class(int32_t cls) { return {cls}; }
// Becomes a null pointer in the token list rather than a token.
Tok Null() { return {0, 0, 0, 0, 0, 0, 0.0, true}; }

const Tok kOpen = Paren(parenOpen), kClose = Paren(parenClose);
// Points D1, D2, S, A, B by their ids.
const Tok kD1 = O(okPoint, 1), kD2 = O(okPoint, 2), kS = O(okPoint, 3), kA = O(okPoint, 4), kB = O(okPoint, 5);

// Turns each Tok into an owned CToken appended in the same order, since the renderer reads the
// list in sequence.
void FillTokens(CObList<CToken>& list, const std::vector<Tok>& tokens)
{
    for (const Tok& t : tokens) {
        // The null pointer is pushed as is, so the renderer meets an empty slot in the list, which
        // must make the process invalid.
        if (t.null) {
            list.push_back(nullptr);
            continue;
        }
        auto token = std::make_unique<CToken>();
        token->m_nClass = t.cls;
        token->m_nFunction = t.function;
        token->m_nKind = t.kind;
        token->m_nObjectId = t.id;
        token->m_nOperator = t.op;
        token->m_nParen = t.paren;
        token->m_dConstant = t.constant;
        list.AddTail(std::move(token));
    }
}

// One table row: the token list, the expected rendering and the expected verdict. The first field
// only labels the row in failure output.
struct Case {
    const char* what;
    std::vector<Tok> tokens;
    const char* text; // UTF-8; when invalid, the text up to the faulty token
    bool valid;
};

// The rows show the rules the renderer keeps. Valid text ends with a period, and each constant is
// printed with two decimals. References left out render as empty slots and stay valid. At the
// first faulty token the text stops just before it, so a bad argument keeps the keyword and its
// bracket, while a bad token at the top level keeps only what came before it, for example 1.00 +
// for a missing point after one plus.
const Case kCases[] = {
    {"empty process", {}, ".", true},
    // Distance
    {"distance of two points", {F(mfDistance), kD1, kD2}, "Distance[D1,D2].", true},
    {"distance plus a constant", {F(mfDistance), kD1, kD2, Op(opPlus), K(2.5)}, "Distance[D1,D2] + 2.50.", true},
    {"distance from an axis", {F(mfDistance), O(okAxis2, 1), kD1}, "Distance[", false},
    {"distance from an axis of four points", {F(mfDistance), O(okAxis4, 1), kD1}, "Distance[", false},
    {"distance from a perpendicular", {F(mfDistance), O(okPerpend, 1), kD1}, "Distance[", false},
    {"distance from a parallel", {F(mfDistance), O(okParallel, 1), kD1}, "Distance[", false},
    {"distance from a horizontal", {F(mfDistance), O(okHorizontal, 1), kD1}, "Distance[", false},
    {"distance from a vertical", {F(mfDistance), O(okVertical, 1), kD1}, "Distance[", false},
    {"distance of a point to an axis", {F(mfDistance), kD1, O(okAxis2, 1)}, "Distance[D1,AX].", true},
    {"distance of a middle to a perpendicular", {F(mfDistance), O(okMiddle, 1), O(okPerpend, 1)}, "Distance[MI,PE].",
     true},
    {"distance of an intersection to a circle", {F(mfDistance), O(okIntersec, 1), O(okCurve, 1)}, "Distance[IN,C1].",
     true},
    {"distance of an arrow to a layer point", {F(mfDistance), O(okArrow, 1), O(okLayerPoint, LayerPointId(2, 1))},
     "Distance[FL,G{1}].", true},
    {"distance without references", {F(mfDistance)}, "Distance[,].", true},
    {"distance with one reference", {F(mfDistance), kD1}, "Distance[D1,].", true},
    {"distance whose second reference is a constant", {F(mfDistance), kD1, K(1)}, "Distance[D1,", false},
    // Angle, both forms
    {"angle of three points", {F(mfAngle), kS, kA, kB}, "Angle[S,A,B].", true},
    {"obtuse angle of two parallels", {F(mfObtuseAngle), O(okParallel, 1), O(okParallel, 2)}, "Angle(Obtus)[P1,P2].",
     true},
    {"obtuse angle of three points", {F(mfObtuseAngle), kS, kA, kB}, "Angle(Obtus)[S,A,B].", true},
    {"angle on a middle", {F(mfAngle), O(okMiddle, 1), kA, kB}, "Angle[MI,A,B].", true},
    {"angle on an intersection", {F(mfAngle), O(okIntersec, 1), kA, kB}, "Angle[IN,A,B].", true},
    {"angle on a circle", {F(mfAngle), O(okCurve, 1), kA, kB}, "Angle[C1,A,B].", true},
    {"angle of two axes", {F(mfAngle), O(okAxis2, 1), O(okAxis4, 1)}, "Angle[AX,AX4].", true},
    // Every kind the measuring program takes as a vertex has the three-point form.
    {"angle on a layer point", {F(mfAngle), O(okLayerPoint, LayerPointId(2, 3)), kA, kB}, "Angle[G{3},A,B].", true},
    {"angle on an ellipse", {F(mfAngle), O(okEllipse, 1), kA, kB}, "Angle[EL,A,B].", true},
    {"angle on an arrow", {F(mfAngle), O(okArrow, 1), kA, kB}, "Angle[FL,A,B].", true},
    {"obtuse angle on a polygon", {F(mfObtuseAngle), O(okPolygon, 1), kA, kB}, "Angle(Obtus)[PO,A,B].", true},
    {"angle on an ellipse with its vertex only", {F(mfAngle), O(okEllipse, 1)}, "Angle[EL,,].", true},
    {"angle on a horizontal", {F(mfAngle), O(okHorizontal, 1), kA}, "Angle[", false},
    {"angle without references", {F(mfAngle)}, "Angle[].", true},
    {"angle with its vertex only", {F(mfAngle), kS}, "Angle[S,,].", true},
    {"angle with vertex and start", {F(mfAngle), kS, kA}, "Angle[S,A,].", true},
    {"angle with its first line only", {F(mfAngle), O(okAxis2, 1)}, "Angle[AX,].", true},
    {"angle whose vertex is an operator", {F(mfAngle), Op(opPlus)}, "Angle[", false},
    {"angle whose start is a parenthesis", {F(mfAngle), kS, kOpen}, "Angle[S,", false},
    {"angle whose end is a separator", {F(mfAngle), kS, kA, Sep()}, "Angle[S,A,", false},
    {"angle whose second line is a constant", {F(mfAngle), O(okAxis2, 1), K(3)}, "Angle[AX,", false},
    {"angle whose end point is missing", {F(mfAngle), kS, kA, O(okPoint, 9)}, "Angle[S,A,", false},
    // Radius and surface
    {"radius of a point", {F(mfRadius), kD1}, "Rayon[", false},
    {"radius of a circle", {F(mfRadius), O(okCurve, 1)}, "Rayon[C1].", true},
    {"radius of an ellipse", {F(mfRadius), O(okEllipse, 1)}, "Rayon[EL].", true},
    {"radius of a polygon", {F(mfRadius), O(okPolygon, 1)}, "Rayon[", false},
    {"radius without reference", {F(mfRadius)}, "Rayon[].", true},
    {"surface of a polygon", {F(mfSurface), O(okPolygon, 1)}, "Surface[PO].", true},
    {"surface of a circle", {F(mfSurface), O(okCurve, 1)}, "Surface[C1].", true},
    {"surface of an ellipse", {F(mfSurface), O(okEllipse, 1)}, "Surface[EL].", true},
    {"surface of an axis", {F(mfSurface), O(okAxis2, 1)}, "Surface[", false},
    {"surface without reference", {F(mfSurface)}, "Surface[].", true},
    {"surface whose reference is a constant", {F(mfSurface), K(1)}, "Surface[", false},
    // Included measure and side
    {"included measure", {F(mfMeasure, 3)}, "Mesure[Autre].", true},
    {"included measure removed", {F(mfMeasure, 2)}, "", false},
    {"included measure then an operator", {F(mfMeasure, 1), Op(opTimes), K(2)}, "Mesure[M1] x 2.00.", true},
    {"side then an operator", {F(mfSide), Op(opTimes), F(mfDistance), kD1, kD2}, "Coté[+1 ou -1] x Distance[D1,D2].",
     true},
    {"side takes no reference", {F(mfSide), kD1}, "Coté[+1 ou -1]D1.", true},
    // Keywords at the end, then an operator
    {"distance then an operator", {F(mfDistance), Op(opPlus)}, "Distance[", false},
    {"angle then an operator", {F(mfAngle), Op(opMinus)}, "Angle[", false},
    {"obtuse angle then an operator", {F(mfObtuseAngle), Op(opMinus)}, "Angle(Obtus)[", false},
    {"radius then an operator", {F(mfRadius), Op(opDivide)}, "Rayon[", false},
    {"surface then an operator", {F(mfSurface), Op(opTimes)}, "Surface[", false},
    {"distance then an opening parenthesis", {F(mfDistance), kOpen}, "Distance[", false},
    // Constants, operators, parentheses, separator
    {"negative constant", {K(-1)}, "-1.00.", true},
    {"constant rounded to two decimals", {K(1234.567)}, "1234.57.", true},
    {"zero", {K(0)}, "0.00.", true},
    {"every operator in order",
     {Op(1), Op(2), Op(3), Op(4), Op(5), Op(6), Op(7), Op(8), Op(9), Op(10)},
     " +  -  x  / CosSinTanACosASinATan.", true},
    {"cosine of an angle in parentheses", {Op(opCos), kOpen, F(mfAngle), kS, kA, kB, kClose}, "Cos(Angle[S,A,B]).",
     true},
    {"separator between two calculations", {F(mfDistance), O(okPoint, 4), kB, Sep(), F(mfAngle), kS, kA, kB},
     "Distance[A,B]|Angle[S,A,B].", true},
    // References of every kind, as such
    {"a bare reference of every kind",
     {kD1, O(okAxis2, 1), O(okAxis4, 1), O(okPerpend, 1), O(okParallel, 2), O(okMiddle, 1), O(okIntersec, 1),
      O(okCurve, 1), O(okArrow, 1), O(okEllipse, 1), O(okPolygon, 1), O(okLayerPoint, 770)},
     "D1AXAX4PEP2MIINC1FLELPOG{3}.", true},
    {"layer point of group 2, point 3", {O(okLayerPoint, 770)}, "G{3}.", true},
    // Missing references
    {"missing point", {F(mfDistance), kD1, O(okPoint, 9)}, "Distance[D1,", false},
    {"missing axis", {O(okAxis2, 2)}, "", false},
    {"missing axis of four points", {O(okAxis4, 2)}, "", false},
    {"missing perpendicular", {O(okPerpend, 2)}, "", false},
    {"missing parallel", {O(okParallel, 3)}, "", false},
    {"missing middle", {O(okMiddle, 2)}, "", false},
    {"missing intersection", {O(okIntersec, 2)}, "", false},
    {"missing circle", {F(mfRadius), O(okCurve, 2)}, "Rayon[", false},
    {"missing arrow", {O(okArrow, 2)}, "", false},
    {"missing ellipse", {O(okEllipse, 2)}, "", false},
    {"missing polygon", {F(mfSurface), O(okPolygon, 2)}, "Surface[", false},
    {"layer point of a missing group", {O(okLayerPoint, LayerPointId(5, 1))}, "", false},
    {"text kept up to the faulty token", {K(1), Op(opPlus), O(okPoint, 9)}, "1.00 + ", false},
    // Invalid classes and codes
    {"class 0", {Class(0)}, "", false},
    {"class 7", {kD1, Class(7)}, "D1", false},
    {"function 0", {F(0)}, "", false},
    {"function 8", {F(8)}, "", false},
    {"operator 0", {Op(0)}, "", false},
    {"operator 11", {Op(11)}, "", false},
    {"parenthesis 0", {Paren(0)}, "", false},
    {"parenthesis 3", {Paren(3)}, "", false},
    {"reference of kind 0", {O(0, 1)}, "", false},
    {"reference of a horizontal", {O(okHorizontal, 1)}, "", false},
    {"reference of a vertical", {O(okVertical, 1)}, "", false},
    {"reference of kind 15", {O(15, 1)}, "", false},
    {"empty list entry", {kD1, Null()}, "D1", false},
    {"empty list entry as a reference", {F(mfDistance), Null()}, "Distance[", false},
};

// One scenario serves every row, since rendering only reads it. Each row gets its own token list,
// so rows cannot affect one another.
TEST(ProcessRender, TextsAndVerdicts)
{
    CScenario scenario;
    FillScenario(scenario);
    for (const Case& c : kCases) {
        // Names the row in any failure message, since the loop otherwise reports only the shared
        // assertion.
        SCOPED_TRACE(c.what);
        CObList<CToken> tokens;
        FillTokens(tokens, c.tokens);
        CProcessRendering r = RenderProcess(scenario, tokens);
        EXPECT_EQ(r.valid, c.valid);
        // The rendering is in code page 1252, while the expected strings are UTF-8 literals such
        // as the accented side keyword, so the text is converted before the comparison.
        EXPECT_EQ(Utf8FromCp1252(r.text), c.text);
    }
}

// Every lookup reads the lists as they are now: an element appended or
// removed since the last rendering is seen at once.
TEST(ProcessRender, ReadsTheListsAsTheyAre)
{
    CScenario scenario;
    FillScenario(scenario);
    CObList<CToken> tokens;
    // Point 6 and curve 2 are not in the filled scenario, so the first rendering must fail.
    FillTokens(tokens, {F(mfDistance), O(okPoint, 6), O(okCurve, 2)});
    EXPECT_FALSE(RenderProcess(scenario, tokens).valid);

    // Adding both elements after the first rendering must be enough for the same tokens to render.
    Add(scenario.m_points, 6, "NEW");
    Add(scenario.m_curves, 2, "C2");
    EXPECT_EQ(RenderProcess(scenario, tokens).text, "Distance[NEW,C2].");

    // Index 1 of the curves is C2, since FillScenario added C1 first. Removing it makes the
    // reference missing again.
    scenario.m_curves.erase(scenario.m_curves.begin() + 1);
    EXPECT_FALSE(RenderProcess(scenario, tokens).valid);
}

// Of two elements with the same id, the later one is named.
TEST(ProcessRender, SearchesFromTheLast)
{
    CScenario scenario;
    Add(scenario.m_points, 1, "FIRST");
    // Both points carry id 1, and the expected LAST shows that the lookup walks the list from its
    // tail and stops at the first match.
    Add(scenario.m_points, 1, "LAST");
    CObList<CToken> tokens;
    FillTokens(tokens, {kD1});
    EXPECT_EQ(RenderProcess(scenario, tokens).text, "LAST.");
}

// Names are code page 1252 and come through byte for byte.
TEST(ProcessRender, NamesInCodePage1252)
{
    // The expected text is compared without conversion, so the name bytes must reach the output
    // unchanged rather than being recoded.
    CScenario scenario;
    Add(scenario.m_points, 1, "T\xCATE");
    Add(scenario.m_measures, 4, "Lat\xE9ralisation");
    CObList<CToken> tokens;
    // Joins a measure name and a point name with an operator, to check that both lookups keep
    // their bytes.
    FillTokens(tokens, {F(mfMeasure, 4), Op(opMinus), kD1});
    EXPECT_EQ(RenderProcess(scenario, tokens).text, "Mesure[Lat\xE9ralisation] - T\xCATE.");
}

// CheckProcess returns a rendering whose verdict is checked as for RenderProcess, and it must also
// report an invalid process through the prompts exactly once.
TEST(ProcessRender, CheckShowsOneMessageOnlyWhenInvalid)
{
    CScenario scenario;
    FillScenario(scenario);
    struct {
        std::vector<Tok> tokens;
        bool valid;
    } cases[] = {{{F(mfDistance), kD1, kD2}, true}, {{F(mfDistance), Op(opPlus)}, false}, {{}, true}};
    for (const auto& c : cases) {
        // Fresh prompts for each case, so the message count covers that case only.
        ScriptedPrompts prompts;
        CObList<CToken> tokens;
        FillTokens(tokens, c.tokens);
        CProcessRendering r = CheckProcess(scenario, tokens, prompts);
        EXPECT_EQ(r.valid, c.valid);
        if (c.valid) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            // The ASSERT stops this case before messages[0] is indexed when the count is wrong.
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, "Processus non valide, appuyez sur \"Suprimer\".");
            EXPECT_EQ(prompts.messages[0].icon, CKalpenPrompts::iconNone);
        }
        // The tokens are left as they were.
        ASSERT_EQ(tokens.size(), c.tokens.size());
        // Only the class of each token is compared, which is enough to show that no token was
        // removed, added or given another class.
        for (size_t i = 0; i < tokens.size(); ++i)
            EXPECT_EQ(tokens[i]->m_nClass, c.tokens[i].cls);
    }
}

} // namespace
