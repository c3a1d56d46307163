/*
 * Exercises the binary archive end to end: numbers, length-prefixed strings, counts and string
 * lists are written into a CArchive buffer, compared with hand-built bytes and read back. Three
 * small serialisable classes let CObList write tagged object records, so the tests can trace the
 * one index counter that class records and objects share, the switch to the big class tag, and the
 * cause each malformed record is refused with. Further tests check that a failed list read keeps
 * what it read and that a claimed count alone makes the reader allocate little.
 */
#include "platform/archive/Archive.h"
#include "platform/archive/ObList.h"

#include "tests/support/AllocationProbe.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Two small serialisable classes, as the programs declare theirs.
class CLeaf : public CObject {
    DECLARE_SERIAL(CLeaf)
public:
    int32_t m_nValue = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nValue;
        else
            ar >> m_nValue;
    }
};
IMPLEMENT_SERIAL(CLeaf, 1);

class CBranch : public CObject {
    DECLARE_SERIAL(CBranch)
public:
    // Set only on load, from GetObjectSchema, so a test can see which schema number the record
    // carried.
    uint32_t m_nSchemaRead = 0;
    CObList<CLeaf> m_leaves;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_nSchemaRead = ar.GetObjectSchema();
        m_leaves.Serialize(ar);
    }
};
// CBranch records carry schema 2, as the expected bytes show; a record claiming schema 3 is
// refused with badSchema.
IMPLEMENT_SERIAL_SCHEMAS(CBranch, 2, 1, 2);

// A CLeaf subclass whose class is first recorded late, to reach class indexes past 0x7FFE.
class CTwig : public CLeaf {
    DECLARE_SERIAL(CTwig)
};
IMPLEMENT_SERIAL(CTwig, 1);

using namespace testbytes;

// Reads a CObList<CBranch> from `bytes` and returns the cause of the exception; a successful read
// is reported as a test failure, and the fileError it then returns carries no meaning.
CArchiveException::Cause ReadFailure(const Bytes& bytes)
{
    CArchive ar(bytes);
    try {
        CObList<CBranch> list;
        list.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    ADD_FAILURE() << "the read succeeded";
    return CArchiveException::fileError;
}

} // namespace

TEST(ArchiveNumbers, AreLittleEndianAndRoundTrip)
{
    CArchive out;
    // 1.5 is the IEEE 754 double 0x3FF8000000000000, so low byte first it ends in F8 3F.
    out << int32_t(-2) << uint16_t(0x1234) << uint32_t(0xA1B2C3D4) << uint8_t(7) << 1.5;
    Bytes expected = Concat({Dword(0xFFFFFFFE), Word(0x1234), Dword(0xA1B2C3D4), {7},
                             {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}});
    EXPECT_EQ(out.Buffer(), expected);

    CArchive in(out.Buffer());
    int32_t i;
    uint16_t w;
    uint32_t d;
    uint8_t b;
    double x;
    in >> i >> w >> d >> b >> x;
    EXPECT_EQ(i, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xA1B2C3D4);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(in.Remaining(), 0u);
}

// Lengths below 255 take one byte; 255 up to 0xFFFD take 0xFF and a word; from 0xFFFE on, 0xFF,
// word 0xFFFF and a dword, since word 0xFFFE after 0xFF marks two-byte text, refused in
// MalformedStringsFail.
TEST(ArchiveStrings, LengthPrefixChangesAtTheBoundaries)
{
    struct Case {
        size_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0}},
        {254, {254}},
        {255, Concat({{0xFF}, Word(255)})},
        {0xFFFD, Concat({{0xFF}, Word(0xFFFD)})},
        {0xFFFE, Concat({{0xFF}, Word(0xFFFF), Dword(0xFFFE)})},
        {70000, Concat({{0xFF}, Word(0xFFFF), Dword(70000)})},
    };
    for (const auto& c : cases) {
        std::string s(c.length, 'a');
        CArchive out;
        out << s;
        ASSERT_EQ(out.Buffer().size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.Buffer().begin())) << c.length;
        CArchive in(out.Buffer());
        std::string back;
        in >> back;
        EXPECT_EQ(back, s);
    }
}

