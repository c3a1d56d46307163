// The .sce format written byte for byte, and every older generation read and
// written back as the newest.

#include "model/Scenario.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

using namespace testbytes;

namespace {

// The same Serialize call writes into an archive built empty and reads from one built on bytes.
Bytes Write(CScenario& scenario)
{
    CArchive ar;
    scenario.Serialize(ar);
    return ar.Buffer();
}

void Read(CScenario& scenario, const Bytes& bytes)
{
    CArchive ar(bytes);
    scenario.Serialize(ar);
    // Every byte must be consumed, so a read that stops early or overruns fails.
    EXPECT_EQ(ar.Remaining(), 0u);
}

// One Word(0) per empty list: each list is stored as its count, then its objects.
Bytes EmptyLists(int n)
{
    Bytes all;
    for (int i = 0; i < n; ++i)
        all = Concat({all, Word(0)});
    return all;
}

Bytes Header(int32_t id, int32_t state, const std::string& name, const std::string& text)
{
    return Concat({Int(id), Int(state), Str(name), Str(text)});
}

// The current scale record holds five ints and a double, 5 x 4 + 8 = 28 bytes; the oldest files
// store only the defined flag, the value and two ids, 20 bytes.
Bytes Scale28(int32_t defined, int32_t mode, double value, int32_t id1, int32_t id2, int32_t id3)
{
    return Concat({Int(defined), Int(mode), Double(value), Int(id1), Int(id2), Int(id3)});
}

Bytes TokenFields(int32_t cls, int32_t function, int32_t kind, int32_t objectId, int32_t op, int32_t paren,
                  double constant)
{
    return Concat({Int(cls), Int(function), Int(kind), Int(objectId), Int(op), Int(paren), Double(constant)});
}

// The code goes into the field chosen by the class, converted to double for a constant; any other
// class sets only m_nClass.
std::unique_ptr<CToken> MakeToken(int32_t cls, int32_t code)
{
    auto token = std::make_unique<CToken>();
    token->m_nClass = cls;
    if (cls == tcFunction)
        token->m_nFunction = code;
    else if (cls == tcOperator)
        token->m_nOperator = code;
    else if (cls == tcConstant)
        token->m_dConstant = code;
    return token;
}

// Matches CScale's defaults: undefined, value 1.0, no ids.
const Bytes kDefaultScale = Scale28(0, 0, 1.0, 0, 0, 0);

} // namespace

TEST(ScenarioWrite, EmptyScenario)
{
    CScenario scenario;
    // A current file is the tag, the name and the text, then thirteen lists (all empty here), then
    // the scale.
    Bytes expected = Concat({Str("## V6.0 ##"), Str("Default"), Str(" "), EmptyLists(13), kDefaultScale});
    EXPECT_EQ(Write(scenario), expected);
}

// Class records and objects take indexes from one counter across nesting:
// CMeasure 1, the measure 2, CToken 3, tokens 4 and 5, the second measure 6.
TEST(ScenarioWrite, TwoMeasuresShowTheClassIndexTags)
{
    CScenario scenario;
    scenario.m_strName = "Hanche";
    for (int m = 1; m <= 2; ++m) {
        auto measure = std::make_unique<CMeasure>();
        measure->m_nId = m;
        measure->m_strName = "M" + std::to_string(m);
        measure->m_tokens.AddTail(MakeToken(tcFunction, mfDistance));
        measure->m_tokens.AddTail(MakeToken(tcConstant, 2 * m));
        measure->m_dValue = 12.5 * m;
        scenario.m_measures.AddTail(std::move(measure));
    }
    scenario.m_scale.m_nId1 = 1;
    scenario.m_scale.m_nId2 = 2;

    // Each measure is its header, its token count, the tokens, the reserved int 0 and the value.
    // CToken's class record appears only with the first token; later tokens and the second
    // CMeasure use ClassTag.
    Bytes expected = Concat({
        Str("## V6.0 ##"), Str("Hanche"), Str(" "),
        Word(2),
        NewClass(1, "CMeasure"), Header(1, 0, "M1", " "),
        Word(2), NewClass(1, "CToken"), TokenFields(1, 1, 0, 0, 0, 0, 0.0),
        ClassTag(3), TokenFields(3, 0, 0, 0, 0, 0, 2.0),
        Int(0), Double(12.5),
        ClassTag(1), Header(2, 0, "M2", " "),
        Word(2), ClassTag(3), TokenFields(1, 1, 0, 0, 0, 0, 0.0),
        ClassTag(3), TokenFields(3, 0, 0, 0, 0, 0, 4.0),
        Int(0), Double(25.0),
        EmptyLists(12),
        Scale28(0, 0, 1.0, 1, 2, 0),
    });
    EXPECT_EQ(Write(scenario), expected);
}

