#pragma once
// An Excel 97-2003 workbook changed where it stands: whatever a spreadsheet
// program put in it (fonts, number formats, column widths, formulas, merged
// cells, comments, drawings, charts, other sheets, other streams of the
// document) is kept byte for byte, understood or not. A new row changes only
// what it needs: its row and cells, the sheet's used range and row index,
// the cell formats and shared strings its cells use, the positions that
// point into the stream (sheets, row index, string index), and the sectors
// of the compound document. A new sheet, likewise, adds its entry to the
// sheet list, its substream after the others and what its names and
// columns use.

#include "platform/database/Workbook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WorkbookEditor {
public:
    // Takes the file apart and checks its structure. Throws WorkbookError
    // (French): not an Excel 97-2003 workbook, damaged, encrypted, or kept
    // from changes by a password.
    explicit WorkbookEditor(std::span<const uint8_t> file);
    ~WorkbookEditor();
    WorkbookEditor(const WorkbookEditor&) = delete;
    WorkbookEditor& operator=(const WorkbookEditor&) = delete;

    // The sheets the workbook lists, worksheets or not.
    size_t SheetCount() const;
    // The sheet of that name, case aside, whatever its kind, or nothing.
    std::optional<size_t> FindSheet(std::string_view utf8) const;
    // The worksheet of that name, case aside (chart, macro and module
    // sheets are no tables), or nothing.
    std::optional<size_t> FindWorksheet(std::string_view utf8) const;

    // What a new row of a worksheet depends on.
    struct Table {
        // The texts of the first row, by column from A (UTF-8; empty where
        // the cell holds no text).
        std::vector<std::string> header;
        // By column: Date where the column's format, or else its last value
        // below the first row, is a date; Text where the column's format is
        // text; General otherwise.
        std::vector<ColumnFormat> formats;
        // The row below the last one holding a cell (formulas, formatted
        // empty cells and everything else included).
        uint32_t nextRow = 0;

        ColumnFormat FormatOf(size_t column) const
        {
            return column < formats.size() ? formats[column] : ColumnFormat::General;
        }
    };
    // Throws WorkbookError for a sheet that is no worksheet or is damaged.
    Table TableOf(size_t sheet) const;

    // The whole file with `cells` (by column from A; empty ones left out) as
    // the worksheet's next row. A text takes the column's format when it is
    // text or general, a date the column's when it is a date, a number the
    // column's when it is no date or text; otherwise the driver's own
    // formats (general, "dd/mm/yyyy" and text), added to the workbook when
    // it lacks them. Throws WorkbookError (French) when the sheet cannot take
    // the row: it is full, protected, or something already holds that row
    // where a cell would go (merged cells, a comment, a link).
    std::vector<uint8_t> AppendRow(size_t sheet, const std::vector<WorkbookCell>& cells) const;

    // The whole file with a worksheet `name` added after every sheet: its
    // column names `header` (UTF-8) as its first row, its columns formatted
    // by `formats` (from the first column; columns beyond: general), in the
    // driver's own cell formats (found in the workbook, or added to it).
    // Nothing else changes but the positions that point into the stream
    // and the shared strings the names use. Throws WorkbookError (French)
    // for a workbook whose structure is protected, a name no sheet may bear
    // or that a sheet bears already, no column or more than 256, an empty or
    // too long column name.
    std::vector<uint8_t> AddSheet(const std::string& name, const std::vector<std::string>& header,
                                  const std::vector<ColumnFormat>& formats) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
