// Rows appended to workbooks where they stand: every record the row does
// not concern stays byte for byte, understood or not (formulas, merged
// cells, charts, records of later versions, other sheets, other streams);
// what the row needs is adjusted so that Debian's xlrd reads the workbook
// as before plus the new rows, and the row index of the sheet (INDEX and
// DBCELL records) still points where the records stand; cell formats and
// strings the workbook lacks are added behind its own; a row the sheet
// cannot take is refused. A sheet added leaves the row index of every
// sheet and the index of the string table pointing where their records
// now stand.

#include "platform/database/WorkbookEditor.h"
#include "platform/archive/SafeFile.h"
#include "platform/database/CompoundFile.h"
#include "platform/database/WorkbookFile.h"
#include "tests/platform/database/BiffRecords.h"
#include "tests/platform/database/BookCells.h"
#include "tests/support/WorkbookReaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using testbytes::Byte;
using testbytes::Bytes;
using testbytes::Concat;
using testbytes::Double;
using testbytes::Dword;
using testbytes::Text;
using testbytes::Word;

namespace {

using bookcells::D;
using bookcells::N;
using bookcells::Sheet;
using bookcells::T;

// A measurement table of `rows` rows below its header, and a sheet after it.
Workbook Measurements(int rows = 2)
{
    std::vector<std::vector<WorkbookCell>> cells = {{T("Nom"), T("Date RX"), T("Coté"), T("Angle AB")}};
    for (int r = 0; r < rows; ++r)
        cells.push_back({WorkbookCell::Text("Patient " + std::to_string(r)), D(36965 + r),
                         T(r % 2 ? "Gauche" : "Droit"), N(r * 1.25)});
    return {{Sheet("Hanche", cells, {ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text}),
             Sheet("Notes", {{T("Service"), N(3)}})}};
}

// The two rows each test appends.
const std::vector<std::vector<WorkbookCell>> kRows = {
    {T("Zoé Cœur"), D(36982), T("Droit"), N(7.25)},
    {T("Martin"), D(36983), T("Gauche"), N(-1.5)},
};

Bytes Append(Bytes file, const std::vector<std::vector<WorkbookCell>>& rows, const char* sheet = "Hanche")
{
    for (const auto& row : rows) {
        WorkbookEditor editor(file);
        const std::optional<size_t> index = editor.FindWorksheet(sheet);
        EXPECT_TRUE(index.has_value());
        file = editor.AppendRow(*index, row);
    }
    return file;
}

Bytes StreamOf(const Bytes& file)
{
    return *ReadCompoundStream(file, u"Workbook");
}

// A formula record: =1+2 in that cell, its last result 3.
Bytes Formula(uint16_t row, uint16_t column, uint16_t xf)
{
    return Concat({biff::Cell(row, column, xf), Double(3), Word(0), Dword(0), Word(7), Byte(0x1E), Word(1), Byte(0x1E),
                   Word(2), Byte(0x03)});
}

class Editor : public ::testing::Test {
protected:
    Editor() : m_dir(fs::temp_directory_path() / ("kalvor-editor-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_dir);
    }
    ~Editor() override { fs::remove_all(m_dir); }

    // What xlrd sees of the file.
    std::vector<std::string> Listing(const Bytes& file, const std::string& name = "livre.xls")
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));
        return workbookreaders::XlrdListing(path, m_dir.string());
    }

    // What xlrd sees of the two rows of kRows appended at `row` of the
    // first sheet, dates and numbers in the general format, texts as their
    // column's format says (`textFormat`).
    static std::vector<std::string> ListedRows(uint32_t row, const std::string& dateFormat = "dd/mm/yyyy",
                                               const std::string& textFormat = "@")
    {
        const std::string font = " 400 0 Arial 200";
        const std::string r0 = std::to_string(row), r1 = std::to_string(row + 1);
        return {
            "cell " + r0 + " 0 1 'Zoé Cœur' '" + textFormat + "'" + font,
            "cell " + r0 + " 1 3 36982.0 '" + dateFormat + "'" + font,
            "cell " + r0 + " 2 1 'Droit' '" + textFormat + "'" + font,
            "cell " + r0 + " 3 2 7.25 'General'" + font,
            "cell " + r1 + " 0 1 'Martin' '" + textFormat + "'" + font,
            "cell " + r1 + " 1 3 36983.0 '" + dateFormat + "'" + font,
            "cell " + r1 + " 2 1 'Gauche' '" + textFormat + "'" + font,
            "cell " + r1 + " 3 2 -1.5 'General'" + font,
        };
    }

    // The file read by xlrd before and after the two rows: all it saw
    // before, and the rows.
    void ExpectRowsAdded(const Bytes& before, const Bytes& after, const std::vector<std::string>& rows)
    {
        std::string missing;
        EXPECT_EQ(workbookreaders::Added(Listing(before, "avant.xls"), Listing(after, "apres.xls"), &missing), rows);
        EXPECT_EQ(missing, "");
    }

    fs::path m_dir;
};

