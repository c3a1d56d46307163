#pragma once
// An application's profile: sections of named entries, as the programs keep
// their settings between runs.
//
// With a company key the profile lives in the current user's registry under
// "Software\<company>\<application>\<section>". Without one it is the
// application's own profile file, "<application>.ini" in the current user's
// settings folder, with its sections at the top.
//
// What is read back is outside input: the typed reads give the default when
// the entry is missing or is not a number, and callers check the ranges.

#include "platform/settings/Registry.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class CProfile {
public:
    CProfile(const QString& companyKey, const QString& applicationKey);

    // A decimal integer (C locale, blanks around it allowed) within int's range.
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    // The text exactly as written; the default only when the entry is missing.
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = QString()) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    bool DeleteProfileEntry(const QString& section, const QString& entry);
    bool DeleteProfileSection(const QString& section);
    // Replaces the whole section by these entries in one write.
    bool WriteProfileSection(const QString& section,
                             const std::vector<std::pair<QString, QString>>& entries);

    // Where the profile is kept: the store and the key of one section.
    const CRegistry& Store() const { return m_store; }
    QString SectionKey(const QString& section) const;

private:
    CRegistry m_store;
    QString m_root; // key path of the profile in the store, empty for a profile file
};

// A number as "%f" writes it in the C locale: six decimals, a point.
QString FormatProfileDouble(double value);
// The C-locale reading of a number written as text (blanks around it
// allowed, nothing else); nullopt when the text is not a finite number.
std::optional<double> ParseProfileDouble(const QString& text);
