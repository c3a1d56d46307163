#pragma once
// An INF file as read: named sections of lines, each line an optional key
// and a list of fields, with the [Strings] section's names already put in
// place of their %name% references.
//
// The text: UTF-8 (a byte order mark allowed) or UTF-16 with its mark, at
// most kMaxInfBytes. ';' starts a comment outside quotes; a line ending in
// '\' goes on with the next one. "[name]" starts a section; sections of the
// same name (compared without case) are one. A line is "key = fields" or
// just "fields"; fields are separated by commas, trimmed, and may be quoted
// ("" inside quotes stands for one "). "%%" stands for one '%'; "%name%"
// takes the text of that entry of [Strings]; "%number%" stays a reference to
// a directory id, kept as kDirIdOpen + number + kDirIdClose so that the text
// around it cannot be taken for one. Anything else (a line outside any
// section, an unterminated quote or header, an unknown %name%, a field
// grown past kMaxFieldChars, keys and fields grown past kMaxExpandedChars
// in all) makes the file damaged, with the line number.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

inline constexpr qsizetype kMaxInfBytes = 1 << 20;
inline constexpr qsizetype kMaxFieldChars = 4096;
inline constexpr qsizetype kMaxExpandedChars = 4 * kMaxInfBytes; // all keys and fields, once substituted
inline constexpr char16_t kDirIdOpen = u'\uE000';
inline constexpr char16_t kDirIdClose = u'\uE001';

struct CInfLine {
    int lineNumber = 0;
    std::optional<QString> key;
    QStringList fields;

    // The field at that place, empty past the end.
    QString Field(qsizetype index) const { return fields.value(index); }
};

struct CInfSection {
    QString name;
    std::vector<CInfLine> lines;
};

class CInfFile {
public:
    // The file read from these bytes; on failure nullptr, with the reason and
    // the line (0 when the whole file is at fault).
    static std::unique_ptr<CInfFile> Parse(const QByteArray& bytes, QString* error, int* errorLine);

    // The section of that name (without case), nullptr when there is none.
    const CInfSection* Section(const QString& name) const;
    // The fields of the first line of the section whose key is `key`
    // (without case); nullopt when there is none.
    std::optional<QStringList> Value(const QString& section, const QString& key) const;

    const std::vector<CInfSection>& Sections() const { return m_sections; }

private:
    std::vector<CInfSection> m_sections;
    std::map<QString, size_t> m_index; // lower-case name -> section
};