// The workbooks the driver writes, and ones that hold what it never writes:
// a formula below the data, merged cells beside it, a chart drawn in the
// sheet, a record of a later version, a bold font and a cell format of its
// own. Each takes the two rows below everything it holds; the rest reads
// as before.
TEST_F(Editor, RowsGoBelowEverythingAndTheRestStaysAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(biff::Substreams&)> edit; // of the driver's workbook
        uint32_t row;                                // where the rows go
    };
    using biff::Record;
    const std::vector<Case> cases = {
        {"written by the driver", nullptr, 3},
        {"edited elsewhere",
         [](biff::Substreams& s) {
             // A bold font (index 6: the format knows no font 4) and a cell
             // format using it, on the header.
             s.InsertBefore(0, 0x041E,
                            Record{0x0031, Concat({Word(200), Word(0), Word(0x7FFF), Word(700), Word(0), Byte(0),
                                                   Byte(0), Byte(0), Byte(0), Byte(5), Byte(0), Text("Arial")})});
             s.InsertBefore(0, 0x0293,
                            Record{0x00E0, Concat({Word(6), Word(0), Word(1), Byte(0x20), Byte(0), Byte(0), Byte(0x08),
                                                   Dword(0), Dword(0), Word(0x20C0)})});
             for (Record& r : s.parts[1])
                 if (r.type == 0x00FD && biff::Get16(r.body, 0) == 0)
                     r.body[4] = 18;
             // An average below the data, merged cells beside it, a record
             // of a later version, a chart drawn in the sheet.
             s.InsertBefore(1, 0x023E, Record{0x0006, Formula(3, 3, 15)});
             s.InsertBefore(1, 0x023E, Record{0x00E5, Concat({Word(1), Word(3), Word(3), Word(0), Word(2)})});
             s.InsertBefore(1, 0x023E, Record{0x0F01, Bytes(23, 0x11)});
             s.InsertBefore(1, 0x023E, Record{0x0809, Concat({Word(0x0600), Word(0x0020), Bytes(12, 0)})});
             s.InsertBefore(1, 0x023E, Record{0x1033, Bytes()});
             s.InsertBefore(1, 0x023E, Record{0x000A, Bytes()});
             // The dimensions grow over the formula's row.
             biff::Put32(s.First(1, 0x0200)->body, 4, 4);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = c.edit ? biff::Edited(Measurements(), c.edit) : EncodeWorkbook(Measurements());
        const Bytes after = Append(before, kRows);

        const biff::RowChange change = biff::CheckOnlyTheRowChanged(StreamOf(before), StreamOf(after), 1);
        EXPECT_EQ(change.problem, "");
        const std::vector<biff::Placed>& added = change.added;
        // Two rows of four cells, and the two texts the workbook lacked.
        std::vector<uint16_t> types;
        for (const biff::Placed& r : added)
            types.push_back(r.type);
        EXPECT_EQ(std::count(types.begin(), types.end(), 0x0208), 2);
        EXPECT_EQ(std::count(types.begin(), types.end(), 0x00FD), 4);
        EXPECT_EQ(std::count(types.begin(), types.end(), 0x0203), 4);
        EXPECT_EQ(added.size(), 10u);

        ExpectRowsAdded(before, after, ListedRows(c.row));
        // The other streams of the document stay as they were: here, none.
        WorkbookEditor again(after);
        EXPECT_EQ(again.TableOf(0).nextRow, c.row + 2);
    }
}

// Sheets indexed as spreadsheet programs index them: a row in a block with
// room for it, a row opening a block of its own after a full one, a row
// that exists already (formatted, without cells): the index points at the
// records where they now stand.
TEST_F(Editor, TheRowIndexFollowsTheRows)
{
    struct Case {
        const char* name;
        int rows;       // below the header
        bool formatted; // the row the first append fills has a row record already
    };
    for (const Case& c : {Case{"a block with room", 3, false}, Case{"a full block", 31, false},
                          Case{"two blocks and room", 40, false}, Case{"a row formatted already", 3, true}}) {
        SCOPED_TRACE(c.name);
        Bytes stream = StreamOf(EncodeWorkbook(Measurements(c.rows)));
        if (c.formatted) {
            biff::Substreams s = biff::Substreams::Parse(stream);
            auto& records = s.parts[1];
            const auto lastRow = std::find_if(records.rbegin(), records.rend(),
                                              [](const biff::Record& r) { return r.type == 0x0208; });
            // Row 5, 30 points high, no cells.
            records.insert(lastRow.base(),
                           biff::Record{0x0208, Concat({Word(uint16_t(c.rows + 1)), Word(0), Word(0), Word(600),
                                                        Word(0), Word(0), Dword(0x000F0140)})});
            stream = s.Join();
        }
        const Bytes before = biff::FileOf(biff::WithRowIndex(stream));
        ASSERT_EQ(biff::RowIndexProblems(StreamOf(before)), std::vector<std::string>{});
        const Bytes after = Append(before, kRows);
        EXPECT_EQ(biff::RowIndexProblems(StreamOf(after)), std::vector<std::string>{});
        EXPECT_EQ(biff::CheckOnlyTheRowChanged(StreamOf(before), StreamOf(after), 1).problem, "");
        ExpectRowsAdded(before, after, ListedRows(uint32_t(c.rows + 1)));
        if (c.formatted) {
            // The row kept its height.
            for (const biff::Placed& r : biff::RecordsOf(StreamOf(after))) {
                if (r.type == 0x0208 && biff::Get16(r.body, 0) == c.rows + 1) {
                    EXPECT_EQ(biff::Get16(r.body, 6), 600);
                }
            }
        }
    }
}

// A sheet added to a workbook indexed as spreadsheet programs index it
// (rows in blocks with their DBCELL records, strings running into CONTINUE
// records): every record moved behind the new globals is found again by
// the row index of its sheet and by the index of the string table, whether
// the new names join the table or it holds them already.
TEST_F(Editor, ANewSheetLeavesEveryIndexPointingAtItsRecords)
{
    const std::vector<std::string> none;
    const Bytes before = biff::FileOf(biff::WithRowIndex(StreamOf(EncodeWorkbook(Measurements(1500)))));
    ASSERT_EQ(biff::RowIndexProblems(StreamOf(before)), none);
    ASSERT_EQ(biff::StringIndexProblems(StreamOf(before)), none);
    auto strings = [](const Bytes& file) {
        for (const biff::Placed& r : biff::RecordsOf(StreamOf(file)))
            if (r.type == 0x00FC)
                return biff::Get32(r.body, 4);
        return 0u;
    };
    struct Case {
        const char* name;
        std::vector<std::string> header;
        uint32_t newStrings;
    };
    for (const Case& c : {Case{"names the table lacks", {"Nom", "Flexion", "Rotation"}, 2},
                          Case{"names the table holds", {"Nom", "Date RX", "Coté"}, 0}}) {
        SCOPED_TRACE(c.name);
        const Bytes after = WorkbookEditor(before).AddSheet("Genou", c.header, {ColumnFormat::Text});
        EXPECT_EQ(biff::CheckOnlyASheetAdded(StreamOf(before), StreamOf(after)).problem, "");
        EXPECT_EQ(biff::RowIndexProblems(StreamOf(after)), none);
        EXPECT_EQ(biff::StringIndexProblems(StreamOf(after)), none);
        EXPECT_EQ(strings(after), strings(before) + c.newStrings);
        EXPECT_EQ(WorkbookEditor(after).TableOf(2).header, c.header);
    }
}

// A workbook that lacks the driver's date format (its dates shown another
// way) gets it, once, behind its own formats; the dates already there keep
// theirs, the sheets after the globals are found where they moved. When the
// column itself is formatted as dates, the new dates take its format and
// nothing is added.
TEST_F(Editor, AMissingDateFormatIsAddedOnce)
{
    const Bytes formattedColumn = biff::Edited(Measurements(), [](biff::Substreams& s) {
        s.First(0, 0x041E)->body = Concat({Word(164), Word(10), Byte(0), Text("yyyy-mm-dd")});
    });
    const Bytes withColumnFormat = Append(formattedColumn, kRows);
    auto count = [](const Bytes& file, uint16_t type) {
        const std::vector<biff::Placed> records = biff::RecordsOf(StreamOf(file));
        return std::count_if(records.begin(), records.end(), [type](const biff::Placed& r) { return r.type == type; });
    };
    EXPECT_EQ(count(withColumnFormat, 0x041E), count(formattedColumn, 0x041E));
    EXPECT_EQ(count(withColumnFormat, 0x00E0), count(formattedColumn, 0x00E0));
    ExpectRowsAdded(formattedColumn, withColumnFormat, ListedRows(3, "yyyy-mm-dd"));

    // The dates' column says nothing of them: its cells do.
    const Bytes before = biff::Edited(Measurements(), [](biff::Substreams& s) {
        s.First(0, 0x041E)->body = Concat({Word(164), Word(10), Byte(0), Text("yyyy-mm-dd")});
        for (biff::Record& r : s.parts[1])
            if (r.type == 0x007D && biff::Get16(r.body, 0) == 1)
                r.body[6] = 15;
    });
    const Bytes after = Append(before, kRows);
    EXPECT_EQ(count(after, 0x041E), count(before, 0x041E) + 1);
    EXPECT_EQ(count(after, 0x00E0), count(before, 0x00E0) + 1);
    EXPECT_EQ(biff::CheckOnlyTheRowChanged(StreamOf(before), StreamOf(after), 1).problem, "");
    ExpectRowsAdded(before, after, ListedRows(3));
    const std::vector<std::string> listing = Listing(after);
    EXPECT_NE(std::find(listing.begin(), listing.end(), "cell 1 1 3 36965.0 'yyyy-mm-dd' 400 0 Arial 200"),
              listing.end());
}

// Strings beyond the first record of the table go on in CONTINUE records,
// its index made again; a workbook without strings gets a table; dates of
// a workbook counting from 1904 are stored in its count.
TEST_F(Editor, StringsAndDatesTakeTheWorkbooksForm)
{
    // 1500 names fill the table's record and a CONTINUE record after it.
    Workbook many = Measurements(1500);
    const Bytes before = EncodeWorkbook(many);
    const Bytes after = Append(before, kRows);
    EXPECT_EQ(biff::CheckOnlyTheRowChanged(StreamOf(before), StreamOf(after), 1).problem, "");
    ExpectRowsAdded(before, after, ListedRows(1501));
    EXPECT_EQ(biff::StringIndexProblems(StreamOf(after)), std::vector<std::string>{});
    // Each entry of the index names the stream position where its string
    // begins: the one xlrd lists at that place of the table.
    const std::string script = (m_dir / "index.py").string();
    std::ofstream(script) << R"(
import sys, struct, xlrd
from xlrd import compdoc
data = open(sys.argv[1], 'rb').read()
stream = compdoc.CompDoc(data, logfile=open('/dev/null', 'w')).get_named_stream('Workbook')
book = xlrd.open_workbook(file_contents=data, on_demand=True)
at = 0
while True:
    rc, size = struct.unpack('<HH', stream[at:at + 4])
    if rc == 0xFF:
        bucket = struct.unpack('<H', stream[at + 4:at + 6])[0]
        for k in range((size - 2) // 8):
            ib, cb = struct.unpack('<IH', stream[at + 6 + 8 * k:at + 12 + 8 * k])
            end = ib - cb + 4 + struct.unpack('<H', stream[ib - cb + 2:ib - cb + 4])[0]
            n, flags = struct.unpack('<HB', stream[ib:ib + 3])
            width = 2 if flags & 1 else 1
            if ib + 3 + n * width > end:
                print(k, 'split')
                continue
            text = stream[ib + 3:ib + 3 + n * width].decode('utf-16-le' if flags & 1 else 'latin-1')
            print(k, text == book._sharedstrings[k * bucket])
        print('buckets', (size - 2) // 8, 'strings', len(book._sharedstrings), 'each', bucket)
        break
    at += 4 + size
)";
    const std::string path = (m_dir / "index.xls").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(after.data()), long(after.size()));
    const CommandResult result = RunCommand("/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(path));
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = workbookreaders::Lines(result.output);
    ASSERT_FALSE(lines.empty());
    // 1500 names, the header's four, the sides, the other sheet's text and the two new names.
    EXPECT_EQ(lines.back(), "buckets 126 strings 1509 each 12");
    for (size_t k = 0; k + 1 < lines.size(); ++k)
        EXPECT_TRUE(lines[k].ends_with(" True") || lines[k].ends_with(" split")) << lines[k];
    EXPECT_GT(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" True"); }),
              120);

    // The header kept in the cells' own records, no table of strings.
    const Bytes plain = biff::Edited({{Sheet("Hanche", {{N(1), N(2)}})}}, [](biff::Substreams& s) {
        for (biff::Record& r : s.parts[1])
            if (r.type == 0x0203)
                r = {0x0204, Concat({biff::Cell(0, biff::Get16(r.body, 2), 15), Word(3), Byte(0),
                                     Text(biff::Get16(r.body, 2) ? "Nom" : "Cle")})};
        auto& globals = s.parts[0];
        globals.erase(std::remove_if(globals.begin(), globals.end(),
                                     [](const biff::Record& r) { return r.type == 0x00FC || r.type == 0x00FF; }),
                      globals.end());
    });
    const Bytes named = Append(plain, {{T("a"), T("b")}});
    EXPECT_EQ(biff::CheckOnlyTheRowChanged(StreamOf(plain), StreamOf(named), 1).problem, "");
    EXPECT_EQ(biff::StringIndexProblems(StreamOf(named)), std::vector<std::string>{});
    ExpectRowsAdded(plain, named,
                    {"cell 1 0 1 'a' 'General' 400 0 Arial 200", "cell 1 1 1 'b' 'General' 400 0 Arial 200"});

    // Day 36982 of the 1900 count is day 35520 of the 1904 count.
    const Bytes mac = biff::Edited(Measurements(), [](biff::Substreams& s) { s.First(0, 0x0022)->body = Word(1); });
    const Bytes macAfter = Append(mac, {kRows[0]});
    const std::vector<std::string> listing = Listing(macAfter);
    EXPECT_NE(std::find(listing.begin(), listing.end(), "cell 3 1 3 35520.0 'dd/mm/yyyy' 400 0 Arial 200"),
              listing.end());
}

