// Excel 97-2003 workbooks as the driver writes and reads them: what it
// writes comes back whole through freexl and through an independent reader
// (Debian's xlrd), what the format cannot hold is refused before anything
// is written, and a workbook holding what the driver could not write back,
// or a damaged one, is refused with its cause.

#include "platform/archive/SafeFile.h"
#include "platform/database/Biff8.h"
#include "platform/database/WorkbookFile.h"
#include "tests/platform/database/BiffRecords.h"
#include "tests/platform/database/BookCells.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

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
using bookcells::E;
using bookcells::N;
using bookcells::Sheet;
using bookcells::T;

std::string Repeat(const std::string& piece, size_t times)
{
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// A measurement table: header, two rows, a text, a date and a number column.
Workbook Measurements()
{
    return {{Sheet("Hanche",
                   {{T("Nom"), T("Date RX"), T("Coté"), T("Angle AB")},
                    {T("Dupré"), D(36965), T("Droit"), N(12.35)},
                    {T("O'Brien"), D(36966), T("Gauche"), N(-3.5)}},
                   {ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text})}};
}

struct RoundTrip {
    const char* name;
    Workbook book;
};

std::vector<RoundTrip> RoundTrips()
{
    std::vector<RoundTrip> cases;
    cases.push_back({"measurement table", Measurements()});
    // Characters beyond U+00FF are kept in UTF-16, one beyond the BMP as a pair.
    cases.push_back(
        {"texts in UTF-16",
         {{Sheet("Œuvre €", {{T("Prix €"), T("Ωμέγα"), T("日本語"), T("😀 smile")}, {N(1), N(2), N(3), N(4)}})}}});
    // Enough strings to fill several records of the string table, and the
    // longest texts, carried over into the next record.
    {
        std::vector<std::vector<WorkbookCell>> rows;
        for (int i = 0; i < 3000; ++i)
            rows.push_back({WorkbookCell::Text("Patient numéro " + std::to_string(i)), N(i * 0.25)});
        rows.push_back({WorkbookCell::Text(Repeat("Long é ", 585) + "x"), WorkbookCell::Text(Repeat("Ω", 4096))});
        rows.push_back({WorkbookCell::Text("après")});
        cases.push_back({"a string table over many records", {{Sheet("Liste", std::move(rows))}}});
    }
    // Several sheets, one hidden and one empty; gaps between cells.
    {
        Workbook book{
            {Sheet("Un", {{T("a"), E, T("c")}, {}, {E, N(5)}}), Sheet("Deux", {}),
             Sheet("Trois", {{E, E, D(45000)}}, {ColumnFormat::General, ColumnFormat::Text, ColumnFormat::Date})}};
        book.sheets[1].hidden = true;
        cases.push_back({"several sheets with gaps", book});
    }
    // Numbers at the edges of what a double holds.
    cases.push_back({"numbers", {{Sheet("Nombres", {{N(0.1), N(-0.0), N(1e300), N(-4.9e-324), N(123456789.125)}})}}});
    return cases;
}

TEST(WorkbookFormat, WhatIsWrittenReadsBackWhole)
{
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodeWorkbook(c.book);
        EXPECT_TRUE(HasCompoundFileSignature(file));
        Workbook back;
        ASSERT_NO_THROW(back = DecodeWorkbook(file));
        EXPECT_EQ(back, c.book);
        // And what it reads writes the same bytes again.
        EXPECT_EQ(EncodeWorkbook(back), file);
    }
}

