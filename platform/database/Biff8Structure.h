#pragma once
// The one reading of a workbook stream's structure that the checking scan
// and the editor share: the globals (the sheet list, fonts, number and cell
// formats, the string table and its index) and where each sheet's
// substream begins and ends. Internal to the workbook driver.

#include "platform/database/Biff8.h"
#include "platform/database/Biff8Records.h"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace biff8 {

struct Globals {
    size_t end = 0;    // after its EOF
    size_t eofPos = 0; // of its EOF
    std::vector<size_t> xfPos;
    std::vector<uint16_t> xfFormat;
    std::vector<bool> xfIsStyle;
    size_t xfEnd = 0; // after the last cell format
    std::unordered_map<uint16_t, NumberFormatKind> formats;
    std::vector<uint16_t> dateFormats; // those that read "dd/mm/yyyy"
    uint32_t maxFormatId = 0;          // the highest a number format or a cell format names
    std::optional<size_t> formatEnd;   // after the last number format
    size_t fonts = 0;
    std::vector<size_t> sstPieces; // the SST record and its CONTINUE records
    uint32_t sstUnique = 0;
    bool sstRichText = false;     // a string with formatting runs
    size_t sstLongestPieces = 0;  // the most records one string spans
    std::optional<size_t> extSst; // EXTSST, and after it and its CONTINUE records
    size_t extSstEnd = 0;
    std::optional<size_t> tabId; // the TABID record
    size_t sheetListEnd = 0;     // after the last sheet of the list
    bool dates1904 = false;
    bool writeProtected = false;     // a password to modify it
    bool structureProtected = false; // its sheets locked: none may be added

    NumberFormatKind KindOfXf(size_t xf) const
    {
        if (xf >= xfFormat.size())
            return NumberFormatKind::General;
        auto it = formats.find(xfFormat[xf]);
        return it != formats.end() ? it->second : ClassifyBuiltInFormat(xfFormat[xf]);
    }
    bool IsCellXf(size_t xf) const { return xf < xfFormat.size() && !xfIsStyle[xf]; }
};

struct ListedSheet {
    std::string name; // UTF-8
    bool hidden = false;
    uint8_t kind = 0; // as listed: 0 worksheet, 1 macro sheet, 2 chart, 6 module
    size_t listPos = 0;
    size_t begin = 0;
    size_t end = 0;
    uint16_t bofKind = 0;
    bool holdsSubstreams = false; // a chart drawn in it
    std::optional<size_t> index;  // its INDEX record
};

struct Structure {
    Globals g;
    std::vector<ListedSheet> sheets; // in the order of the list
};

// Throws WorkbookError (French): not BIFF8, damaged (lengths, offsets, the
// string table, sheets that overlap or lie outside the stream), encrypted.
Structure ReadStructure(std::span<const uint8_t> stream);

inline bool IsWorksheet(const ListedSheet& sheet)
{
    return sheet.kind == 0 && sheet.bofKind == kWorksheetSubstream;
}

// The position just after a record and the CONTINUE records that carry it on.
inline size_t EndWithContinues(Records& records)
{
    while (records.PeekType() == rtContinue)
        records.Next();
    return records.Pos();
}

// The top-level records of a sheet between its BOF and its EOF (those of a
// chart drawn in it left out), each with the position after it and its
// CONTINUE records.
template <class Visit>
void WalkSheet(std::span<const uint8_t> stream, const ListedSheet& sheet, Visit&& visit)
{
    Records records(stream, sheet.begin);
    records.Next();
    size_t depth = 1;
    while (records.Pos() < sheet.end) {
        const Record r = records.Next();
        if (r.type == rtBof) {
            ++depth;
        } else if (r.type == rtEof) {
            --depth;
        } else if (depth == 1) {
            const size_t end = EndWithContinues(records);
            visit(r, end);
        }
    }
}

} // namespace biff8
