// Damaged scenario data: every read fails with its cause, and the scenario
// read into is left as it was.

#include "model/Scenario.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

using namespace testbytes;

namespace {

// Each empty list is just its Word(0) count, so Lists(n) is n such counts back to back; the
// fixtures use it to pad the lists they leave empty.
Bytes Lists(int n)
{
    Bytes all;
    for (int i = 0; i < n; ++i)
        all = Concat({all, Word(0)});
    return all;
}

// Closing record of every fixture, read after the last list.
const Bytes kScale = Concat({Int(0), Int(0), Double(1.0), Int(0), Int(0), Int(0)});

// A point record; its last two ints are the coordinates, as the vertex check for (3, 4) in
// SmallFileIsValid shows.
Bytes PointRecord() { return Concat({Int(1), Int(0), Str("P"), Str(" "), Int(3), Int(4)}); }

// A small valid file: one measure with one token, one point, one ellipse with a vertex.
Bytes SmallFile()
{
    // Indexes run from 1 across class records and objects: CMeasure 1, the measure 2, CToken 3,
    // the token 4, CMyPoint 5, the point 6, so the vertex's Word(0x8005) names the CMyPoint class
    // already recorded instead of recording it again.
    return Concat({
        Str("## V6.0 ##"), Str("Petit"), Str(" "),
        Word(1), NewClass(1, "CMeasure"), Int(1), Int(0), Str("M"), Str(" "),
        Word(1), NewClass(1, "CToken"), Int(1), Int(1), Int(0), Int(0), Int(0), Int(0), Double(0), Int(0),
        Double(0),
        Word(1), NewClass(1, "CMyPoint"), PointRecord(),
        Lists(8),
        Word(1), NewClass(1, "CEllipse"), Int(1), Int(0), Str("E"), Str(" "), Int(1), Int(1), Bytes(40, 0),
        Double(0), Double(0), Double(0), Double(0), Double(0),
        Word(1), Word(0x8005), PointRecord(),
        Lists(2),
        kScale,
    });
}

// Header and the first list, then `pointsList` in place of the points.
Bytes WithPoints(const Bytes& pointsList)
{
    // Thirteen lists in all, as in SmallFile (measures, points, eight, ellipses, two), so the only
    // thing wrong is in `pointsList`.
    return Concat({Str("## V6.0 ##"), Str("X"), Str(" "), Word(0), pointsList, Lists(11), kScale});
}

// Returns the cause of the first CArchiveException; fileError stands for a read that succeeded,
// and no case expects it, so a success shows as a mismatch.
CArchiveException::Cause ReadFailure(const Bytes& bytes, CScenario& scenario)
{
    CArchive ar(bytes);
    try {
        scenario.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::fileError; // no failure
}

// Gives the scenario a name, one point and a scale id that any read reaching those fields would
// replace, so ExpectSentinel can tell a partial read from none.
void FillSentinel(CScenario& scenario)
{
    scenario.m_strName = "Sentinel";
    auto point = std::make_unique<CMyPoint>();
    point->m_nId = 77;
    scenario.m_points.AddTail(std::move(point));
    scenario.m_scale.m_nId1 = 77;
}

void ExpectSentinel(const CScenario& scenario)
{
    EXPECT_EQ(scenario.m_strName, "Sentinel");
    ASSERT_EQ(scenario.m_points.size(), 1u);
    EXPECT_EQ(scenario.m_points[0]->m_nId, 77);
    EXPECT_TRUE(scenario.m_measures.empty());
    EXPECT_EQ(scenario.m_scale.m_nId1, 77);
}

} // namespace

TEST(ScenarioReadFailure, SmallFileIsValid)
{
    CScenario scenario;
    CArchive ar(SmallFile());
    scenario.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    ASSERT_EQ(scenario.m_ellipses.size(), 1u);
    EXPECT_EQ(scenario.m_ellipses[0]->m_vertices[0]->m_pt, (CPoint{3, 4}));
}

TEST(ScenarioReadFailure, EveryTruncationFailsAndChangesNothing)
{
    Bytes whole = SmallFile();
    // Every proper prefix, the empty one included, must fail: a cut inside a fixed-size field
    // gives endOfFile, and a cut after a count or string length that then claims more than remains
    // gives sizeOverRemaining.
    for (size_t length = 0; length < whole.size(); ++length) {
        CScenario scenario;
        FillSentinel(scenario);
        auto cause = ReadFailure(Bytes(whole.begin(), whole.begin() + length), scenario);
        EXPECT_TRUE(cause == CArchiveException::endOfFile || cause == CArchiveException::sizeOverRemaining)
            << "cut at " << length << " of " << whole.size() << ": " << CArchiveException::CauseText(cause);
        ExpectSentinel(scenario);
    }
}

TEST(ScenarioReadFailure, MalformedRecordsFailWithTheirCause)
{
    using C = CArchiveException;
    struct Case {
        const char* what;
        Bytes bytes;
        C::Cause cause;
    } cases[] = {
        {"bad schema", WithPoints(Concat({Word(1), NewClass(2, "CMyPoint"), PointRecord()})), C::badSchema},
        {"schema 3 of an axis through four points",
         WithPoints(Concat({Word(1), NewClass(3, "CAxis_4"), PointRecord()})), C::badSchema},
        {"unknown class", WithPoints(Concat({Word(1), NewClass(1, "CWindow"), PointRecord()})), C::badClass},
        {"a token among the points",
         WithPoints(Concat({Word(1), NewClass(1, "CToken"), Lists(16)})), C::wrongClass},
        {"a scenario among the points",
         WithPoints(Concat({Word(1), NewClass(1, "CScenario"), Lists(16)})), C::wrongClass},
        {"null record", WithPoints(Concat({Word(1), Word(0)})), C::nullObject},
        {"one point in two places",
         WithPoints(Concat({Word(2), NewClass(1, "CMyPoint"), PointRecord(), Word(2)})), C::backReference},
        {"count over what remains", WithPoints(Concat({Word(5000), NewClass(1, "CMyPoint")})),
         C::sizeOverRemaining},
        {"string over what remains",
         WithPoints(Concat({Word(1), NewClass(1, "CMyPoint"), Int(1), Int(0), Byte(200), Text("P")})),
         C::sizeOverRemaining},
        {"two-byte name",
         WithPoints(Concat({Word(1), NewClass(1, "CMyPoint"), Int(1), Int(0), Byte(0xFF), Word(0xFFFE), Byte(1),
                            Word('P'), Str(" "), Int(0), Int(0)})),
         C::badString},
        {"class index never read", WithPoints(Concat({Word(1), Word(0x8009)})), C::badIndex},
        {"huge layer-file count",
         Concat({Str("## V6.0 ##"), Str("X"), Str(" "), Lists(12), Word(1), NewClass(1, "CLayerList"), Int(1),
                 Int(0), Str("G"), Str(" "), Int(0), Int(1), Double(0), Int(0), Int(0), Int(1), Int(1),
                 Word(0xFFFF), Dword(0x7FFFFFFF)}),
         C::sizeOverRemaining},
    };
    // Each case puts one bad record at the points, so the cause seen belongs to it: in "one point
    // in two places" the CMyPoint class takes index 1 and the point 2, and the Word(2) after it
    // refers back to that point, which the scenario's read refuses; in "class index never read"
    // 0x8009 names index 9 with no class recorded.
    for (const auto& c : cases) {
        CScenario scenario;
        FillSentinel(scenario);
        EXPECT_EQ(ReadFailure(c.bytes, scenario), c.cause) << c.what;
        ExpectSentinel(scenario);
    }
}