TEST(ArchiveStrings, BytesAreKeptAsStored)
{
    // Bytes at or above 0x80 go out unchanged after the one-byte length.
    std::string accented = "\xE9t\xE9";
    CArchive out;
    out << accented;
    EXPECT_EQ(out.Buffer(), (Bytes{3, 0xE9, 't', 0xE9}));
}

// A count of 0xFFFF cannot be a plain word, since that word is the escape: it is written as word
// 0xFFFF followed by dword 0xFFFF.
TEST(ArchiveCounts, UseAWordBelow0xFFFFAndADwordFrom)
{
    CArchive out;
    out.WriteCount(0xFFFE);
    out.WriteCount(0xFFFF);
    EXPECT_EQ(out.Buffer(), Concat({Word(0xFFFE), Word(0xFFFF), Dword(0xFFFF)}));
}

TEST(ArchiveStringList, RoundTrips)
{
    CArchive out;
    // A word count, then each string in its own prefixed form; the empty one is the single length
    // byte 0.
    out.WriteStringList({"a.lay", "", "b.lay"});
    EXPECT_EQ(out.Buffer(), Concat({Word(3), {5}, Text("a.lay"), {0}, {5}, Text("b.lay")}));
    CArchive in(out.Buffer());
    EXPECT_EQ(in.ReadStringList(), (std::vector<std::string>{"a.lay", "", "b.lay"}));
}

// Class records and objects share one index counter from 1; a class already
// recorded is named by WORD 0x8000 | index.
TEST(ArchiveObjects, ClassIndexesAndObjectsShareOneCounter)
{
    // Two branches of two leaves with values 1, 2, 11, 12; classes take indexes 1 and 3, objects 2
    // and 4 to 8, so the next index is 9.
    CObList<CBranch> branches;
    for (int b = 0; b < 2; ++b) {
        auto branch = std::make_unique<CBranch>();
        for (int v = 1; v <= 2; ++v) {
            auto leaf = std::make_unique<CLeaf>();
            leaf->m_nValue = 10 * b + v;
            branch->m_leaves.AddTail(std::move(leaf));
        }
        branches.AddTail(std::move(branch));
    }
    CArchive out;
    branches.Serialize(out);

    Bytes expected = Concat({
        Word(2),
        NewClass(2, "CBranch"),              // index 1, the branch index 2
        Word(2), NewClass(1, "CLeaf"),       // index 3, the leaf index 4
        Dword(1), Word(0x8003), Dword(2),    // leaf index 5
        Word(0x8001),                        // second branch, index 6
        Word(2), Word(0x8003), Dword(11), Word(0x8003), Dword(12),
    });
    EXPECT_EQ(out.Buffer(), expected);
    EXPECT_EQ(out.NextIndex(), 9u);

    CArchive in(out.Buffer());
    CObList<CBranch> back;
    back.Serialize(in);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->m_leaves[1]->m_nValue, 12);
    EXPECT_EQ(back[0]->m_nSchemaRead, 2u);
    EXPECT_EQ(in.Remaining(), 0u);
}

