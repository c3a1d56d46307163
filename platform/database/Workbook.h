#pragma once
// A workbook as the workbook driver keeps it: its sheets in order, each a
// grid of values (texts, numbers and dates) with the number format of its
// columns. This is all a workbook written by the driver holds, and all it
// keeps of a workbook it reads back.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A workbook that cannot be read, kept or written; the text (French) says why.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const std::string& what) : std::runtime_error(what) { }
};

struct WorkbookCell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    std::string text;    // Text: UTF-8
    double number = 0.0; // Number; Date: days since 30 December 1899

    static WorkbookCell Text(std::string utf8) { return {Kind::Text, std::move(utf8), 0.0}; }
    static WorkbookCell Number(double value) { return {Kind::Number, {}, value}; }
    static WorkbookCell Date(double serial) { return {Kind::Date, {}, serial}; }
    bool IsEmpty() const { return kind == Kind::Empty; }
    friend bool operator==(const WorkbookCell&, const WorkbookCell&) = default;
};

// The number format of a whole column: what its cells show when nothing
// else is said, and so the type of the table column it holds.
enum class ColumnFormat { General, Text, Date };

struct WorkbookSheet {
    std::string name; // UTF-8
    bool hidden = false;
    std::vector<std::vector<WorkbookCell>> rows; // from the first row; no trailing empty row
    std::vector<ColumnFormat> columnFormats;     // from the first column; columns beyond: General

    ColumnFormat FormatOf(size_t column) const
    {
        return column < columnFormats.size() ? columnFormats[column] : ColumnFormat::General;
    }
    friend bool operator==(const WorkbookSheet&, const WorkbookSheet&) = default;
};

struct Workbook {
    std::vector<WorkbookSheet> sheets;
    friend bool operator==(const Workbook&, const Workbook&) = default;
};

// What the file format can hold.
inline constexpr size_t kWorkbookMaxRows = 65536;
inline constexpr size_t kWorkbookMaxColumns = 256;
inline constexpr size_t kWorkbookMaxSheetNameUnits = 31; // UTF-16 units
// The characters no sheet name may hold.
inline constexpr std::string_view kWorkbookSheetNameForbidden = ":\\/?*[]";
// A cell may hold 32767 characters in the format; texts are kept to what
// the reading library takes back (a string over more than two records of
// the string table it cannot read).
inline constexpr size_t kWorkbookMaxTextUnits = 4096; // UTF-16 units per cell
// What the reader accepts: the cells of the sheets' used ranges, which a
// reading library holds at once, and the size of the file.
inline constexpr size_t kWorkbookMaxCells = size_t(1) << 22;
inline constexpr size_t kWorkbookMaxFileBytes = size_t(256) << 20;

// The day number of a calendar date in the 1900 system: days since
// 30 December 1899 (right from March 1900 on, where the format's count
// departs from the calendar).
inline double WorkbookDateSerial(int year, int month, int day)
{
    // Days from 1 January 1970 of the proleptic Gregorian calendar.
    auto civil = [](long y, long m, long d) {
        y -= m <= 2;
        const long era = (y >= 0 ? y : y - 399) / 400;
        const long yoe = y - era * 400;
        const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    return double(civil(year, month, day) - civil(1899, 12, 30));
}

// Why a sheet cannot bear that name (empty, more than 31 UTF-16 units, one
// of : \ / ? * [ ], an apostrophe at either end, malformed UTF-8), in
// French; empty when it can.
std::string SheetNameProblem(std::string_view utf8);