// Debian's xlrd, run with the system's own python3, reads every cell as
// written: texts, numbers, and dates as dates.
TEST(WorkbookFormat, AnIndependentReaderSeesTheSameCells)
{
    const fs::path dir = fs::temp_directory_path() / ("kalvor-xlrd-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string script = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for s in book.sheets():
    print('sheet', s.name, s.visibility)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            value = cell.value if cell.ctype == xlrd.XL_CELL_TEXT else repr(float(cell.value))
            print(r, c, cell.ctype, value)
)";
    std::ofstream(dir / "dump.py") << script;
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "livre.xls";
        const Bytes bytes = EncodeWorkbook(c.book);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

        std::ostringstream expected;
        for (const WorkbookSheet& sheet : c.book.sheets) {
            expected << "sheet " << sheet.name << ' ' << (sheet.hidden ? 1 : 0) << '\n';
            for (size_t r = 0; r < sheet.rows.size(); ++r) {
                for (size_t col = 0; col < sheet.rows[r].size(); ++col) {
                    const WorkbookCell& cell = sheet.rows[r][col];
                    if (cell.IsEmpty())
                        continue;
                    expected << r << ' ' << col << ' ';
                    if (cell.kind == WorkbookCell::Kind::Text) {
                        expected << "1 " << cell.text << '\n';
                        continue;
                    }
                    char hex[64];
                    std::snprintf(hex, sizeof hex, "%a", cell.number);
                    expected << (cell.kind == WorkbookCell::Kind::Date ? 3 : 2) << " HEX" << hex << '\n';
                }
            }
        }
        const CommandResult result = RunCommand("/usr/bin/python3 " + ShellQuoted((dir / "dump.py").string()) + " " +
                                                ShellQuoted(file.string()));
        ASSERT_EQ(result.exitCode, 0) << result.output;
        // Numbers: python's repr against our own value, compared as doubles.
        std::istringstream seen(result.output), want(expected.str());
        std::string seenLine, wantLine;
        while (std::getline(want, wantLine)) {
            ASSERT_TRUE(std::getline(seen, seenLine)) << "missing: " << wantLine;
            const size_t hex = wantLine.find(" HEX");
            if (hex == std::string::npos) {
                EXPECT_EQ(seenLine, wantLine);
                continue;
            }
            EXPECT_EQ(seenLine.substr(0, hex), wantLine.substr(0, hex));
            EXPECT_EQ(std::strtod(seenLine.substr(hex + 1).c_str(), nullptr),
                      std::strtod(wantLine.substr(hex + 4).c_str(), nullptr))
                << seenLine;
        }
        EXPECT_FALSE(std::getline(seen, seenLine)) << "more than written: " << seenLine;
    }
    fs::remove_all(dir);
}