// Past index 0x7FFE a known class is named by WORD 0x7FFF and a DWORD.
TEST(ArchiveObjects, LargeClassIndexesUseTheBigTag)
{
    CBranch holder; // CBranch 1, holder 2, CLeaf 3, leaves 4 to 0x8003
    for (int i = 0; i < 0x8000; ++i)
        holder.m_leaves.AddTail(std::make_unique<CLeaf>());
    CLeaf first, second;
    first.m_nValue = 7;
    second.m_nValue = 8;

    CArchive out;
    out.WriteObject(holder);
    // late takes index 0x8004 and names its class with the small tag 0x8001; after it the next
    // index is 0x8005.
    CBranch late; // its class is known: small tag
    out.WriteObject(late);
    size_t beforeLeaves = out.Buffer().size();
    out.WriteObject(first);
    out.WriteObject(second);
    // first and second still use the small tag 0x8003: the form depends on the class's index, not
    // on how many indexes have been taken.
    EXPECT_EQ(Bytes(out.Buffer().begin() + beforeLeaves, out.Buffer().end()),
              Concat({Word(0x8003), Dword(7), Word(0x8003), Dword(8)}));

    // A class first recorded at index 0x8005 is named by the big form later on.
    Bytes bytes(out.Buffer().begin(), out.Buffer().begin() + beforeLeaves);
    // Appended to the prefix: CTwig is recorded at 0x8005 and its first object takes 0x8006; the
    // second object names the class as 0x7FFF plus dword 0x80000000 | 0x8005.
    bytes = Concat({bytes, NewClass(1, "CTwig"), Dword(1), Word(0x7FFF), Dword(0x80008005), Dword(2)});
    CArchive in(bytes);
    auto branch = in.ReadNewObject<CBranch>();
    EXPECT_EQ(branch->m_leaves.size(), 0x8000u);
    in.ReadNewObject<CBranch>();
    EXPECT_EQ(in.NextIndex(), 0x8005u);
    EXPECT_EQ(in.ReadNewObject<CTwig>()->m_nValue, 1);
    EXPECT_EQ(in.ReadNewObject<CTwig>()->m_nValue, 2);
    EXPECT_EQ(in.Remaining(), 0u);

    CArchive big;
    big.WriteObject(holder);
    big.WriteObject(late);
    CTwig twig;
    big.WriteObject(twig);
    big.WriteObject(twig);
    // The writer gives the same big form for the second twig: the last ten bytes are the 2-byte
    // tag, the 4-byte class dword and the 4-byte value 0.
    EXPECT_EQ(Bytes(big.Buffer().end() - 10, big.Buffer().end()),
              Concat({Word(0x7FFF), Dword(0x80008005), Dword(0)}));
}

TEST(ArchiveObjects, MalformedRecordsFailWithTheirCause)
{
    using C = CArchiveException;
    struct Case {
        const char* what;
        Bytes bytes;
        C::Cause cause;
    } cases[] = {
        {"empty", {}, C::endOfFile},
        {"count larger than what remains", Concat({Word(5), Word(0)}), C::sizeOverRemaining},
        {"huge dword count", Concat({Word(0xFFFF), Dword(0xFFFFFFF0)}), C::sizeOverRemaining},
        {"unknown class", Concat({Word(1), NewClass(1, "CNothing"), Word(0)}), C::badClass},
        {"empty class name", Concat({Word(1), NewClass(1, ""), Word(0)}), C::badClass},
        {"class name too long", Concat({Word(1), Word(0xFFFF), Word(1), Word(200), Text(std::string(200, 'C'))}),
         C::badClass},
        {"schema not read", Concat({Word(1), NewClass(3, "CBranch"), Word(0)}), C::badSchema},
        {"wrong class in the list", Concat({Word(1), NewClass(1, "CLeaf"), Dword(0)}), C::wrongClass},
        {"null record", Concat({Word(1), Word(0)}), C::nullObject},
        {"back reference", Concat({Word(2), NewClass(2, "CBranch"), Word(0), Word(2)}), C::backReference},
        {"reference to a class as an object", Concat({Word(2), NewClass(2, "CBranch"), Word(0), Word(1)}),
         C::badIndex},
        {"reference never read", Concat({Word(1), Word(9)}), C::badIndex},
        {"class index never read", Concat({Word(1), Word(0x8004)}), C::badIndex},
        {"class index naming an object",
         Concat({Word(2), NewClass(2, "CBranch"), Word(0), Word(0x8002)}), C::badIndex},
        {"big class index never read", Concat({Word(1), Word(0x7FFF), Dword(0x80001000)}), C::badIndex},
        {"field cut short", Concat({Word(1), NewClass(2, "CBranch"), Word(1), NewClass(1, "CLeaf"), Word(1)}),
         C::endOfFile},
    };
    // Each case is read as a list of CBranch: Word(1) names the class record, not an object, and
    // 0x8002 names the branch object where a class is wanted, both badIndex; a valid CLeaf record
    // where a CBranch is required gives wrongClass.
    for (const auto& c : cases)
        EXPECT_EQ(ReadFailure(c.bytes), c.cause) << c.what;
}

