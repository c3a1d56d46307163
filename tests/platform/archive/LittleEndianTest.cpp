/*
 * Checks the le helpers against fixed byte patterns: Load and Store read and write one value of a
 * given width low byte first, Append adds it to the end of a vector, and LoadAt gives an empty
 * optional in place of reading past the end of a vector. A table of cases for each width runs the
 * first three through CheckCases.
 */
#include "platform/archive/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace le = kalvor::le;

namespace {

using Bytes = std::vector<uint8_t>;

// One value of each width and signedness with the bytes it is stored as.
template <class T>
struct Case {
    T value;
    Bytes bytes;
};

template <class T>
void CheckCases(const std::vector<Case<T>>& cases)
{
    for (const Case<T>& c : cases) {
        // Unary + prints a uint8_t as a number rather than as a character.
        SCOPED_TRACE(testing::Message() << "value " << +c.value);
        ASSERT_EQ(c.bytes.size(), sizeof(T));
        EXPECT_EQ(le::Load<T>(c.bytes.data()), c.value);
        // Filling with 0xAA first shows that Store writes every byte of the value, not just the
        // nonzero ones.
        Bytes stored(sizeof(T), 0xAA);
        le::Store<T>(stored.data(), c.value);
        EXPECT_EQ(stored, c.bytes);
        // The leading 0x01 must survive: Append adds after what the vector holds.
        Bytes appended = {0x01};
        le::Append<T>(appended, c.value);
        Bytes expected = {0x01};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(appended, expected);
    }
}

} // namespace

TEST(LittleEndian, ValuesOfEachWidthAndTheirBytes)
{
    CheckCases<uint8_t>({{0x00, {0x00}}, {0xFE, {0xFE}}});
    CheckCases<uint16_t>({{0x0000, {0x00, 0x00}}, {0x1234, {0x34, 0x12}}, {0xFFFE, {0xFE, 0xFF}}});
    CheckCases<int16_t>({{-1, {0xFF, 0xFF}}, {-32768, {0x00, 0x80}}, {32767, {0xFF, 0x7F}}, {-2, {0xFE, 0xFF}}});
    CheckCases<uint32_t>({{0x12345678u, {0x78, 0x56, 0x34, 0x12}},
                          {0xFFFFFFFEu, {0xFE, 0xFF, 0xFF, 0xFF}},
                          {0x80000000u, {0x00, 0x00, 0x00, 0x80}}});
    // -2954 is 0xFFFFF476 in two's complement, so its bytes are 76 F4 FF FF.
    CheckCases<int32_t>({{-1, {0xFF, 0xFF, 0xFF, 0xFF}},
                         {std::numeric_limits<int32_t>::min(), {0x00, 0x00, 0x00, 0x80}},
                         {-2954, {0x76, 0xF4, 0xFF, 0xFF}},
                         {2954, {0x8A, 0x0B, 0x00, 0x00}}});
    CheckCases<uint64_t>({{0x0102030405060708ull, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
                          {0x8000000000000000ull, {0, 0, 0, 0, 0, 0, 0, 0x80}}});
    CheckCases<int64_t>({{-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                         {std::numeric_limits<int64_t>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80}}});
}

TEST(LittleEndian, ValuesAreReadWhereTheyStand)
{
    const Bytes bytes = {0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(le::Load<uint16_t>(bytes.data() + 3), 0x5544);
    EXPECT_EQ(le::Load<uint32_t>(bytes.data() + 1), 0x55443322u);
    Bytes out(6, 0);
    le::Store<uint32_t>(out.data() + 2, 0xA1B2C3D4u);
    EXPECT_EQ(out, (Bytes{0, 0, 0xD4, 0xC3, 0xB2, 0xA1}));
}

TEST(LittleEndian, ReadsAtAnOffsetStopAtTheEnd)
{
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    struct Bound {
        size_t at;
        bool u16, u32, u64;
    };
    // Six bytes: a read at `at` succeeds only when at plus the width is at most 6, so a uint32_t
    // fits at 2 (2 + 4 = 6) but not at 3, and a uint64_t fits nowhere; SIZE_MAX - 1 and SIZE_MAX
    // check that the sum does not wrap round to a small value.
    for (const Bound& b : {Bound{0, true, true, false}, Bound{2, true, true, false}, Bound{3, true, false, false},
                           Bound{4, true, false, false}, Bound{5, false, false, false}, Bound{6, false, false, false},
                           Bound{7, false, false, false}, Bound{SIZE_MAX - 1, false, false, false},
                           Bound{SIZE_MAX, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "at " << b.at);
        EXPECT_EQ(le::LoadAt<uint16_t>(bytes, b.at).has_value(), b.u16);
        EXPECT_EQ(le::LoadAt<uint32_t>(bytes, b.at).has_value(), b.u32);
        EXPECT_EQ(le::LoadAt<uint64_t>(bytes, b.at).has_value(), b.u64);
    }
    EXPECT_EQ(le::LoadAt<uint16_t>(bytes, 4), 0x0605);
    EXPECT_EQ(le::LoadAt<int32_t>(bytes, 2), 0x06050403);
    // An empty vector holds nothing, even at offset 0.
    EXPECT_FALSE(le::LoadAt<uint16_t>({}, 0));
    EXPECT_TRUE(le::Holds(bytes, 6, 0));
    EXPECT_FALSE(le::Holds(bytes, 7, 0));
}
