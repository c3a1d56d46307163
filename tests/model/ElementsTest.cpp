// Element records: field orders that differ from the declarations, and the
// defaults of a freshly created element.

#include "model/Scenario.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

using namespace testbytes;

namespace {

// Writes one element through a fresh archive; the bytes start with its class record, as each
// expectation's NewClass shows.
template <class T>
Bytes Record(const T& element)
{
    CArchive ar;
    ar.WriteObject(element);
    return ar.Buffer();
}

// Reads one new object and requires every byte to be consumed, so a reader that takes fewer or
// more fields than the writer wrote fails here.
template <class T>
std::unique_ptr<T> ReadRecord(const Bytes& bytes)
{
    CArchive ar(bytes);
    auto element = ar.ReadNewObject<T>();
    EXPECT_EQ(ar.Remaining(), 0u);
    return element;
}

// Element header as these records store it: id, a zero state, the name, and the text fixed at " ".
Bytes Header(int32_t id, const std::string& name) { return Concat({Int(id), Int(0), Str(name), Str(" ")}); }

} // namespace

TEST(Elements, ConstructorDefaults)
{
    EXPECT_EQ(CMeasure().m_strName, "Default");
    // Unlike the other named defaults here, a point's name and text default to a single space.
    EXPECT_EQ(CMyPoint().m_strName, " ");
    EXPECT_EQ(CMyPoint().m_strText, " ");
    EXPECT_EQ(CEllipse().m_strName, "Default");
    EXPECT_EQ(CEllipse().m_nMode, emFitted);
    EXPECT_EQ(CPolygon().m_strName, "Default");
    CLayerList group;
    EXPECT_EQ(group.m_nSelected, 1);
    EXPECT_EQ(group.m_nPoints, 1);
    EXPECT_EQ(group.m_nColour, 1);
    CScale scale;
    EXPECT_EQ(scale.m_dValue, 1.0);
    EXPECT_EQ(scale.m_nDefined, 0);
    CScenario scenario;
    EXPECT_EQ(scenario.m_strTag, "## V6.0 ##");
    EXPECT_EQ(scenario.m_strName, "Default");
    EXPECT_EQ(scenario.m_strText, " ");
}

// An arrow stores its line id, its length, then its line kind.
TEST(Elements, ArrowFieldOrder)
{
    CArrow arrow;
    arrow.m_nId = 3;
    arrow.m_strName = "F";
    arrow.m_nLineKind = 2;
    arrow.m_nLineId = 7;
    arrow.m_dLength = 40.0;
    Bytes expected = Concat({NewClass(1, "CArrow"), Header(3, "F"), Int(7), Double(40.0), Int(2)});
    EXPECT_EQ(Record(arrow), expected);
    // Reading the file-ordered bytes puts 7 back in m_nLineId and 2 in m_nLineKind, so the file
    // order is handled on reading as well as writing.
    auto back = ReadRecord<CArrow>(expected);
    EXPECT_EQ(back->m_nLineKind, 2);
    EXPECT_EQ(back->m_nLineId, 7);
}

// A measure stores its tokens before its reserved field and its value; the
// reserved field is written as 0 and what a file holds there has no effect.
TEST(Elements, MeasureFieldOrder)
{
    CMeasure measure;
    measure.m_nReserved = 5;
    measure.m_dValue = 1.25;
    // Word(0) is the count of an empty token list.
    Bytes expected = Concat({NewClass(1, "CMeasure"), Header(0, "Default"), Word(0), Int(0), Double(1.25)});
    EXPECT_EQ(Record(measure), expected);

    Bytes stored = Concat({NewClass(1, "CMeasure"), Header(0, "Default"), Word(0), Int(7), Double(1.25)});
    auto back = ReadRecord<CMeasure>(stored);
    EXPECT_EQ(back->m_nReserved, 0);
    EXPECT_EQ(back->m_dValue, 1.25);
}

