// Lists whose writer stored one object twice: the second entry is a record
// that refers to the object read before, by its index in the archive.

#include "platform/archive/Archive.h"

#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CPebble : public CObject {
    DECLARE_SERIAL(CPebble)
public:
    int32_t m_nValue = 0;
    void Serialize(CArchive& ar) override { ar.Exchange(m_nValue); }
};
IMPLEMENT_SERIAL(CPebble, 1);

class CStone : public CPebble {
    DECLARE_SERIAL(CStone)
};
IMPLEMENT_SERIAL(CStone, 1);

using namespace testbytes;

// What one read gave: the value of a new object, or the index referred to.
struct Entry {
    bool isNew;
    uint32_t index;
    int32_t value; // new objects only
    friend bool operator==(const Entry&, const Entry&) = default;
};

std::vector<Entry> ReadPebbles(CArchive& ar, int count)
{
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        auto read = ar.ReadObjectOrReference<CPebble>();
        if (read.object)
            entries.push_back({true, read.index, read.object->m_nValue});
        else
            entries.push_back({false, read.index, 0});
    }
    return entries;
}

} // namespace

// Index 1 is the class record, 2 and 3 the two objects; the references
// name those indexes in the small and in the big form.
TEST(ArchiveReferences, NewObjectsTakeTheirIndexAndReferencesGiveTheEarlierOne)
{
    Bytes bytes = Concat({NewClass(1, "CPebble"), Int(5), ClassTag(1), Int(7), Word(2), Word(3),
                          Word(0x7FFF), Dword(2)});
    CArchive ar(bytes);
    std::vector<Entry> expected = {{true, 2, 5}, {true, 3, 7}, {false, 2, 0}, {false, 3, 0}, {false, 2, 0}};
    EXPECT_EQ(ReadPebbles(ar, 5), expected);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(ar.NextIndex(), 4u); // references take no index
}

TEST(ArchiveReferences, RecordsThatNameNoEarlierObjectOfTheClassAreRefused)
{
    using C = CArchiveException;
    struct Case {
        const char* what;
        Bytes bytes;
        int entries; // read with the class CPebble required
        C::Cause cause;
    };
    const Case cases[] = {
        {"null record", Concat({NewClass(1, "CPebble"), Int(5), Word(0)}), 2, C::nullObject},
        {"reference to the class record", Concat({NewClass(1, "CPebble"), Int(5), Word(1)}), 2, C::badIndex},
        {"reference not read yet", Concat({NewClass(1, "CPebble"), Int(5), Word(3)}), 2, C::badIndex},
        {"big reference not read yet", Concat({NewClass(1, "CPebble"), Int(5), Word(0x7FFF), Dword(9)}), 2,
         C::badIndex},
        {"reference first of all", Concat({Word(1)}), 1, C::badIndex},
        {"reference cut short", Concat({NewClass(1, "CPebble"), Int(5), Byte(2)}), 2, C::endOfFile},
    };
    for (const auto& c : cases) {
        CArchive ar(c.bytes);
        try {
            ReadPebbles(ar, c.entries);
            ADD_FAILURE() << c.what << ": the read succeeded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what << ": " << e.what();
        }
    }
}

TEST(ArchiveReferences, AReferenceToAnObjectOfAnotherClassIsRefused)
{
    Bytes bytes = Concat({NewClass(1, "CStone"), Int(5), Word(2)});
    CArchive ar(bytes);
    auto stone = ar.ReadObjectOrReference<CStone>();
    ASSERT_TRUE(stone.object);
    try {
        ar.ReadObjectOrReference<CPebble>();
        ADD_FAILURE() << "the reference was taken";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::wrongClass);
    }
}

// The plain read keeps refusing what the reference-aware read accepts.
TEST(ArchiveReferences, ThePlainReadStillRefusesReferences)
{
    Bytes bytes = Concat({NewClass(1, "CPebble"), Int(5), Word(2)});
    CArchive ar(bytes);
    ASSERT_TRUE(ar.ReadNewObject<CPebble>());
    try {
        ar.ReadNewObject<CPebble>();
        ADD_FAILURE() << "the reference was taken";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::backReference);
    }
}