TEST(ScenarioWrite, LongAndAccentedNames)
{
    CScenario scenario;
    std::string name254(254, 'A'), name255(255, 'B');
    for (const auto& name : {name254, name255, std::string("Cot\xE9")}) {
        auto point = std::make_unique<CMyPoint>();
        point->m_strName = name;
        scenario.m_points.AddTail(std::move(point));
    }
    // Names under 255 characters take one length byte; a 255-character name takes 0xFF, then a
    // 16-bit length; the accented byte 0xE9 is written unchanged.
    Bytes expected = Concat({
        Str("## V6.0 ##"), Str("Default"), Str(" "),
        Word(0),
        Word(3),
        NewClass(1, "CMyPoint"), Int(0), Int(0), Byte(254), Text(name254), Str(" "), Int(0), Int(0),
        ClassTag(1), Int(0), Int(0), Byte(0xFF), Word(255), Text(name255), Str(" "), Int(0), Int(0),
        ClassTag(1), Int(0), Int(0), Bytes{4, 'C', 'o', 't', 0xE9}, Str(" "), Int(0), Int(0),
        EmptyLists(11),
        kDefaultScale,
    });
    EXPECT_EQ(Write(scenario), expected);

    CScenario back;
    // Reading back restores the 255-character name and the accented byte.
    Read(back, expected);
    ASSERT_EQ(back.m_points.size(), 3u);
    EXPECT_EQ(back.m_points[1]->m_strName, name255);
    EXPECT_EQ(back.m_points[2]->m_strName, "Cot\xE9");
}

// Every element class in one scenario: written, read back, written again the same.
TEST(ScenarioWrite, EveryListRoundTrips)
{
    CScenario scenario;
    scenario.m_strName = "Tout";
    scenario.m_strText = "Bassin de face";
    // Gives each element its id and the name E<id> before appending, so no two records are alike.
    auto add = [](auto& list, auto element, int32_t id) {
        element->m_nId = id;
        element->m_strName = "E" + std::to_string(id);
        list.AddTail(std::move(element));
    };
    auto measure = std::make_unique<CMeasure>();
    measure->m_tokens.AddTail(MakeToken(tcOperator, opATan));
    add(scenario.m_measures, std::move(measure), 1);
    auto point = std::make_unique<CMyPoint>();
    point->m_pt = {120, -3};
    point->m_nState = 1;
    add(scenario.m_points, std::move(point), 2);
    add(scenario.m_axes2, std::make_unique<CAxis_2>(), 3);
    add(scenario.m_axes4, std::make_unique<CAxis_4>(), 4);
    auto arrow = std::make_unique<CArrow>();
    arrow->m_nLineKind = 4;
    arrow->m_nLineId = 9;
    arrow->m_dLength = 35.5;
    add(scenario.m_arrows, std::move(arrow), 5);
    add(scenario.m_perpends, std::make_unique<CPerpend>(), 6);
    auto parallel = std::make_unique<CParallel>();
    parallel->m_line = {okHorizontal, 0};
    add(scenario.m_parallels, std::move(parallel), 7);
    add(scenario.m_middles, std::make_unique<CMiddle>(), 8);
    add(scenario.m_intersecs, std::make_unique<CIntersec>(), 9);
    auto curve = std::make_unique<CMyCurve>();
    curve->m_nMode = cmCentre;
    curve->m_centre = {okMiddle, 8};
    add(scenario.m_curves, std::move(curve), 10);
    auto ellipse = std::make_unique<CEllipse>();
    ellipse->m_dCx = 10.25;
    ellipse->m_dAngle = -0.5;
    ellipse->m_vertices.AddTail(std::make_unique<CMyPoint>());
    add(scenario.m_ellipses, std::move(ellipse), 11);
    auto polygon = std::make_unique<CPolygon>();
    polygon->m_nStartId = 2;
    add(scenario.m_polygons, std::move(polygon), 12);
    auto group = std::make_unique<CLayerList>();
    group->m_files = {"tige_12_3Pts.lay", "tige_14_3Pts.lay"};
    group->m_nFiles = 2;
    add(scenario.m_layerLists, std::move(group), 13);
    scenario.m_scale = CScale();
    scenario.m_scale.m_nDefined = 1;
    scenario.m_scale.m_nMode = smCircle;
    scenario.m_scale.m_dValue = 28.0;

    // Write, read, then write again must give the same bytes, so each class's reader and writer
    // agree field for field.
    Bytes first = Write(scenario);
    CScenario back;
    Read(back, first);
    EXPECT_EQ(Write(back), first);
    EXPECT_EQ(back.m_strText, "Bassin de face");
    EXPECT_EQ(back.m_points[0]->m_pt, (CPoint{120, -3}));
    EXPECT_EQ(back.m_arrows[0]->m_dLength, 35.5);
    EXPECT_EQ(back.m_parallels[0]->m_line.m_nKind, okHorizontal);
    EXPECT_EQ(back.m_curves[0]->m_centre, (CElementRef{okMiddle, 8}));
    EXPECT_EQ(back.m_ellipses[0]->m_vertices.size(), 1u);
    EXPECT_EQ(back.m_ellipses[0]->m_dAngle, -0.5);
    EXPECT_EQ(back.m_layerLists[0]->m_files[1], "tige_14_3Pts.lay");
    EXPECT_EQ(back.m_scale.m_dValue, 28.0);
    EXPECT_EQ(back.m_scale.m_nMode, smCircle);
}

