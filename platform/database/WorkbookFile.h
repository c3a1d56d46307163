#pragma once
// Excel 97-2003 workbook files (.xls) as whole byte strings: a compound
// document holding the BIFF8 "Workbook" stream.

#include "platform/database/Workbook.h"

#include <cstdint>
#include <span>
#include <vector>

// The file for `book`. Throws WorkbookError for what the format cannot hold.
std::vector<uint8_t> EncodeWorkbook(const Workbook& book);

// The workbook a file holds, read as an append reads it: the container and
// every record checked first (see ScanBiff8Stream), then the values read
// through the freexl library from a copy of exactly the stream that was
// checked, each value matched against the cell its record announced (a cell
// the library cannot give back refuses the file rather than losing it).
// Throws WorkbookError (French) with the cause.
Workbook DecodeWorkbook(std::span<const uint8_t> file);