// A string table so long that each entry of its index covers more than
// 65535 strings (a hostile file of some 25 MB: millions of empty strings)
// still takes a new string, and its index says how far apart its entries
// stand as far as the field can.
TEST_F(Editor, AHugeStringTableTakesANewString)
{
    constexpr uint32_t kStrings = 128 * 65535 + 1;
    const Bytes before = biff::Edited(Measurements(), [&](biff::Substreams& s) {
        auto& globals = s.parts[0];
        auto sst = std::find_if(globals.begin(), globals.end(), [](const biff::Record& r) { return r.type == 0x00FC; });
        ASSERT_NE(sst, globals.end());
        const uint32_t unique = biff::Get32(sst->body, 4);
        biff::Put32(sst->body, 0, biff::Get32(sst->body, 0) + kStrings - unique);
        biff::Put32(sst->body, 4, kStrings);
        // Empty strings (a length of 0 and its flags), 2741 to a CONTINUE record.
        std::vector<biff::Record> continues;
        for (uint32_t left = kStrings - unique; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, 2741);
            continues.push_back({0x003C, Bytes(3 * n, 0)});
            left -= n;
        }
        globals.insert(sst + 1, continues.begin(), continues.end());
    });
    const Bytes after = Append(before, {{T("Nouveau"), D(36982), T("Droit"), N(2)}});
    EXPECT_EQ(biff::CheckOnlyTheRowChanged(StreamOf(before), StreamOf(after), 1).problem, "");
    const std::vector<biff::Placed> records = biff::RecordsOf(StreamOf(after));
    const auto sst = std::find_if(records.begin(), records.end(),
                                  [](const biff::Placed& r) { return r.type == 0x00FC; });
    const auto ext = std::find_if(records.begin(), records.end(),
                                  [](const biff::Placed& r) { return r.type == 0x00FF; });
    ASSERT_NE(sst, records.end());
    ASSERT_NE(ext, records.end());
    EXPECT_EQ(biff::Get32(sst->body, 4), kStrings + 1);
    EXPECT_EQ(biff::Get16(ext->body, 0), 65535);
}

