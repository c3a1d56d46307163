/*
 * Tests the conversions between Windows-1252 bytes and Unicode: each of the 256 bytes survives a
 * round trip, French letters and punctuation map to single bytes both ways, characters outside the
 * code page and broken UTF-8 give no value, and upper-casing works byte for byte.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    auto back = ToCp1252(FromCp1252(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, FrenchAndHighCharacters)
{
    struct Case {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"é", "\xE9"}, {"Coté", "Cot\xE9"}, {"€", "\x80"}, {"œ", "\x9C"}, {"Ÿ", "\x9F"}, {"’", "\x92"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(Utf8FromCp1252(c.bytes), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, RefusesWhatItCannotHold)
{
    EXPECT_FALSE(Cp1252FromUtf8("Ω").has_value());
    EXPECT_FALSE(Cp1252FromUtf8("日本").has_value());
    EXPECT_FALSE(Cp1252FromUtf8("\xC3").has_value()); // invalid UTF-8
    // U+0080 is a control character, not the euro sign, so it has no byte here though byte 0x80
    // exists.
    EXPECT_FALSE(IsCp1252Representable(QString(QChar(0x0080))));
    EXPECT_TRUE(IsCp1252Representable(QStringLiteral("Hanche gauche")));
}

TEST(Cp1252, CapitalsKeepTheLength)
{
    // Bytes without a single-byte capital are kept as they are, so the length never changes.
    EXPECT_EQ(UpperCp1252("angle cot\xE9 \xE0 \xFF \x9C\xF7\xDF"), "ANGLE COT\xC9 \xC0 \x9F \x8C\xF7\xDF");
    EXPECT_EQ(UpperCp1252("x1-2 \xB5"), "X1-2 \xB5");
}