TEST(WorkbookFormat, WhatTheFormatCannotHoldIsRefusedBeforeWriting)
{
    struct Case {
        const char* name;
        Workbook book;
        const char* cause;
    };
    std::vector<std::vector<WorkbookCell>> tooManyRows(kWorkbookMaxRows + 1, {N(1)});
    const std::vector<Case> cases = {
        {"no sheet", {}, "au moins une feuille"},
        {"empty sheet name", {{Sheet("", {})}}, "vide"},
        {"32 characters", {{Sheet(Repeat("a", 32), {})}}, "31 caractères"},
        {"a colon", {{Sheet("a:b", {})}}, "caractères"},
        {"a star", {{Sheet("a*b", {})}}, "caractères"},
        {"a bracket", {{Sheet("a[b", {})}}, "caractères"},
        {"a leading apostrophe", {{Sheet("'a", {})}}, "apostrophe"},
        {"two sheets of one name", {{Sheet("Hanche", {}), Sheet("HANCHE", {})}}, "deux feuilles"},
        {"65537 rows", {{Sheet("a", tooManyRows)}}, "65536 lignes"},
        {"257 columns", {{Sheet("a", {std::vector<WorkbookCell>(257, N(1))})}}, "256 colonnes"},
        {"a text too long", {{Sheet("a", {{WorkbookCell::Text(std::string(4097, 'x'))}})}}, "4096"},
        {"not a number", {{Sheet("a", {{N(std::nan(""))}})}}, "pas fini"},
        {"infinite", {{Sheet("a", {{D(std::numeric_limits<double>::infinity())}})}}, "pas fini"},
        {"malformed UTF-8", {{Sheet("a", {{WorkbookCell::Text("\xC3")}})}}, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EncodeWorkbook(c.book);
            ADD_FAILURE() << "written";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }

    // A sheet whose range is far larger than its cells (one number at the
    // far corner) could not be read back by the reader's own limits.
    std::vector<std::vector<WorkbookCell>> sparse(60000);
    sparse.front() = {N(1)};
    sparse.back() = std::vector<WorkbookCell>(200);
    sparse.back().back() = N(2);
    EXPECT_THROW(EncodeWorkbook({{Sheet("a", sparse)}}), WorkbookError);
}

TEST(WorkbookFormat, NumberFormatsAreClassified)
{
    struct Case {
        const char16_t* format;
        NumberFormatKind kind;
    };
    const std::vector<Case> cases = {
        {u"General", NumberFormatKind::General},
        {u"GENERAL", NumberFormatKind::General},
        {u"@", NumberFormatKind::Text},
        {u"dd/mm/yyyy", NumberFormatKind::Date},
        {u"DD/MM/YYYY", NumberFormatKind::Date},
        {u"[$-40C]d mmmm yyyy", NumberFormatKind::Date},
        {u"mmm-yy", NumberFormatKind::Date},
        {u"0.00", NumberFormatKind::Other},
        {u"#,##0 \"jours\"", NumberFormatKind::Other},
        {u"\"d\"0", NumberFormatKind::Other},
        {u"dd/mm/yyyy hh:mm", NumberFormatKind::Other},
        {u"h:mm:ss", NumberFormatKind::Other},
        {u"[h]:mm", NumberFormatKind::Other},
        {u"m/d/yy h:mm AM/PM", NumberFormatKind::Other},
        {u"0.00%", NumberFormatKind::Other},
        {u"[Red]0.00", NumberFormatKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyNumberFormat(c.format), c.kind)
            << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format));
    EXPECT_EQ(ClassifyBuiltInFormat(0), NumberFormatKind::General);
    EXPECT_EQ(ClassifyBuiltInFormat(14), NumberFormatKind::Date);
    EXPECT_EQ(ClassifyBuiltInFormat(22), NumberFormatKind::Other);
    EXPECT_EQ(ClassifyBuiltInFormat(49), NumberFormatKind::Text);
    EXPECT_EQ(ClassifyBuiltInFormat(2), NumberFormatKind::Other);
}

// ---- What other programs write -----------------------------------------------------

// A sheet with room for the records a test adds: B2, C2 and B3 are empty.
Workbook Roomy()
{
    return {{Sheet("Feuille", {{T("Nom"), T("N"), T("D")}, {T("a")}, {T("b"), E, N(1)}})}};
}

// A number in the RK form: a whole number, shifted, with its flag.
Bytes RkWhole(int32_t v)
{
    return Dword(uint32_t(v) << 2 | 2);
}