// What the new row needs and the sheet cannot give: the file is refused,
// with the cause.
TEST_F(Editor, ARowTheSheetCannotTakeIsRefused)
{
    using biff::Record;
    struct Case {
        const char* name;
        std::function<void(biff::Substreams&)> edit;
        const char* cause;
    };
    auto sheetRecord = [](uint16_t type, Bytes body) {
        return [type, body](biff::Substreams& s) { s.InsertBefore(1, 0x023E, Record{type, body}); };
    };
    const std::vector<Case> cases = {
        {"encrypted",
         [](biff::Substreams& s) {
             s.InsertBefore(0, 0x0042, Record{0x002F, Bytes(54, 0)});
         },
         "chiffré"},
        {"a password to modify",
         [](biff::Substreams& s) {
             s.InsertBefore(0, 0x0042, Record{0x005B, Concat({Word(0), Word(0xCE4B), Word(1), Byte(0), Text("Z")})});
         },
         "protégé en écriture"},
        {"a protected sheet", sheetRecord(0x0012, Word(1)), "protégée"},
        {"merged cells over the next row", sheetRecord(0x00E5, Concat({Word(1), Word(2), Word(4), Word(1), Word(2)})),
         "cellules fusionnées"},
        {"a comment in the next row", sheetRecord(0x001C, Concat({Word(3), Word(0), Word(0), Word(1), Word(0)})),
         "commentaire"},
        {"a link in the next row", sheetRecord(0x01B8, Concat({Word(3), Word(3), Word(2), Word(2), Bytes(24, 0)})),
         "lien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Append(biff::Edited(Measurements(), c.edit), kRows);
            ADD_FAILURE() << "appended";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
    // Damaged ones: the sheet list points past the stream, or lists one
    // sheet twice.
    const Bytes stream = StreamOf(EncodeWorkbook(Measurements()));
    std::vector<size_t> listed;
    for (const biff::Placed& r : biff::RecordsOf(stream))
        if (r.type == 0x0085)
            listed.push_back(r.pos + 4);
    ASSERT_EQ(listed.size(), 2u);
    Bytes past = stream, twice = stream;
    biff::Put32(past, listed[0], 0x7FFFFFF0);
    biff::Put32(twice, listed[1], biff::Get32(twice, listed[0]));
    for (const auto& [damaged, cause] :
         {std::pair{past, "position de feuille"}, std::pair{twice, "feuilles qui se chevauchent"}}) {
        try {
            Append(biff::FileOf(damaged), kRows);
            ADD_FAILURE() << "appended";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
    }
    // Merged cells beside where the row goes do not hold it.
    const Bytes beside = biff::Edited(Measurements(),
                                      sheetRecord(0x00E5, Concat({Word(1), Word(2), Word(4), Word(5), Word(6)})));
    EXPECT_NO_THROW(Append(beside, kRows));
}

// The document's other streams (its properties, a storage and what it
// holds) come back byte for byte when the workbook stream changes, small
// or large: xlrd's own reader of compound documents reads them.
TEST_F(Editor, TheOtherStreamsOfTheDocumentStay)
{
    const Bytes original = ReadWholeFile(KALVOR_FIXTURES "/workbooks/resaved-by-libreoffice.xls", 1 << 20);
    const Bytes after = Append(original, kRows);
    const std::string script = (m_dir / "streams.py").string();
    std::ofstream(script) << R"(
import sys, hashlib, xlrd
for name in sys.argv[1:]:
    doc = xlrd.compdoc.CompDoc(open(name, 'rb').read(), logfile=open('/dev/null', 'w'))
    for d in doc.dirlist:
        if d.etype == 2 and d.name != 'Workbook':
            print(d.name.encode('unicode_escape').decode(), d.tot_size,
                  hashlib.sha1(doc.get_named_stream(d.name)).hexdigest())
)";
    const std::string a = (m_dir / "a.xls").string(), b = (m_dir / "b.xls").string();
    std::ofstream(a, std::ios::binary).write(reinterpret_cast<const char*>(original.data()), long(original.size()));
    std::ofstream(b, std::ios::binary).write(reinterpret_cast<const char*>(after.data()), long(after.size()));
    const std::vector<std::string> before = workbookreaders::Lines(
        RunCommand("/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(a)).output);
    const std::vector<std::string> now = workbookreaders::Lines(
        RunCommand("/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(b)).output);
    EXPECT_EQ(before.size(), 4u); // CompObj, Ole and the two property sets
    EXPECT_EQ(now, before);
    EXPECT_EQ(biff::CheckOnlyTheRowChanged(StreamOf(original), StreamOf(after), 1).problem, "");
}

} // namespace
