/*
 * Builds the default names for measurement, layer and capture files from code page 1252 text, and
 * reads a patient name and date back from a file title. Text is made file-safe byte by byte while
 * it is still one byte per character, and only then turned into UTF-8. Dates go through local time
 * both ways: LocalDateStamp writes eight digits as "%Y%m%d", and RecoverNameFromTitle reads the
 * same eight digits back through mktime.
 */
#include "measuring/core/MeasurementNames.h"

#include "model/Measure.h"
#include "platform/text/Cp1252.h"

#include <array>
#include <charconv>
#include <ctime>

namespace {

bool FileNameCannotHold(unsigned char c)
{
    // The byte is compared unsigned, so the high code page bytes match their case labels; anything
    // below 0x20 is caught by the default.
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
    case 0x7F: case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D:
        return true;
    default:
        return c < 0x20;
    }
}

// The digits at the start of `part`, as a number; 0 without any. At most
// four digits are read, so it cannot overflow.
int LeadingNumber(std::string_view part)
{
    // "12ab" gives 12, and "ab" gives 0.
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The characters [first, first + count) of `text`, cut at its end.
std::string_view Part(std::string_view text, size_t first, size_t count)
{
    // A start past the end gives an empty part rather than letting substr throw. A title "2001"
    // thus gives year 2001 with month and day 0.
    if (first >= text.size())
        return {};
    return text.substr(first, count);
}

} // namespace

std::string FileNameSafeCp1252(std::string_view cp1252)
{
    std::string safe(cp1252);
    for (char& c : safe)
        if (FileNameCannotHold(static_cast<unsigned char>(c)))
            c = '_';
    return safe;
}

std::string LocalDateStamp(int64_t secondsSince1970)
{
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    // On failure the stamp is still eight characters long.
    if (localtime_r(&t, &local) == nullptr)
        return "00000000";
    char text[32];
    // strftime returns 0 when the text does not fit.
    if (std::strftime(text, sizeof text, "%Y%m%d", &local) == 0)
        return "00000000";
    return text;
}

std::string MeasurementFileName(std::string_view patientCp1252, int64_t date, int incidence, int side)
{
    const std::string name = FileNameSafeCp1252(patientCp1252) + "_" + LocalDateStamp(date) + "_rx" +
                             std::to_string(incidence) + "_c" + std::to_string(side) + ".kvr";
    return Utf8FromCp1252(name);
}

std::string LayerFileName(std::string_view nameCp1252, std::string_view sizeCp1252, int points)
{
    const std::string name = FileNameSafeCp1252(nameCp1252) + "_" + FileNameSafeCp1252(sizeCp1252) + "_" +
                             std::to_string(points) + "Pts.lay";
    return Utf8FromCp1252(name);
}

std::string FileTitleOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // dot > 0 keeps a leading dot, so ".profile" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

RecoveredName RecoverNameFromTitle(std::string_view title)
{
    RecoveredName result;
    // "Dupont_20010315" has 15 characters: the patient is the first 6, "Dupont", and the "_" and
    // eight digits are dropped.
    if (title.size() > 9)
        result.patient = std::string(title.substr(0, title.size() - 9));

    // From "20010315" the parts are year 2001, month 03 and day 15.
    const std::string_view digits = title.size() > 8 ? title.substr(title.size() - 8) : title;
    const int year = LeadingNumber(Part(digits, 0, 4));
    const int month = LeadingNumber(Part(digits, 4, 2));
    const int day = LeadingNumber(Part(digits, 6, 2));
    if (year > 1969 && year < 2039 && month > 0 && month < 13 && day > 0 && day < 32) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        // -1 lets mktime decide whether daylight saving time applies at that midnight.
        local.tm_isdst = -1;
        result.date = static_cast<int64_t>(std::mktime(&local));
    }
    return result;
}

std::string CaptureFileName(const CMeasure* measure, bool showResults)
{
    static const std::string kCapture = "Capture";
    if (!measure)
        return kCapture;
    // Cleaned while still code page 1252, then converted.
    std::string name = Utf8FromCp1252(FileNameSafeCp1252(measure->m_strName));
    if (showResults) {
        // " %.2f " in the C locale, whatever the desktop's.
        std::array<char, 400> digits{};
        const auto written =
            std::to_chars(digits.data(), digits.data() + digits.size(), measure->m_dValue, std::chars_format::fixed, 2);
        name += ' ';
        if (written.ec == std::errc())
            name.append(digits.data(), written.ptr);
        name += ' ';
    }
    // Nothing but blanks and dots would name no file, or a folder.
    if (name.find_first_not_of(". ") == std::string::npos)
        return kCapture;
    return name;
}
