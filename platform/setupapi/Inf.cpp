/*
 * Turns the bytes of an INF file into sections of keyed lines in three passes. The first decodes
 * the bytes and joins them into logical lines, the second groups lines under their sections while
 * collecting [Strings], and the third substitutes references in every key and field. Each helper
 * reports a problem by throwing ParseError, and Parse catches it in one place, fills the caller's
 * outputs and returns nullptr, so a file is read whole or not at all. Collecting [Strings] before
 * substituting lets a reference appear above that section. Sections are found by lower-case name
 * through an index into the section vector.
 */
#include "platform/setupapi/Inf.h"

#include <QStringDecoder>

namespace {

// line is 0 when the fault lies in the file as a whole, such as its size or encoding.
struct ParseError {
    QString what;
    int line;
};

// The text of the file; refuses what is not text.
QString Decode(const QByteArray& bytes)
{
    if (bytes.size() > kMaxInfBytes)
        throw ParseError{QStringLiteral("the file is larger than %1 bytes").arg(kMaxInfBytes), 0};
    // Without a byte order mark the bytes must be UTF-8; UTF-16 is recognised only by its mark.
    // Each mark is removed before decoding.
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    QByteArray body = bytes;
    if (body.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        body.remove(0, 2);
    } else if (body.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        body.remove(0, 2);
    } else if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
    }
    // A single stateless pass over the whole body sets hasError on any invalid sequence, so text
    // in another encoding is refused rather than read with replacement characters.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError())
        throw ParseError{QStringLiteral("the file is not text in UTF-8 or UTF-16"), 0};
    return text;
}

bool Forbidden(QChar c)
{
    const char16_t u = c.unicode();
    // The two directory-id markers are refused in the source so that only Substitute can produce
    // them, and a file cannot pass off its own text as a directory id. Tab is the one control
    // character allowed.
    return u == 0 || (u < 0x20 && u != u'\t') || u == 0x7F || u == kDirIdOpen || u == kDirIdClose;
}

// One logical line split into its key and fields, before substitution.
struct RawLine {
    int number = 0;
    bool header = false;
    QString section;                // header only
    std::optional<QString> key;
    QStringList fields;
};

// Removes a comment and splits at '=' and ',' outside quotes; quotes are
// taken off, "" inside quotes gives one ".
RawLine SplitLine(const QString& line, int number)
{
    RawLine raw;
    raw.number = number;
    const QString trimmed = line.trimmed();
    // After ']' only a comment may follow, so "[Files] ; main" gives the section "Files".
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            throw ParseError{QStringLiteral("a section header has no closing ']'"), number};
        const QString rest = trimmed.mid(close + 1).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(u';'))
            throw ParseError{QStringLiteral("text follows a section header"), number};
        raw.header = true;
        raw.section = trimmed.mid(1, close - 1).trimmed();
        if (raw.section.isEmpty() || raw.section.size() > 255)
            throw ParseError{QStringLiteral("a section name is empty or too long"), number};
        return raw;
    }

    QStringList fields;
    QString current;
    // quoted means the current field used quotes and keeps its blanks; inQuotes means the scan is
    // inside them; sawKey means the key has already been taken.
    bool quoted = false, inQuotes = false, sawKey = false;
    auto endField = [&] {
        fields << (quoted ? current : current.trimmed());
        current.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c == u'"') {
                // A doubled quote inside quotes gives one, so "a""b" yields a"b.
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'"') {
            // Blanks before an opening quote are not part of the field.
            if (!quoted)
                current = current.trimmed();
            inQuotes = quoted = true;
        } else if (c == u';') {
            break;
        } else if (c == u'=' && !sawKey && fields.isEmpty()) {
            sawKey = true;
            raw.key = quoted ? current : current.trimmed();
            current.clear();
            quoted = false;
        } else if (c == u',') {
            endField();
        } else if (quoted) {
            // Only blanks may follow a closing quote.
            if (!c.isSpace())
                throw ParseError{QStringLiteral("text follows a closing quote"), number};
        } else {
            current += c;
        }
        // Checked at every character, so both an over-long key and an over-long field stop here.
        if (current.size() > kMaxFieldChars)
            throw ParseError{QStringLiteral("a field is longer than %1 characters").arg(kMaxFieldChars), number};
    }
    if (inQuotes)
        throw ParseError{QStringLiteral("a quote is not closed"), number};
    endField();
    // A line of one empty field is no field at all.
    if (fields.size() == 1 && fields.front().isEmpty() && !quoted)
        fields.clear();
    raw.fields = fields;
    return raw;
}

// Puts the [Strings] texts in place of %name% and marks %number%.
QString Substitute(const QString& text, const std::map<QString, QString>& strings, int number)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        // The next '%' closes the reference; "%%" gives an empty name and so a single '%'.
        const qsizetype end = text.indexOf(u'%', i + 1);
        if (end < 0)
            throw ParseError{QStringLiteral("a '%' is not closed (write %% for the sign itself)"), number};
        const QString name = text.mid(i + 1, end - i - 1);
        i = end;
        if (name.isEmpty()) {
            out += u'%';
            continue;
        }
        bool isNumber = false;
        name.toUInt(&isNumber);
        // Requiring a leading digit and at most 9 characters limits this to plain numbers. "%10%"
        // becomes the open marker, 10 and the close marker, while "%App%" looks up "app".
        if (isNumber && name.size() <= 9 && name.front().isDigit()) {
            out += kDirIdOpen + name + kDirIdClose;
        } else {
            const auto found = strings.find(name.toLower());
            if (found == strings.end())
                throw ParseError{QStringLiteral("%%1% is not defined in [Strings]").arg(name), number};
            out += found->second;
        }
        // Checked after each reference, so growth from [Strings] stops as soon as it passes the
        // limit.
        if (out.size() > kMaxFieldChars)
            throw ParseError{QStringLiteral("a field is longer than %1 characters").arg(kMaxFieldChars), number};
    }
    return out;
}

} // namespace

