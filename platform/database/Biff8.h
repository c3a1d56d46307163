#pragma once
// The "Workbook" stream of Excel 97-2003 files (BIFF8 records): written from
// a Workbook, and scanned record by record before a reading library is let
// at it, so that a workbook holding what the driver cannot keep is refused
// and a damaged one never reaches that library.

#include "platform/database/Workbook.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The stream for `book`: the globals (fonts, cell formats, a
// "dd/mm/yyyy" date format and the text format, the sheet list, the shared
// strings) then one worksheet per sheet, its columns formatted as the sheet
// says, texts compressed when every character is below U+0100 and in UTF-16
// otherwise, dates as day numbers of the 1900 system. Throws WorkbookError
// for what the format cannot hold (rows, columns, names, long texts,
// numbers that are not finite, malformed UTF-8, two sheets of one name).
std::vector<uint8_t> WriteBiff8Stream(const Workbook& book);

// The cell formats a worksheet's general, date and text cells and columns
// name: by default those the writer puts in every workbook after fifteen
// style formats, or others of a workbook a sheet is added to.
struct WorksheetFormats {
    uint16_t general = 15;
    uint16_t date = 16;
    uint16_t text = 17;
};

// One worksheet substream (BOF to EOF) for `sheet`, as WriteBiff8Stream
// writes each, its texts given their indexes in the shared-string table by
// `stringIndex`; `selected` for the sheet the workbook opens on. Throws
// WorkbookError as WriteBiff8Stream does.
std::vector<uint8_t> WriteWorksheetStream(const WorkbookSheet& sheet, const WorksheetFormats& xfs, bool selected,
                                          const std::function<uint32_t(const std::u16string&)>& stringIndex);

// The number formats the driver keeps: the general one, text, and formats
// that show a date without a time. Any other is refused.
enum class NumberFormatKind { General, Text, Date, Other };
NumberFormatKind ClassifyNumberFormat(std::u16string_view format);
NumberFormatKind ClassifyBuiltInFormat(uint16_t ifmt);

// A cell that holds a value, as its record and number format give it.
struct ScannedCell {
    enum class Kind : uint8_t { Text, Number, Date };
    uint32_t row = 0;
    uint16_t column = 0;
    Kind kind = Kind::Text;
};

struct ScannedSheet {
    std::string name; // UTF-8
    bool hidden = false;
    uint32_t rowEnd = 0; // rows and columns of the used range, from the first (as the reading library holds them)
    uint16_t columnEnd = 0;
    std::vector<ScannedCell> cells; // in the order of their records
    std::vector<ColumnFormat> columnFormats;
};

struct ScannedWorkbook {
    std::vector<ScannedSheet> sheets;
    size_t streamEnd = 0; // the bytes after the last sheet's end are not part of the workbook
    // Where the number format of each cell format stands in the stream:
    // the cells' kinds are known from the scan, and a reading library that
    // is shown every cell format as general gives every number as it is.
    std::vector<size_t> numberFormatFields;
    // Day numbers count from 1904 (their day 0 is day 1462 of the 1900 count).
    bool dates1904 = false;
};

// A reading library holds the whole used range of every sheet: in all at
// most kWorkbookMaxCells cells, and no more than four per byte of the
// stream (ranges far larger than their records could fill are no real
// sheets); 65536 are always allowed.
bool RangesFitReader(size_t cells, size_t streamBytes);

// Walks every record of the stream. Throws WorkbookError (French) when the
// stream is not BIFF8, is damaged (lengths, offsets, string table, cells
// outside their sheet's range, used ranges beyond RangesFitReader), or holds what the driver cannot keep:
// formulas, merged cells, number formats other than those above, rich text,
// logical or error values, comments, drawings, links, validation,
// conditional formats, filters, defined names, chart or macro sheets,
// encryption.
ScannedWorkbook ScanBiff8Stream(std::span<const uint8_t> stream);
