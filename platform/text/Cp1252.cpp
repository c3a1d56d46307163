/*
 * Converts between code page 1252 bytes and Unicode. Bytes 0x80 to 0x9F go through a 32-entry
 * table; every other byte stands for the code point of the same value. FromCp1252 maps byte by
 * byte into a QString, ToCp1252 maps back and gives up at the first character outside the page,
 * and the UTF-8 variants pass through QString. UpperCp1252 capitalises byte by byte without
 * leaving the page.
 */
#include "platform/text/Cp1252.h"

#include <array>

namespace {

// Characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every byte round-trips: one in 0x80 to 0x9F comes back through the table search in ByteOf, and
// any other byte is its own code point.
char16_t CharOf(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

std::optional<unsigned char> ByteOf(char32_t c)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Anything else must be in
    // the table, so a code point from 0x80 to 0x9F that the table lacks is refused.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace

QString FromCp1252(std::string_view bytes)
{
    QString text;
    // One QChar per byte, since every table entry fits in 16 bits.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char b : bytes)
        text.append(QChar(CharOf(static_cast<unsigned char>(b))));
    return text;
}

std::string Utf8FromCp1252(std::string_view bytes)
{
    return FromCp1252(bytes).toStdString();
}

std::optional<std::string> ToCp1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so a character beyond 16 bits is one code point and is
    // refused, not split into two.
    for (char32_t c : text.toUcs4()) {
        auto b = ByteOf(c);
        if (!b)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*b));
    }
    return bytes;
}

std::optional<std::string> Cp1252FromUtf8(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Invalid UTF-8 decodes to U+FFFD, which the code page cannot hold.
    return ToCp1252(text);
}

bool IsCp1252Representable(const QString& text)
{
    return ToCp1252(text).has_value();
}

char UpperCp1252(char c)
{
    auto b = static_cast<unsigned char>(c);
    // ASCII letters: 'a' (0x61) - 0x20 = 'A' (0x41).
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A); // š Š
    case 0x9C: return static_cast<char>(0x8C); // œ Œ
    case 0x9E: return static_cast<char>(0x8E); // ž Ž
    case 0xFF: return static_cast<char>(0x9F); // ÿ Ÿ
    default: break;
    }
    // à..þ map to À..Þ, except the division sign ÷.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    // Bytes without a capital in the page come back unchanged, which keeps the length.
    return c;
}

std::string UpperCp1252(std::string_view bytes)
{
    // A copy whose bytes are replaced in place, so the result always has the input's length.
    std::string upper(bytes);
    for (char& c : upper)
        c = UpperCp1252(c);
    return upper;
}
