// A workbook created and appended by the program, read by three readers
// that owe nothing to the program: the freexl library through its own
// interface, Debian's python3-xlrd, and LibreOffice Calc converting it to
// CSV. Each sees the header row, an accented patient name and one with an
// apostrophe, one beyond Latin-1 (stored in UTF-16), the dates as dates, the side texts, the values rounded to two
// decimals (a value that is no number as an empty cell), and the rows in
// the order they were exported.

#include "measuring/ExportDlg.h"
#include "tests/measuring/ExportFixture.h"
#include "tests/measuring/TestDates.h"
#include "tests/support/Command.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"

#include <QLineEdit>

#include <freexl.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

using namespace exporttest;

namespace {

class ExportReaders : public ExportFixture {
protected:
    // The workbook of the scenario "Hanche" with three exported rows.
    std::string Exported()
    {
        const std::string title = WorkbookName("lecteurs");
        UseScenario(*MakeScenario("Hanche", {{"Angle [A.B]", 0.0}, {"Indice", 0.0}}));
        CExportDlg dlg;
        MessageRecorder none;
        {
            ModalAnswers answers({[&](QDialog* d) {
                                      d->findChild<QLineEdit*>(QString::number(CNewXlsDlg::IDC_NAME))
                                          ->setText(QString::fromStdString(title));
                                      ModalAnswers::Key(Qt::Key_Return)(d);
                                  },
                                  ModalAnswers::Key(Qt::Key_Return)});
            dlg.OnCreateWorkbook();
        }
        struct Row {
            const char* patient;
            int day;
            int side;
            double angle;
            double index;
        };
        const Row rows[] = {
            {"Dupré", 15, 0, 12.3456, 0.0},
            {"O'Brien", 16, 1, -3.1, std::numeric_limits<double>::quiet_NaN()},
            // "%.2f" of 0.125 (a tie held exactly) gives 0.12.
            {"Zoë Cœur", 17, 2, 100.0, 0.125},
        };
        for (const Row& row : rows) {
            auto scenario = MakeScenario("Hanche", {{"Angle [A.B]", row.angle}, {"Indice", row.index}});
            dlg.ExportMeasures(scenario.get(), Cp(row.patient), testdates::Local(2001, 3, row.day, 12), row.side);
        }
        EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
        EXPECT_EQ(m_sounds.Played().size(), 3u);
        return DatabasePath(title);
    }
};

// What every reader must see, cell by cell: T text, D date (year-month-day),
// N number, E empty.
const std::vector<std::vector<std::string>> kExpected = {
    {"T Nom", "T Date RX", "T Coté", "T Angle AB", "T Indice"},
    {"T Dupré", "D 2001-03-15", "T Droit", "N 12.35", "N 0"},
    {"T O'Brien", "D 2001-03-16", "T Gauche", "N -3.1", "E"},
    {"T Zoë Cœur", "D 2001-03-17", "T Aucun", "N 100", "N 0.12"},
};

std::string Number(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

TEST_F(ExportReaders, FreeXlReadsTheRowsAsExported)
{
    const std::string path = Exported();
    const void* handle = nullptr;
    ASSERT_EQ(freexl_open(path.c_str(), &handle), FREEXL_OK);
    unsigned int sheets = 0;
    ASSERT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets), FREEXL_OK);
    ASSERT_EQ(sheets, 1u);
    const char* name = nullptr;
    ASSERT_EQ(freexl_get_worksheet_name(handle, 0, &name), FREEXL_OK);
    EXPECT_STREQ(name, "Hanche");
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short columns = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
    std::vector<std::vector<std::string>> seen(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v{};
            ASSERT_EQ(freexl_get_cell_value(handle, r, c, &v), FREEXL_OK);
            switch (v.type) {
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                seen[r].push_back(std::string("T ") + v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                seen[r].push_back(std::string("D ") + v.value.text_value);
                break;
            case FREEXL_CELL_INT:
                seen[r].push_back("N " + Number(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                seen[r].push_back("N " + Number(v.value.double_value));
                break;
            case FREEXL_CELL_NULL:
                seen[r].push_back("E");
                break;
            default:
                seen[r].push_back("? " + std::to_string(v.type));
            }
        }
    }
    freexl_close(handle);
    EXPECT_EQ(seen, kExpected);
}

TEST_F(ExportReaders, XlrdReadsTheRowsAsExported)
{
    const std::string path = Exported();
    const std::string script = QDir(m_dir.path()).filePath("lire.py").toStdString();
    std::ofstream(script) << R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
print(sheet.name)
for r in range(sheet.nrows):
    cells = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_TEXT:
            cells.append('T ' + cell.value)
        elif cell.ctype == xlrd.XL_CELL_DATE:
            y, m, d, hh, mm, ss = xlrd.xldate_as_tuple(cell.value, book.datemode)
            cells.append('D %04d-%02d-%02d' % (y, m, d))
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            cells.append('N %g' % cell.value)
        elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
            cells.append('E')
        else:
            cells.append('? %d' % cell.ctype)
    print('|'.join(cells))
)";
    // Debian's own interpreter: another python3 may come first on the PATH.
    const CommandResult result = RunCommand("/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(path));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string expected = "Hanche\n";
    for (const auto& row : kExpected) {
        for (size_t c = 0; c < row.size(); ++c)
            expected += (c ? "|" : "") + row[c];
        expected += "\n";
    }
    EXPECT_EQ(result.output, expected);
}

// LibreOffice Calc, headless, with a profile of its own and a time limit,
// converts the workbook to CSV (UTF-8, the cells as shown).
TEST_F(ExportReaders, LibreOfficeShowsTheRowsAsExported)
{
    const std::string path = Exported();
    const std::string out = m_dir.path().toStdString();
    const std::string command = "cd " + ShellQuoted(out) + " && HOME=" + ShellQuoted(out) +
                                " timeout 100 soffice -env:UserInstallation=" +
                                ShellQuoted("file://" + out + "/profil") + " --headless --norestore --convert-to " +
                                ShellQuoted("csv:Text - txt - csv (StarCalc):44,34,76,1") + " --outdir " +
                                ShellQuoted(out) + " " + ShellQuoted(path) + " >/dev/null 2>&1";
    const CommandResult result = RunCommand(command);
    ASSERT_EQ(result.exitCode, 0) << "soffice did not convert the workbook";
    const std::string csvPath = out + "/" + fs::path(path).stem().string() + ".csv";
    std::ifstream csv(csvPath);
    ASSERT_TRUE(csv.good()) << csvPath;
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "\"Nom\",\"Date RX\",\"Coté\",\"Angle AB\",\"Indice\"",
                         "\"Dupré\",15/03/2001,\"Droit\",12.35,0",
                         "\"O'Brien\",16/03/2001,\"Gauche\",-3.1,",
                         "\"Zoë Cœur\",17/03/2001,\"Aucun\",100,0.12",
                     }));
}

} // namespace