// A "## V5.0 ##" file has no layer groups; it comes back as "## V6.0 ##" with
// an empty list of them.
TEST(ScenarioOlderFormats, V50IsWrittenBackAsV60)
{
    // Eleven lists, then the polygons, twelve lists in all, with no layer-group list after them.
    Bytes v50 = Concat({
        Str("## V5.0 ##"), Str("Old"), Str("Genou"),
        EmptyLists(11),
        Word(1), NewClass(1, "CPolygon"), Header(1, 0, "P", " "), Int(4), Word(0),
        Scale28(1, 0, 25.0, 3, 4, 0),
    });
    CScenario scenario;
    Read(scenario, v50);
    ASSERT_EQ(scenario.m_polygons.size(), 1u);
    EXPECT_EQ(scenario.m_polygons[0]->m_nStartId, 4);
    // The tag that was read stays until the next write.
    EXPECT_EQ(scenario.m_strTag, "## V5.0 ##");

    // Writing adds the Word(0) of an empty layer-group list and the current tag; the write also
    // updates m_strTag, as checked below.
    Bytes expected = Concat({
        Str("## V6.0 ##"), Str("Old"), Str("Genou"),
        EmptyLists(11),
        Word(1), NewClass(1, "CPolygon"), Header(1, 0, "P", " "), Int(4), Word(0),
        Word(0),
        Scale28(1, 0, 25.0, 3, 4, 0),
    });
    EXPECT_EQ(Write(scenario), expected);
    EXPECT_EQ(scenario.m_strTag, "## V6.0 ##");
}

// A "## V4.0 ##" file has neither polygons nor layer groups: lists it does
// not store keep what they held. Its schema-1 axes and circles store ids only.
TEST(ScenarioOlderFormats, V40WithSchemaOneRecords)
{
    // Eleven lists: axes4 is the fourth and curves the tenth, both schema 1. The axis stores four
    // bare ids; the curve stores a leading int, three bare ids, then its centre as two ints.
    Bytes v40 = Concat({
        Str("## V4.0 ##"), Str("Axes"), Str(" "),
        EmptyLists(3),
        Word(1), NewClass(1, "CAxis_4"), Header(1, 0, "A4", " "), Int(11), Int(12), Int(13), Int(14),
        EmptyLists(5),
        Word(1), NewClass(1, "CMyCurve"), Header(2, 0, "C", " "), Int(1), Int(21), Int(22), Int(23), Int(6),
        Int(7),
        Word(0),
        Scale28(0, 1, 1.0, 1, 2, 3),
    });
    CScenario scenario;
    // Set before the read: V4.0 stores no polygons, so this one must survive it.
    scenario.m_polygons.AddTail(std::make_unique<CPolygon>());
    Read(scenario, v40);
    EXPECT_EQ(scenario.m_polygons.size(), 1u);
    const CAxis_4& axis = *scenario.m_axes4[0];
    // Bare schema-1 ids come back as point references.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(axis.m_refs[i], (CElementRef{okPoint, 11 + i}));
    const CMyCurve& curve = *scenario.m_curves[0];
    EXPECT_EQ(curve.m_nMode, cmCentre);
    EXPECT_EQ(curve.m_refs[2], (CElementRef{okPoint, 23}));
    EXPECT_EQ(curve.m_centre, (CElementRef{6, 7}));
    EXPECT_EQ(scenario.m_scale.m_nId3, 3);

    // Cleared so the written file holds only what was read. The write uses schema 2, with each
    // reference as kind then id, and adds empty ellipse, polygon and layer-group lists.
    scenario.m_polygons.clear();
    Bytes expected = Concat({
        Str("## V6.0 ##"), Str("Axes"), Str(" "),
        EmptyLists(3),
        Word(1), NewClass(2, "CAxis_4"), Header(1, 0, "A4", " "), Int(1), Int(11), Int(1), Int(12), Int(1), Int(13),
        Int(1), Int(14),
        EmptyLists(5),
        Word(1), NewClass(2, "CMyCurve"), Header(2, 0, "C", " "), Int(1), Int(1), Int(21), Int(1), Int(22), Int(1),
        Int(23), Int(6), Int(7),
        EmptyLists(3),
        Scale28(0, 1, 1.0, 1, 2, 3),
    });
    EXPECT_EQ(Write(scenario), expected);
}