TEST(WorkbookFormat, RecordFormsOfOtherWritersAreRead)
{
    // Several numbers in one record, one of them a date by its format;
    // formatted empty cells.
    Bytes file = biff::Edited(Roomy(), [](biff::Substreams& s) {
        s.InsertBefore(1, 0x023E,
                       {0x00BD, Concat({Word(1), Word(1), Word(15), RkWhole(7), Word(16), RkWhole(36965), Word(2)})});
        s.InsertBefore(1, 0x023E, {0x0201, biff::Cell(2, 1, 15)});
    });
    Workbook book = DecodeWorkbook(file);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].rows[1], (std::vector<WorkbookCell>{T("a"), N(7), D(36965)}));
    EXPECT_EQ(book.sheets[0].rows[2], (std::vector<WorkbookCell>{T("b"), E, N(1)}));

    // A text kept in its cell record rather than in the string table; a
    // date by a built-in format; the 1904 day count.
    file = biff::Edited(Roomy(), [](biff::Substreams& s) {
        s.InsertBefore(1, 0x023E, {0x0204, Concat({biff::Cell(1, 1, 15), Word(3), Byte(0), Text("\xE9t\xE9")})});
        s.InsertBefore(0, 0x0085,
                       {0x00E0, Concat({Word(0), Word(14), Word(1), Byte(0x20), Byte(0), Byte(0), Byte(4), Dword(0),
                                        Dword(0), Word(0x20C0)})});
        s.InsertBefore(1, 0x023E, {0x0203, Concat({biff::Cell(1, 2, 18), Double(35503)})});
        s.First(0, 0x0022)->body = Word(1);
    });
    book = DecodeWorkbook(file);
    // Day 35503 of the 1904 count is 15 March 2001, day 36965 of the 1900 count.
    EXPECT_EQ(book.sheets[0].rows[1], (std::vector<WorkbookCell>{T("a"), T("été"), D(36965)}));
}

// A workbook the driver wrote (a measurement table of two rows), opened and
// saved again by LibreOffice Calc 7.4: its own fonts, styles, palette, an
// empty drawing container and numbers in the RK form.
TEST(WorkbookFormat, AWorkbookSavedAgainByLibreOfficeReadsAsWritten)
{
    const Bytes file = ReadWholeFile(KALVOR_FIXTURES "/workbooks/resaved-by-libreoffice.xls", 1 << 20);
    Workbook book;
    ASSERT_NO_THROW(book = DecodeWorkbook(file));
    EXPECT_EQ(book, Measurements());
}

