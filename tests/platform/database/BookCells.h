/*
 * Shorthands for writing expected workbooks in tests: T, N and D build text, number and date
 * cells, and Sheet assembles a WorkbookSheet from its name, rows and column formats.
 */
#pragma once
// Tests: workbooks written out cell by cell.

#include "platform/database/Workbook.h"

#include <string>
#include <vector>

namespace bookcells {

inline WorkbookCell T(const char* utf8)
{
    return WorkbookCell::Text(utf8);
}
inline WorkbookCell N(double v)
{
    return WorkbookCell::Number(v);
}
inline WorkbookCell D(double serial)
{
    return WorkbookCell::Date(serial);
}
// E is a default-constructed cell, which stands for an empty cell.
inline const WorkbookCell E{};

inline WorkbookSheet Sheet(const std::string& name, std::vector<std::vector<WorkbookCell>> rows,
                           std::vector<ColumnFormat> formats = {})
{
    WorkbookSheet s;
    s.name = name;
    s.rows = std::move(rows);
    s.columnFormats = std::move(formats);
    return s;
}

} // namespace bookcells
