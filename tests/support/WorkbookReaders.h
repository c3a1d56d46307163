#pragma once
// Tests: what readers that owe nothing to the program see of a workbook,
// line by line, so that a test can tell what an append added and that
// nothing else changed. Debian's xlrd (run with the system's own python3)
// lists every cell with its value, number format and font, the merged
// ranges and the column widths; LibreOffice Calc (headless, with a profile
// of its own and a time limit) converts a workbook to another format.

#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace workbookreaders {

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every sheet (name, visibility), its merged ranges, column widths and
// cells that hold something (formatted empty ones included): row, column,
// kind, value, number format, font weight, italics, name and height.
// Empty when xlrd could not read the workbook (the failure is recorded).
inline std::vector<std::string> XlrdListing(const std::string& workbook, const std::string& folder)
{
    const std::string script = (std::filesystem::path(folder) / "listing.py").string();
    std::ofstream(script) << R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in book.sheets():
    print('sheet', s.name, s.visibility)
    for r1, r2, c1, c2 in s.merged_cells:
        print('merged', r1, r2, c1, c2)
    for c in sorted(s.colinfo_map):
        print('width', c, s.colinfo_map[c].width, s.colinfo_map[c].hidden)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            form = book.format_map[xf.format_key].format_str
            print('cell', r, c, cell.ctype, repr(cell.value), repr(form), font.weight, font.italic, font.name,
                  font.height)
)";
    const CommandResult result = RunCommand("/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(workbook));
    EXPECT_EQ(result.exitCode, 0) << "xlrd could not read " << workbook;
    return result.exitCode == 0 ? Lines(result.output) : std::vector<std::string>();
}

// Converts a document with LibreOffice into `folder` to `filter` (for
// example "xls:MS Excel 97" or "fods"), with the profile kept in `home`
// (the folder itself when empty); true when soffice succeeded.
inline bool ConvertWithLibreOffice(const std::string& document, const std::string& filter, const std::string& folder,
                                   std::string home = {})
{
    if (home.empty())
        home = folder;
    const std::string command = "cd " + ShellQuoted(folder) + " && HOME=" + ShellQuoted(home) +
                                " timeout 100 soffice -env:UserInstallation=" +
                                ShellQuoted("file://" + home + "/profil") + " --headless --norestore --convert-to " +
                                ShellQuoted(filter) + " --outdir " + ShellQuoted(folder) + " " + ShellQuoted(document) +
                                " >/dev/null 2>&1";
    return RunCommand(command).exitCode == 0;
}

// The lines of `after` that `before` does not have, when `before` is found
// in it whole and in order; `missing` gets the first line of `before` that
// `after` lacks.
inline std::vector<std::string> Added(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                      std::string* missing)
{
    std::vector<std::string> added;
    size_t b = 0;
    for (const std::string& line : after) {
        if (b < before.size() && line == before[b])
            ++b;
        else
            added.push_back(line);
    }
    if (b < before.size() && missing)
        *missing = before[b];
    return added;
}

} // namespace workbookreaders
