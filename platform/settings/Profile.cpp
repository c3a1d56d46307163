/*
 * Maps the profile calls onto a CRegistry store. The constructor picks either the current user's
 * registry with a root key path, or a per-application ini file with no root. Every read, write and
 * delete builds its key with SectionKey before calling the store. Numbers are read with
 * std::from_chars after NumberText trims the text, so parsing ignores the locale, and a failed
 * parse gives the default or nullopt.
 */
#include "platform/settings/Profile.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A profile file's name comes from the program; it still never leaves the folder.
QString ProfileFileName(QString application)
{
    // Both slash kinds become underscores, so "a/../b" turns into "a_.._b" and cannot name a
    // subfolder.
    application.replace(u'/', u'_').replace(u'\\', u'_');
    if (application.isEmpty() || application == QLatin1String(".") || application == QLatin1String(".."))
        application = QStringLiteral("Profile");
    return CRegistry::UserFolder() + u'/' + application + QStringLiteral(".ini");
}

// The number's characters without the blanks around it and one leading '+',
// which std::from_chars does not take.
std::string NumberText(const QString& text)
{
    std::string s = text.trimmed().toStdString();
    // "+5" becomes "5"; "+-5", "++5" and a lone "+" keep their plus and so fail to parse.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
        s.erase(0, 1);
    return s;
}

} // namespace

// An empty company key selects the ini file, and m_root then stays empty.
CProfile::CProfile(const QString& companyKey, const QString& applicationKey)
    : m_store(companyKey.isEmpty() ? CRegistry(ProfileFileName(applicationKey))
                                   : CRegistry::CurrentUser()),
      m_root(companyKey.isEmpty()
                 ? QString()
                 : QStringLiteral("Software\\") + companyKey + u'\\' + applicationKey)
{
}

QString CProfile::SectionKey(const QString& section) const
{
    // For company "Co", application "App" and section "Win" this gives "Software\Co\App\Win"; in a
    // profile file it is just "Win".
    return m_root.isEmpty() ? section : m_root + u'\\' + section;
}

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    const auto text = m_store.GetValue(SectionKey(section), entry);
    if (!text)
        return defaultValue;
    const std::string s = NumberText(*text);
    int value = 0;
    // "  12 " reads as 12. "12px" leaves end short of the string, and "99999999999" reports out of
    // range; both give the default.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return defaultValue;
    return value;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return m_store.SetValue(SectionKey(section), entry, QString::number(value));
}

QString CProfile::GetProfileString(const QString& section, const QString& entry,
                                   const QString& defaultValue) const
{
    return m_store.GetValue(SectionKey(section), entry).value_or(defaultValue);
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return m_store.SetValue(SectionKey(section), entry, value);
}

bool CProfile::DeleteProfileEntry(const QString& section, const QString& entry)
{
    return m_store.DeleteValue(SectionKey(section), entry);
}

bool CProfile::DeleteProfileSection(const QString& section)
{
    return m_store.DeleteKey(SectionKey(section));
}

bool CProfile::WriteProfileSection(const QString& section,
                                   const std::vector<std::pair<QString, QString>>& entries)
{
    return m_store.ReplaceKey(SectionKey(section), entries);
}

QString FormatProfileDouble(double value)
{
    // std::to_chars ignores the process locale, which the desktop may have
    // set to one with a decimal comma. 320 characters hold any double.
    char buf[400];
    // Fixed with six decimals, so 1.5 becomes "1.500000". Even the largest double's 309 integer
    // digits fit in the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

std::optional<double> ParseProfileDouble(const QString& text)
{
    const std::string s = NumberText(text);
    if (s.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The general format accepts "1e3" as 1000, and it also accepts "inf" and "nan", which
    // isfinite then rejects.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}
