/*
 * Converts between UTF-8 and UTF-16 by hand and refuses any malformed sequence instead of
 * replacing it. Utf16Length runs the full conversion just to count units. Case-insensitive
 * comparison goes through QString, and Quoted frames text in spaced guillemets.
 */
#include "platform/database/WorkbookText.h"

#include <QString>

std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        // The continuation bytes sit at i+1 through i+extra, so i+extra must be inside the text: a
        // lone "\xC3" has i=0, extra=1, and 1 >= 1 refuses it.
        if (extra > 0 && i + extra >= utf8.size())
            return std::nullopt;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are refused.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        // Characters above the basic plane become a surrogate pair: U+1F600 leaves 0xF600, giving
        // high 0xD800+0x3D = 0xD83D and low 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::optional<std::string> Utf8FromUtf16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate must be followed directly by a low one. A low surrogate on its own is
        // refused in the next branch.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        // The sequence length follows the code point: 1 byte below 0x80, 2 below 0x800, 3 below
        // 0x10000, otherwise 4.
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | cp >> 6));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | cp >> 12));
            out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | cp >> 18));
            out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

size_t Utf16Length(std::string_view utf8)
{
    const std::optional<std::u16string> units = Utf16FromUtf8(utf8);
    // Empty text also gives 0, so a caller cannot tell empty text from malformed text by this
    // value alone.
    return units ? units->size() : 0;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Byte-identical names need no QString conversion.
    if (a == b)
        return true;
    const QString qa = QString::fromUtf8(a.data(), qsizetype(a.size()));
    const QString qb = QString::fromUtf8(b.data(), qsizetype(b.size()));
    // QString::fromUtf8 does not refuse malformed bytes; it replaces them, so malformed names can
    // still be compared here.
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

std::string Quoted(std::string_view utf8)
{
    return "« " + std::string(utf8) + " »";
}