// An ellipse stores its vertices last, after the fitted centre, axes and angle.
TEST(Elements, EllipseFieldOrderAndVertices)
{
    CEllipse ellipse;
    ellipse.m_nId = 1;
    ellipse.m_strName = "Tete";
    ellipse.m_nStartId = 4;
    for (int i = 0; i < 5; ++i)
        ellipse.m_refs[i] = {okPoint, 10 + i};
    ellipse.m_dCx = 100.5;
    ellipse.m_dCy = 200.25;
    ellipse.m_dA = 30;
    ellipse.m_dB = 20;
    ellipse.m_dAngle = 0.125;
    auto vertex = std::make_unique<CMyPoint>();
    vertex->m_pt = {7, 8};
    ellipse.m_vertices.AddTail(std::move(vertex));

    // Each of the five references is two ints, kind then id.
    Bytes refs;
    for (int i = 0; i < 5; ++i)
        refs = Concat({refs, Int(1), Int(10 + i)});
    // The vertex carries its own class record inside the ellipse, after Word(1), the vertex count;
    // Header(0, " ") stands for its id, state, name and text.
    Bytes expected = Concat({NewClass(1, "CEllipse"), Header(1, "Tete"), Int(1), Int(4), refs, Double(100.5),
                             Double(200.25), Double(30), Double(20), Double(0.125), Word(1),
                             NewClass(1, "CMyPoint"), Header(0, " "), Int(7), Int(8)});
    EXPECT_EQ(Record(ellipse), expected);
    auto back = ReadRecord<CEllipse>(expected);
    EXPECT_EQ(back->m_dCy, 200.25);
    ASSERT_EQ(back->m_vertices.size(), 1u);
    EXPECT_EQ(back->m_vertices[0]->m_pt, (CPoint{7, 8}));
    // DeletePoints empties the vertex list that the read filled.
    back->DeletePoints();
    EXPECT_TRUE(back->m_vertices.empty());
}

TEST(Elements, LayerListStoresItsNamesLast)
{
    CLayerList group;
    group.m_nId = 2;
    group.m_strName = "TIGES";
    group.m_nFiles = 1;
    group.m_dRotation = 90;
    group.m_nMirror = 1;
    group.m_nAnchorId = 6;
    group.m_nPoints = 3;
    group.m_nColour = 4;
    group.m_files = {"a.lay"};
    // The names follow Word(1), their count, after all the numeric fields.
    Bytes expected = Concat({NewClass(1, "CLayerList"), Header(2, "TIGES"), Int(1), Int(1), Double(90), Int(1),
                             Int(6), Int(3), Int(4), Word(1), Str("a.lay")});
    EXPECT_EQ(Record(group), expected);
    EXPECT_EQ(ReadRecord<CLayerList>(expected)->m_files, group.m_files);
}

TEST(Elements, ReferencesInFileOrder)
{
    CPerpend perpend;
    perpend.m_point = {okMiddle, 2};
    perpend.m_line = {okEllipse, 1};
    // A perpendicular writes its point reference before its line reference, each as kind then id.
    EXPECT_EQ(Record(perpend),
              Concat({NewClass(1, "CPerpend"), Header(0, " "), Int(6), Int(2), Int(12), Int(1)}));

    CMyCurve curve;
    curve.m_refs = {CElementRef{1, 1}, CElementRef{1, 2}, CElementRef{7, 3}};
    curve.m_centre = {0, 0};
    // The curve's class record carries schema 2; an Int(0) precedes the three references, and the
    // centre reference comes last.
    EXPECT_EQ(Record(curve), Concat({NewClass(2, "CMyCurve"), Header(0, " "), Int(0), Int(1), Int(1), Int(1), Int(2),
                                     Int(7), Int(3), Int(0), Int(0)}));
}

TEST(Elements, CopyFromTakesHeaderAndPosition)
{
    CMyPoint source;
    source.m_nId = 4;
    source.m_nState = 1;
    source.m_strName = "TF";
    source.m_strText = "Tete femorale";
    source.m_pt = {12, 34};
    CMyPoint copy;
    // CopyFrom takes the header (id, state, name and text) and the position.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.m_nId, 4);
    EXPECT_EQ(copy.m_nState, 1);
    EXPECT_EQ(copy.m_strName, "TF");
    EXPECT_EQ(copy.m_strText, "Tete femorale");
    EXPECT_EQ(copy.m_pt, source.m_pt);
}