TEST(WorkbookFormat, WhatTheDriverCannotKeepIsRefused)
{
    using biff::Record;
    using biff::Substreams;
    auto sheetRecord = [](uint16_t type, Bytes body) {
        return [type, body](Substreams& s) { s.InsertBefore(1, 0x023E, Record{type, body}); };
    };
    auto globalsRecord = [](uint16_t type, Bytes body) {
        return [type, body](Substreams& s) { s.InsertBefore(0, 0x0085, Record{type, body}); };
    };
    // A number cell (B2 of Measurements) given the cell format that a test adds.
    auto numberFormat = [](Bytes formatRecord, uint16_t ifmt) {
        return [formatRecord, ifmt](Substreams& s) {
            if (!formatRecord.empty())
                s.InsertBefore(0, 0x00E0, Record{0x041E, formatRecord});
            s.InsertBefore(0, 0x0293,
                           Record{0x00E0, Concat({Word(0), Word(ifmt), Word(1), Byte(0x20), Byte(0), Byte(0), Byte(4),
                                                  Dword(0), Dword(0), Word(0x20C0)})});
            for (Record& r : s.parts[1])
                if (r.type == 0x0203) {
                    r.body[4] = 18;
                    break;
                }
        };
    };
    struct Case {
        const char* name;
        std::function<void(Substreams&)> edit;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"a formula", sheetRecord(0x0006, Concat({biff::Cell(1, 3, 15), Double(0), Word(0), Dword(0), Word(0)})),
         "formules"},
        {"a shared formula", sheetRecord(0x04BC, Bytes(10, 0)), "formules"},
        {"merged cells", sheetRecord(0x00E5, Concat({Word(1), Word(0), Word(1), Word(0), Word(1)})), "fusionnées"},
        {"a comment", sheetRecord(0x001C, Concat({biff::Cell(1, 0, 0), Word(1)})), "commentaires"},
        {"a drawn object", sheetRecord(0x005D, Bytes(26, 0)), "objets"},
        {"a hyperlink", sheetRecord(0x01B8, Bytes(32, 0)), "liens"},
        {"a logical value", sheetRecord(0x0205, Concat({biff::Cell(1, 3, 15), Byte(1), Byte(0)})), "logiques"},
        {"data validation", sheetRecord(0x01B2, Bytes(18, 0)), "validations"},
        {"a conditional format", sheetRecord(0x01B0, Bytes(26, 0)), "conditionnelles"},
        {"a filter", sheetRecord(0x009D, Word(1)), "filtres"},
        {"rich text in its cell", sheetRecord(0x00D6, Bytes(12, 0)), "texte enrichi"},
        {"a defined name", globalsRecord(0x0018, Bytes(15, 0)), "noms définis"},
        {"encryption", globalsRecord(0x002F, Bytes(6, 0)), "mot de passe"},
        {"a custom number format", numberFormat(Concat({Word(165), Word(4), Byte(0), Text("0.00")}), 165), "B2"},
        {"a built-in number format", numberFormat({}, 2), "autre que la date en B2"},
        {"a date with a time", numberFormat(Concat({Word(165), Word(16), Byte(0), Text("dd/mm/yyyy hh:mm")}), 165),
         "B2"},
        {"a column of another number format",
         [](Substreams& s) {
             s.InsertBefore(0, 0x0293,
                            Record{0x00E0, Concat({Word(0), Word(2), Word(1), Byte(0x20), Byte(0), Byte(0), Byte(4),
                                                   Dword(0), Dword(0), Word(0x20C0)})});
             s.First(1, 0x007D)->body[6] = 18;
         },
         "format de nombre de colonne"},
        {"a chart sheet", [](Substreams& s) { s.First(0, 0x0085)->body[5] = 2; }, "graphique"},
        {"an older format", [](Substreams& s) { s.parts[0][0].body[1] = 0x05; }, "format plus ancien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = biff::Edited(Measurements(), c.edit);
        try {
            DecodeWorkbook(file);
            ADD_FAILURE() << "read";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }

    // Rich text in the string table: one string with a formatting run.
    const Bytes rich = biff::Edited({{Sheet("a", {{T("A")}})}}, [](Substreams& s) {
        s.First(0, 0x00FC)->body = Concat(
            {Dword(1), Dword(1), Word(1), Byte(0x08), Word(1), Text("A"), Word(0), Word(1)});
    });
    EXPECT_THROW(DecodeWorkbook(rich), WorkbookError);

    // A text of 20000 characters, over three records of the string table:
    // more than the reading library takes back.
    const Bytes longText = biff::Edited({{Sheet("a", {{T("A")}})}}, [](Substreams& s) {
        auto& records = s.parts[0];
        auto sst = std::find_if(records.begin(), records.end(), [](const biff::Record& r) { return r.type == 0x00FC; });
        sst->body = Concat({Dword(1), Dword(1), Word(20000), Byte(0), Bytes(8213, 'x')});
        sst = records.insert(sst + 1, biff::Record{0x003C, Concat({Byte(0), Bytes(8223, 'y')})});
        records.insert(sst + 1, biff::Record{0x003C, Concat({Byte(0), Bytes(20000 - 8213 - 8223, 'z')})});
    });
    try {
        DecodeWorkbook(longText);
        ADD_FAILURE() << "read";
    } catch (const WorkbookError& e) {
        EXPECT_NE(std::string(e.what()).find("4096"), std::string::npos) << e.what();
    }
}

TEST(WorkbookFormat, DamagedWorkbooksAreRefusedWithTheirCause)
{
    using biff::Substreams;
    const Bytes valid = biff::StreamOf(EncodeWorkbook(Measurements()));
    struct Case {
        const char* name;
        Bytes file;
        const char* cause;
    };
    auto edited = [](std::function<void(Substreams&)> edit) { return biff::Edited(Measurements(), edit); };
    Bytes shiftedOffset = valid;
    {
        // The sheet list says the sheet begins one byte further.
        Substreams s = Substreams::Parse(valid);
        Bytes joined = s.Join();
        size_t at = 0;
        while (!(joined[at] == 0x85 && joined[at + 1] == 0x00))
            at += 4 + size_t(joined[at + 2] | joined[at + 3] << 8);
        joined[at + 4] += 1;
        shiftedOffset = biff::FileOf(joined);
    }
    Bytes cut = Substreams::Parse(valid).Join();
    cut.resize(cut.size() / 2);
    const std::vector<Case> cases = {
        {"a text file", Text("Nom;Date\nDupont;15/03/2001\n"), "pas un classeur Excel 97-2003"},
        {"a workbook of Excel 2007", Concat({Text("PK"), Bytes(100, 0)}), ".xlsx"},
        {"an Excel 5 workbook", WriteCompoundFile(u"Book", valid), "Excel 5.0/95"},
        {"no workbook stream", WriteCompoundFile(u"Autre", valid), "ne contient pas de classeur"},
        {"a stream cut short", biff::FileOf(cut), "endommagé"},
        {"a sheet where the list does not say", shiftedOffset, "position de feuille"},
        {"a cell outside the range", edited([](Substreams& s) { s.First(1, 0x0200)->body[4] = 1; }),
         "hors des dimensions"},
        {"no range stated", edited([](Substreams& s) {
             auto& records = s.parts[1];
             records.erase(
                 std::find_if(records.begin(), records.end(), [](const biff::Record& r) { return r.type == 0x0200; }));
             records.erase(std::remove_if(records.begin(), records.end(),
                                          [](const biff::Record& r) {
                                              return r.type == 0x0203 || r.type == 0x00FD || r.type == 0x0208;
                                          }),
                           records.end());
         }),
         "dimensions de feuille manquantes"},
        {"a range no stream could fill", edited([](Substreams& s) {
             s.First(1, 0x0200)->body = Concat({Dword(0), Dword(65536), Word(0), Word(256), Word(0)});
         }),
         "trop grande"},
        {"a string table that promises more than it holds", edited([](Substreams& s) {
             auto& body = s.First(0, 0x00FC)->body;
             body[6] = 0x10;
         }),
         "table des chaînes"},
        {"a string index past the table", edited([](Substreams& s) {
             for (auto& r : s.parts[1])
                 if (r.type == 0x00FD) {
                     r.body[8] = 0x7F;
                     break;
                 }
         }),
         "chaîne partagée inconnue"},
        {"two values for one cell", edited([](Substreams& s) { s.InsertBefore(1, 0x023E, *s.First(1, 0x0203)); }),
         "deux valeurs"},
        // The reading library would lose the text it read first.
        {"a text cell given a second value", edited([](Substreams& s) {
             biff::Record number = *s.First(1, 0x0203);
             std::copy_n(s.First(1, 0x00FD)->body.begin(), 4, number.body.begin()); // the text's row and column
             s.InsertBefore(1, 0x023E, number);
         }),
         "deux valeurs"},
        // The reading library would take it for the end of the stream.
        {"a record without a type in a sheet", edited([](Substreams& s) { s.InsertBefore(1, 0x023E, {0, {}}); }),
         "sans type"},
        {"a record without a type in the globals", edited([](Substreams& s) { s.InsertBefore(0, 0x0085, {0, {}}); }),
         "sans type"},
        // Records out of their part, which the reading library would take
        // where they stand: a sheet listed inside a sheet, a cell in the globals.
        {"a globals record in a sheet", edited([](Substreams& s) { s.InsertBefore(1, 0x023E, *s.First(0, 0x0085)); }),
         "du classeur dans une feuille"},
        {"a cell in the globals", edited([](Substreams& s) { s.InsertBefore(0, 0x0085, *s.First(1, 0x0203)); }),
         "de feuille parmi ceux"},
        {"an unknown cell format", edited([](Substreams& s) { s.First(1, 0x0203)->body[4] = 200; }),
         "format de cellule inconnu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeWorkbook(c.file);
            ADD_FAILURE() << "read";
        } catch (const WorkbookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
}

} // namespace