std::unique_ptr<CInfFile> CInfFile::Parse(const QByteArray& bytes, QString* error, int* errorLine)
{
    auto inf = std::unique_ptr<CInfFile>(new CInfFile);
    try {
        const QString text = Decode(bytes);
        // Split only on '\n'. The '\r' of CRLF is dropped below, and any other '\r' is then
        // refused as a control character.
        const QStringList physical = text.split(u'\n');

        // Logical lines: continuations joined, forbidden characters refused.
        std::vector<RawLine> lines;
        QString pending;
        int pendingStart = 0;
        for (qsizetype n = 0; n < physical.size(); ++n) {
            QString line = physical[n];
            if (line.endsWith(u'\r'))
                line.chop(1);
            for (QChar c : line)
                if (Forbidden(c))
                    throw ParseError{QStringLiteral("the line holds a control character"), int(n + 1)};
            // Errors report the first physical line of a logical line.
            if (pending.isEmpty())
                pendingStart = int(n + 1);
            const QString right = line.trimmed();
            // A comment line ending in '\' does not continue, nor does the last line, whose
            // backslash stays as text. "a, \" followed by "  b" joins to "a,   b", which later
            // splits and trims to the fields a and b.
            if (right.endsWith(u'\\') && !right.startsWith(u';') && n + 1 < physical.size()) {
                pending += right.left(right.size() - 1);
                // The joined line may hold four fields' worth of characters before it is refused.
                if (pending.size() > kMaxFieldChars * 4)
                    throw ParseError{QStringLiteral("a continued line is too long"), pendingStart};
                continue;
            }
            pending += line;
            lines.push_back(SplitLine(pending, pendingStart));
            pending.clear();
        }

        // Sections, and the texts of [Strings] (taken as they stand).
        std::map<QString, QString> strings;
        std::optional<size_t> current;
        std::vector<std::pair<size_t, RawLine>> body;
        for (RawLine& raw : lines) {
            if (raw.header) {
                // Sections of the same name in any case merge into one, keeping the first
                // spelling.
                const QString lower = raw.section.toLower();
                auto found = inf->m_index.find(lower);
                if (found == inf->m_index.end()) {
                    found = inf->m_index.emplace(lower, inf->m_sections.size()).first;
                    inf->m_sections.push_back({raw.section, {}});
                }
                current = found->second;
                continue;
            }
            // Blank and comment-only lines are dropped; "Key =" has a key and stays.
            if (!raw.key && raw.fields.isEmpty())
                continue;
            if (!current)
                throw ParseError{QStringLiteral("a line stands outside any section"), raw.number};
            if (inf->m_sections[*current].name.compare(QStringLiteral("Strings"), Qt::CaseInsensitive) == 0) {
                if (!raw.key || raw.key->isEmpty())
                    throw ParseError{QStringLiteral("a line of [Strings] has no name"), raw.number};
                // Names are lower-cased, and the fields are rejoined with commas, so "Name = a ,
                // b" stores "a,b". A later line of the same name replaces an earlier one.
                strings[raw.key->toLower()] = raw.fields.join(u',');
            }
            // [Strings] lines are kept as section lines too, so callers can still read them.
            body.emplace_back(*current, std::move(raw));
        }
        // What [Strings] gives may grow the file, never past a few times its limit.
        qsizetype total = 0;
        // total counts every key and field after substitution across the whole file, [Strings]
        // lines included.
        auto counted = [&](QString grown, int number) {
            total += grown.size();
            if (total > kMaxExpandedChars)
                throw ParseError{QStringLiteral("the texts of [Strings] make the file larger than %1 characters")
                                     .arg(kMaxExpandedChars),
                                 number};
            return grown;
        };
        for (auto& [index, raw] : body) {
            CInfSection* section = &inf->m_sections[index];
            CInfLine line;
            line.lineNumber = raw.number;
            const bool isStrings = section->name.compare(QStringLiteral("Strings"), Qt::CaseInsensitive) == 0;
            // [Strings] text is taken as it stands; references in it are not expanded.
            if (raw.key)
                line.key = counted(isStrings ? *raw.key : Substitute(*raw.key, strings, raw.number), raw.number);
            for (const QString& field : raw.fields)
                line.fields << counted(isStrings ? field : Substitute(field, strings, raw.number), raw.number);
            section->lines.push_back(std::move(line));
        }
    } catch (const ParseError& e) {
        if (error)
            *error = e.what;
        if (errorLine)
            *errorLine = e.line;
        return nullptr;
    }
    return inf;
}

const CInfSection* CInfFile::Section(const QString& name) const
{
    const auto found = m_index.find(name.toLower());
    return found == m_index.end() ? nullptr : &m_sections[found->second];
}

std::optional<QStringList> CInfFile::Value(const QString& section, const QString& key) const
{
    // The first line with a matching key wins, and keyless lines are passed over.
    if (const CInfSection* s = Section(section))
        for (const CInfLine& line : s->lines)
            if (line.key && line.key->compare(key, Qt::CaseInsensitive) == 0)
                return line.fields;
    return std::nullopt;
}