TEST(ArchiveStrings, MalformedStringsFail)
{
    using C = CArchiveException;
    struct Case {
        const char* what;
        Bytes bytes;
        C::Cause cause;
    } cases[] = {
        {"one-byte length past the end", {5, 'a'}, C::sizeOverRemaining},
        {"word length past the end", Concat({{0xFF}, Word(300), Text("abc")}), C::sizeOverRemaining},
        {"dword length past the end", Concat({{0xFF}, Word(0xFFFF), Dword(0xFFFFFFFF)}), C::sizeOverRemaining},
        {"two-byte text", Concat({{0xFF}, Word(0xFFFE), {1}, Word('a')}), C::badString},
        {"prefix cut short", {0xFF, 1}, C::endOfFile},
    };
    // A string read alone; 0xFF then 0xFFFE asks for two-byte text, which the reader refuses with
    // badString.
    for (const auto& c : cases) {
        CArchive in(c.bytes);
        std::string s;
        try {
            in >> s;
            ADD_FAILURE() << c.what << ": the read succeeded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
    }
}

TEST(ArchiveObjects, ElementsReadBeforeAFailureStayInTheList)
{
    // Count 3: an empty branch, a second one named by class tag 0x8001, then a null record; the
    // null throws nullObject, and the two branches before it stay in the list.
    Bytes bytes = Concat({Word(3), NewClass(2, "CBranch"), Word(0), Word(0x8001), Word(0), Word(0)});
    CArchive in(bytes);
    CObList<CBranch> list;
    EXPECT_THROW(list.Serialize(in), CArchiveException);
    EXPECT_EQ(list.size(), 2u);
}

// A count is only checked against the bytes that remain, so a list may claim
// as many entries as its file has bytes left. What a reader allocates must
// follow what it has found: a count that the data does not bear out costs
// next to nothing, however large the file.
TEST(ArchiveLists, ACountBeyondTheEntriesThatFollowCostsNoMemory)
{
    // 30000 entries fit in the 40000 bytes that follow, so the count check passes and only the
    // entries themselves can fail.
    constexpr uint16_t kClaimed = 30000;
    const Bytes unreadable(40000, 0xFF); // a string or a record that cannot be read
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(CArchive&)> read;
    } cases[] = {
        {"string list", Concat({Word(kClaimed), Str("a.lay"), Str(""), Str("b.lay"), unreadable}),
         [](CArchive& ar) { ar.ReadStringList(); }},
        {"object list", Concat({Word(kClaimed), NewClass(1, "CLeaf"), Dword(1), Word(0x8001), Dword(2), unreadable}),
         [](CArchive& ar) {
             CObList<CLeaf> list;
             list.Serialize(ar);
         }},
        {"list inside an element",
         Concat({Word(1), NewClass(2, "CBranch"), Word(kClaimed), NewClass(1, "CLeaf"), Dword(1), unreadable}),
         [](CArchive& ar) {
             CObList<CBranch> list;
             list.Serialize(ar);
         }},
    };
    for (const auto& c : cases) {
        CArchive in(c.bytes);
        // The probe records the largest single allocation from here on; staying under 4096 bytes
        // shows that nothing was sized by kClaimed.
        testsupport::AllocationProbe probe;
        EXPECT_THROW(c.read(in), CArchiveException) << c.what;
        EXPECT_LT(probe.Largest(), 4096u) << c.what;
    }
}

TEST(ArchiveLists, AStringListTakesTheMemoryOfItsStringsOnly)
{
    constexpr size_t kCount = 20000;
    // Each empty string is one zero byte, so 20000 entries take 20000 bytes and every one of them
    // is real.
    const Bytes bytes = Concat({Word(uint16_t(kCount)), Bytes(kCount, 0)}); // empty strings
    CArchive in(bytes);
    testsupport::AllocationProbe probe;
    EXPECT_EQ(in.ReadStringList().size(), kCount);
    // The bound admits one array of exactly kCount strings, so growth that overshoots the count
    // read, such as doubling to 32768, would fail it.
    EXPECT_LE(probe.Largest(), kCount * sizeof(std::string));
}