// The oldest files start with the name, store nine lists and a 20-byte scale
// without its mode and third point, which keep their values.
TEST(ScenarioOlderFormats, UntaggedKeepsTheScaleModeAndThirdPoint)
{
    // The first string serves as both tag and name and the second as text; nine lists follow, then
    // the 20-byte scale: defined 1, value 30, ids 5 and 6.
    Bytes untagged = Concat({
        Str("Coxa"), Str("Hanche"),
        EmptyLists(1),
        Word(1), NewClass(1, "CMyPoint"), Header(5, 0, "E1", " "), Int(0), Int(0),
        EmptyLists(7),
        Int(1), Double(30.0), Int(5), Int(6),
    });
    CScenario scenario;
    // Preset values the untagged file does not hold: the scale mode, the third id, and an arrow,
    // all of which the read must leave in place.
    scenario.m_scale.m_nMode = smCircle;
    scenario.m_scale.m_nId3 = 9;
    scenario.m_arrows.AddTail(std::make_unique<CArrow>());
    Read(scenario, untagged);
    EXPECT_EQ(scenario.m_strTag, "Coxa");
    EXPECT_EQ(scenario.m_strName, "Coxa");
    EXPECT_EQ(scenario.m_strText, "Hanche");
    EXPECT_EQ(scenario.m_points.size(), 1u);
    EXPECT_EQ(scenario.m_arrows.size(), 1u);
    EXPECT_EQ(scenario.m_scale.m_nMode, smCircle);
    EXPECT_EQ(scenario.m_scale.m_nId3, 9);
    EXPECT_EQ(scenario.m_scale.m_nId1, 5);
    EXPECT_EQ(scenario.m_scale.m_dValue, 30.0);

    // Cleared so the written arrows list is empty; the scale now writes all six fields, the kept
    // mode and third id among them.
    scenario.m_arrows.clear();
    Bytes expected = Concat({
        Str("## V6.0 ##"), Str("Coxa"), Str("Hanche"),
        EmptyLists(1),
        Word(1), NewClass(1, "CMyPoint"), Header(5, 0, "E1", " "), Int(0), Int(0),
        EmptyLists(11),
        Scale28(1, 1, 30.0, 5, 6, 9),
    });
    EXPECT_EQ(Write(scenario), expected);
}

// The tag is compared byte for byte: other spacing makes it the name of an
// untagged file, and a name equal to a tag reads as that generation.
TEST(ScenarioOlderFormats, TagsAreComparedExactly)
{
    // Only the exact byte strings match; missing spaces, a lower-case v or an empty string all
    // give sfUntagged.
    EXPECT_EQ(CScenario::FormatOfTag("## V6.0 ##"), sfV60);
    EXPECT_EQ(CScenario::FormatOfTag("## V5.0 ##"), sfV50);
    EXPECT_EQ(CScenario::FormatOfTag("## V4.0 ##"), sfV40);
    EXPECT_EQ(CScenario::FormatOfTag("##V6.0##"), sfUntagged);
    EXPECT_EQ(CScenario::FormatOfTag("## v6.0 ##"), sfUntagged);
    EXPECT_EQ(CScenario::FormatOfTag(""), sfUntagged);
}

TEST(ScenarioDeleteAll, ClearsListsAndScalePointsOnly)
{
    CScenario scenario;
    scenario.m_strName = "Kept";
    scenario.m_points.AddTail(std::make_unique<CMyPoint>());
    scenario.m_layerLists.AddTail(std::make_unique<CLayerList>());
    scenario.m_scale = CScale();
    scenario.m_scale.m_nDefined = 1;
    scenario.m_scale.m_dValue = 20.0;
    scenario.m_scale.m_nMode = smCircle;
    scenario.m_scale.m_nId1 = 1;
    scenario.m_scale.m_nId3 = 3;
    // DeleteAll keeps the scenario's name and the scale's defined flag and value, but resets the
    // mode and point ids to 0 (Id1 and Id3 are checked here).
    scenario.DeleteAll();
    EXPECT_TRUE(scenario.m_points.empty());
    EXPECT_TRUE(scenario.m_layerLists.empty());
    EXPECT_EQ(scenario.m_strName, "Kept");
    EXPECT_EQ(scenario.m_scale.m_nDefined, 1);
    EXPECT_EQ(scenario.m_scale.m_dValue, 20.0);
    EXPECT_EQ(scenario.m_scale.m_nMode, 0);
    EXPECT_EQ(scenario.m_scale.m_nId1, 0);
    EXPECT_EQ(scenario.m_scale.m_nId3, 0);
}
