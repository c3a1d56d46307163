// A workbook formatted in LibreOffice Calc (made here from a flat
// OpenDocument spreadsheet: a bold header, column widths, numbers shown
// with two decimals, dates, an average below the rows, a second sheet with
// a merged title row) chosen as the current workbook takes two exports of
// the program. Debian's xlrd and LibreOffice read every cell, font, format,
// width and formula of it as before, and the two rows below the average;
// the records outside the table's sheet and the document's other streams
// stay byte for byte.

#include "measuring/ExportDlg.h"
#include "platform/database/CompoundFile.h"
#include "tests/measuring/ExportFixture.h"
#include "tests/measuring/TestDates.h"
#include "tests/platform/database/BiffRecords.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/WorkbookReaders.h"

#include <QLineEdit>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace exporttest;
using workbookreaders::Added;
using workbookreaders::ConvertWithLibreOffice;
using workbookreaders::Lines;
using workbookreaders::XlrdListing;

namespace {

// A flat OpenDocument spreadsheet: the table "Hanche" (bold header, a wide
// first column, dates in `dateStyle`, measures shown with two decimals,
// `patients` rows, their average below them) and the sheet "Notes" whose
// title is merged over three columns.
std::string Spreadsheet(const std::string& dateStyle, int patients)
{
    std::ostringstream rows;
    for (int i = 0; i < patients; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        char date[16];
        std::snprintf(date, sizeof date, "2001-%02d-%02d", month, day);
        rows << "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"
             << (i == 1 ? std::string("O'Brien") : "Patient " + std::to_string(i)) << "</text:p></table:table-cell>"
             << "<table:table-cell table:style-name=\"date\" office:value-type=\"date\" office:date-value=\"" << date
             << "\"/><table:table-cell office:value-type=\"string\"><text:p>" << (i % 2 ? "Gauche" : "Droit")
             << "</text:p></table:table-cell>"
             << "<table:table-cell table:style-name=\"num2\" office:value-type=\"float\" office:value=\""
             << 10 + i % 7 * 0.25 << "\"/>"
             << "<table:table-cell table:style-name=\"num2\" office:value-type=\"float\" office:value=\"" << i % 3
             << "\"/></table:table-row>\n";
    }
    const std::string last = std::to_string(patients + 1);
    return R"xml(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
  )xml" + dateStyle +
           R"xml(
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="4.5cm"/></style:style>
  <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="2.8cm"/></style:style>
  <style:style style:name="bold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="num2" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="D1"/>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Hanche">
    <table:table-column table:style-name="co1"/>
    <table:table-column table:style-name="co2" table:number-columns-repeated="4"/>
    <table:table-row>
     <table:table-cell table:style-name="bold" office:value-type="string"><text:p>Nom</text:p></table:table-cell>
     <table:table-cell table:style-name="bold" office:value-type="string"><text:p>Date RX</text:p></table:table-cell>
     <table:table-cell table:style-name="bold" office:value-type="string"><text:p>Coté</text:p></table:table-cell>
     <table:table-cell table:style-name="bold" office:value-type="string"><text:p>Angle AB</text:p></table:table-cell>
     <table:table-cell table:style-name="bold" office:value-type="string"><text:p>Indice</text:p></table:table-cell>
    </table:table-row>
)xml" + rows.str() +
           R"xml(    <table:table-row>
     <table:table-cell table:style-name="bold" office:value-type="string"><text:p>Moyenne</text:p></table:table-cell>
     <table:table-cell table:number-columns-repeated="2"/>
     <table:table-cell table:style-name="num2" table:formula="of:=AVERAGE([.D2:.D)xml" +
           last + R"xml(])" office:value-type="float" office:value="0"/>
    </table:table-row>
   </table:table>
   <table:table table:name="Notes">
    <table:table-row>
     <table:table-cell table:style-name="bold" table:number-columns-spanned="3" table:number-rows-spanned="1" office:value-type="string"><text:p>Suivi des hanches</text:p></table:table-cell>
     <table:covered-table-cell table:number-columns-repeated="2"/>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Service</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="3"/>
    </table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
)xml";
}

const char* kDayMonthYear =
    R"(<number:date-style style:name="D1"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>)";
const char* kYearMonthDay =
    R"(<number:date-style style:name="D1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>)";

// What LibreOffice makes of a workbook, as a flat document: its sheets,
// one element a line, each style named in them replaced by what it says
// (the names LibreOffice gives its styles depend on how many there are),
// without the count of trailing empty rows.
std::vector<std::string> FlatContent(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    for (size_t at = 0; (at = text.find("><", at)) != std::string::npos; at += 2)
        text.replace(at, 2, ">\n<");
    const std::vector<std::string> lines = Lines(text);
    auto valueAt = [](const std::string& line, size_t at) { return line.substr(at, line.find('"', at) - at); };

    // Each style: its element and what it holds, its name left out.
    std::map<std::string, std::string> styles;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t name = lines[i].find(" style:name=\"");
        const size_t open = lines[i].find_first_not_of(' ');
        if (name == std::string::npos || open == std::string::npos ||
            !(lines[i].compare(open, 12, "<style:style") == 0 || lines[i].compare(open, 8, "<number:") == 0))
            continue;
        const std::string key = valueAt(lines[i], name + 13);
        const std::string tag = lines[i].substr(open + 1, lines[i].find(' ', open) - open - 1);
        std::string definition;
        for (size_t k = i; k < lines.size(); ++k) {
            std::string piece = lines[k];
            if (k == i)
                piece.erase(name, 13 + key.size() + 1);
            definition += piece.substr(piece.find_first_not_of(' '));
            if ((k == i && piece.ends_with("/>")) || piece.find("</" + tag + ">") != std::string::npos)
                break;
        }
        styles[key] = definition;
    }
    // Styles named in a line: their definitions, those they name resolved in turn.
    std::function<std::string(std::string, int)> resolve = [&](std::string line, int depth) {
        for (size_t at = 0; depth < 3 && (at = line.find("style-name=\"", at)) != std::string::npos;) {
            at += 12;
            const std::string key = valueAt(line, at);
            auto it = styles.find(key);
            const std::string replacement = it == styles.end() ? key : "{" + resolve(it->second, depth + 1) + "}";
            line.replace(at, key.size(), replacement);
            at += replacement.size();
        }
        return line;
    };
    std::vector<std::string> content;
    bool body = false;
    for (std::string line : lines) {
        if (line.find("<office:body") != std::string::npos)
            body = true;
        if (!body)
            continue;
        const size_t repeated = line.find("table:number-rows-repeated=\"");
        if (repeated != std::string::npos)
            line.erase(repeated, line.find('"', repeated + 28) + 1 - repeated);
        content.push_back(resolve(line, 0));
    }
    return content;
}

class ExportFormatted : public ExportFixture {
protected:
    // The workbook that LibreOffice makes of the spreadsheet, as the current
    // workbook; exported twice; then what the readers see.
    void ExportTwiceInto(const std::string& spreadsheet, int patients, bool addsDateFormat)
    {
        const std::string dir = m_dir.path().toStdString();
        std::ofstream(dir + "/suivi.fods") << spreadsheet;
        ASSERT_TRUE(ConvertWithLibreOffice(dir + "/suivi.fods", "xls:MS Excel 97", dir)) << "soffice did not convert";
        fs::create_directories(dir + "/avant");
        fs::copy_file(dir + "/suivi.xls", dir + "/avant/suivi.xls");
        const Bytes before = ReadWholeFile(dir + "/suivi.xls", 1 << 24);

        CKalvorApp& app = KalvorApp();
        app.m_strWorkbookTitle = "suivi";
        app.m_strWorkbookPath = Cp((dir + "/suivi.xls").c_str());
        UseScenario(*MakeScenario("Hanche", {{"Angle AB", 0.0}, {"Indice", 0.0}}));
        MessageRecorder messages;
        CExportDlg dlg;
        auto first = MakeScenario("Hanche", {{"Angle AB", 7.25}, {"Indice", 0.125}});
        dlg.ExportMeasures(first.get(), Cp("Zoë Cœur"), testdates::Local(2001, 4, 1, 12), 0);
        auto second = MakeScenario("Hanche", {{"Angle AB", -1.5}, {"Indice", 3.0}});
        dlg.ExportMeasures(second.get(), Cp("Martin"), testdates::Local(2001, 4, 2, 12), 1);
        EXPECT_EQ(messages.Count(), 0) << messages.Last().toStdString();
        EXPECT_EQ(m_sounds.Played().size(), 2u);
        const Bytes after = ReadWholeFile(dir + "/suivi.xls", 1 << 24);

        // xlrd: what it saw before, and the two rows in the default font of
        // the workbook, below the average.
        const std::vector<std::string> listed = XlrdListing(dir + "/avant/suivi.xls", dir);
        const std::vector<std::string> now = XlrdListing(dir + "/suivi.xls", dir);
        const std::string row = std::to_string(patients + 2), next = std::to_string(patients + 3);
        const std::string plain = " 400 0 " + DefaultFont(listed);
        const std::string newDateFormat = "dd/mm/yyyy";
        std::string missing;
        EXPECT_EQ(Added(listed, now, &missing), (std::vector<std::string>{
                                                    "cell " + row + " 0 1 'Zoë Cœur' 'General'" + plain,
                                                    "cell " + row + " 1 3 36982.0 '" + newDateFormat + "'" + plain,
                                                    "cell " + row + " 2 1 'Droit' 'General'" + plain,
                                                    "cell " + row + " 3 2 7.25 'General'" + plain,
                                                    "cell " + row + " 4 2 0.12 'General'" + plain,
                                                    "cell " + next + " 0 1 'Martin' 'General'" + plain,
                                                    "cell " + next + " 1 3 36983.0 '" + newDateFormat + "'" + plain,
                                                    "cell " + next + " 2 1 'Gauche' 'General'" + plain,
                                                    "cell " + next + " 3 2 -1.5 'General'" + plain,
                                                    "cell " + next + " 4 2 3.0 'General'" + plain,
                                                }));
        EXPECT_EQ(missing, "");
        // What xlrd saw before holds all the formatting asked for.
        auto has = [&listed](const std::string& piece) {
            return std::any_of(listed.begin(), listed.end(),
                               [&](const std::string& l) { return l.find(piece) != std::string::npos; });
        };
        EXPECT_TRUE(has("cell 0 0 1 'Nom' 'General' 700")) << "bold header";
        EXPECT_TRUE(has("cell 1 3 2 10.0 '0.00'")) << "two decimals";
        EXPECT_TRUE(has("merged 0 1 0 3")) << "merged title";
        EXPECT_TRUE(has("width 0 5143")) << "wide first column";

        // LibreOffice: the whole document as before, and the two rows.
        ASSERT_TRUE(ConvertWithLibreOffice(dir + "/avant/suivi.xls", "fods", dir + "/avant", dir));
        ASSERT_TRUE(ConvertWithLibreOffice(dir + "/suivi.xls", "fods", dir));
        const std::vector<std::string> content = FlatContent(dir + "/avant/suivi.fods");
        ASSERT_GT(content.size(), size_t(100));
        const std::string average = "table:formula=\"of:=AVERAGE([.D2:.D" + std::to_string(patients + 1) + "])\"";
        EXPECT_TRUE(std::any_of(content.begin(), content.end(), [&](const std::string& l) {
            return l.find(average) != std::string::npos;
        })) << average;
        const std::vector<std::string> added = Added(content, FlatContent(dir + "/suivi.fods"), &missing);
        EXPECT_EQ(missing, "");
        std::string joined;
        for (const std::string& line : added)
            joined += line + "\n";
        for (const char* shown : {"Zoë Cœur", "Martin", "<text:p>7.25</text:p>", "<text:p>-1.5</text:p>"})
            EXPECT_NE(joined.find(shown), std::string::npos) << shown << " in\n" << joined;
        EXPECT_LT(added.size(), size_t(60)) << joined;

        // The records: all those of the other sheet and of the globals but
        // the strings and the sheets' positions, byte for byte.
        const Bytes beforeStream = *ReadCompoundStream(before, u"Workbook");
        const Bytes afterStream = *ReadCompoundStream(after, u"Workbook");
        EXPECT_EQ(biff::CheckOnlyTheRowChanged(beforeStream, afterStream, 1).problem, "");
        auto count = [](const Bytes& stream, uint16_t type) {
            const std::vector<biff::Placed> records = biff::RecordsOf(stream);
            return std::count_if(records.begin(), records.end(),
                                 [type](const biff::Placed& r) { return r.type == type; });
        };
        EXPECT_EQ(count(afterStream, 0x00E0), count(beforeStream, 0x00E0) + (addsDateFormat ? 1 : 0));
        EXPECT_EQ(count(afterStream, 0x041E), count(beforeStream, 0x041E) + (addsDateFormat ? 1 : 0));
        for (const char16_t* stream : {u"\x01"
                                       u"CompObj",
                                       u"\x01"
                                       u"Ole",
                                       u"\x05"
                                       u"SummaryInformation",
                                       u"\x05"
                                       u"DocumentSummaryInformation"}) {
            const auto was = ReadCompoundStream(before, stream);
            ASSERT_TRUE(was.has_value());
            EXPECT_EQ(ReadCompoundStream(after, stream), was);
        }
    }

    // The font of the first patient's name: the workbook's default.
    static std::string DefaultFont(const std::vector<std::string>& listing)
    {
        for (const std::string& line : listing)
            if (line.starts_with("cell 1 0 1 ")) {
                const size_t weight = line.find(" 400 0 ");
                return weight == std::string::npos ? std::string() : line.substr(weight + 7);
            }
        return {};
    }

    using Bytes = std::vector<uint8_t>;
};

// Dates shown as the export shows them: the workbook's own format serves
// the new dates.
TEST_F(ExportFormatted, AFormattedWorkbookKeepsEverythingAndTakesTwoRows)
{
    ExportTwiceInto(Spreadsheet(kDayMonthYear, 2), 2, false);
}

// Dates shown otherwise and enough patients for the strings to fill more
// than one record: the export's date format is added for the new dates,
// once; the strings go on in the records after.
TEST_F(ExportFormatted, ALargerWorkbookWithItsOwnDateFormatTakesTwoRows)
{
    ExportTwiceInto(Spreadsheet(kYearMonthDay, 900), 900, true);
    // The strings did fill more than one record, and the workbook more than
    // the document's mini stream.
    const std::vector<uint8_t> file = ReadWholeFile(m_dir.path().toStdString() + "/suivi.xls", 1 << 24);
    const std::vector<uint8_t> stream = *ReadCompoundStream(file, u"Workbook");
    EXPECT_GT(stream.size(), kCompoundMiniStreamCutoff);
    const std::vector<biff::Placed> records = biff::RecordsOf(stream);
    const auto sst = std::find_if(records.begin(), records.end(),
                                  [](const biff::Placed& r) { return r.type == 0x00FC; });
    ASSERT_NE(sst, records.end());
    EXPECT_EQ((sst + 1)->type, 0x003C);
}

// "Création" with the name of that formatted workbook, for another
// scenario: its table becomes a sheet after the two others, which keep
// every record (the bold header, the widths, the two decimals, the merged
// title, the average); an export then fills the new sheet's first row.
TEST_F(ExportFormatted, ATableCreatedInAFormattedWorkbookKeepsEverythingElse)
{
    const std::string dir = m_dir.path().toStdString();
    std::ofstream(dir + "/suivi.fods") << Spreadsheet(kDayMonthYear, 2);
    ASSERT_TRUE(ConvertWithLibreOffice(dir + "/suivi.fods", "xls:MS Excel 97", dir)) << "soffice did not convert";
    const std::string title = WorkbookName("suivi");
    const std::string path = DatabasePath(title);
    fs::copy_file(dir + "/suivi.xls", path);
    const Bytes before = ReadWholeFile(path, 1 << 24);

    CKalvorApp& app = KalvorApp();
    UseScenario(*MakeScenario("Genou", {{"Flexion", 0.0}}));
    {
        MessageRecorder messages;
        CExportDlg dlg;
        ModalAnswers answers({[&](QDialog* d) {
                                  QLineEdit* name = d->findChild<QLineEdit*>(QString::number(CNewXlsDlg::IDC_NAME));
                                  ASSERT_NE(name, nullptr);
                                  name->setText(QString::fromStdString(title));
                                  ModalAnswers::Key(Qt::Key_Return)(d);
                              },
                              ModalAnswers::Key(Qt::Key_Return)});
        dlg.OnCreateWorkbook();
        EXPECT_EQ(messages.Count(), 0) << messages.Last().toStdString();
        EXPECT_EQ(answers.Pending(), 0u);
    }
    ASSERT_EQ(app.m_strWorkbookTitle, title);
    const Bytes created = ReadWholeFile(path, 1 << 24);
    const Bytes beforeStream = *ReadCompoundStream(before, u"Workbook");
    const Bytes createdStream = *ReadCompoundStream(created, u"Workbook");
    EXPECT_EQ(biff::CheckOnlyASheetAdded(beforeStream, createdStream).problem, "");
    // Every sheet's row index and the string table's index still point at
    // their records, in the spreadsheet program's own layout.
    EXPECT_EQ(biff::RowIndexProblems(createdStream), std::vector<std::string>{});
    EXPECT_EQ(biff::StringIndexProblems(createdStream), std::vector<std::string>{});
    {
        MessageRecorder messages;
        CExportDlg dlg;
        auto measured = MakeScenario("Genou", {{"Flexion", 95.5}});
        dlg.ExportMeasures(measured.get(), Cp("Zoë"), testdates::Local(2001, 4, 1, 12), 1);
        EXPECT_EQ(messages.Count(), 0) << messages.Last().toStdString();
    }
    const Bytes after = ReadWholeFile(path, 1 << 24);
    for (const char16_t* stream : {u"\x01CompObj", u"\x05SummaryInformation"})
        EXPECT_EQ(ReadCompoundStream(after, stream), ReadCompoundStream(before, stream));

    // xlrd: everything as before, then the new sheet alone.
    fs::create_directories(dir + "/avant");
    fs::copy_file(dir + "/suivi.xls", dir + "/avant/suivi.xls");
    const std::vector<std::string> listed = XlrdListing(dir + "/avant/suivi.xls", dir);
    auto has = [&listed](const std::string& piece) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const std::string& l) { return l.find(piece) != std::string::npos; });
    };
    EXPECT_TRUE(has("cell 0 0 1 'Nom' 'General' 700")) << "bold header";
    EXPECT_TRUE(has("cell 1 3 2 10.0 '0.00'")) << "two decimals";
    EXPECT_TRUE(has("width 0 5143")) << "wide first column";
    EXPECT_TRUE(has("merged 0 1 0 3")) << "merged title";
    fs::copy_file(path, dir + "/avec.xls");
    const std::vector<std::string> now = XlrdListing(dir + "/avec.xls", dir);
    std::string missing;
    const std::vector<std::string> added = Added(listed, now, &missing);
    EXPECT_EQ(missing, "");
    const std::string plain = " 400 0 " + DefaultFont(listed);
    EXPECT_EQ(added, (std::vector<std::string>{
                         "sheet Genou 0",
                         "width 0 3584 0",
                         "width 1 3584 0",
                         "width 2 3584 0",
                         "width 3 3584 0",
                         "cell 0 0 1 'Nom' '@'" + plain,
                         "cell 0 1 1 'Date RX' 'General'" + plain,
                         "cell 0 2 1 'Coté' '@'" + plain,
                         "cell 0 3 1 'Flexion' 'General'" + plain,
                         "cell 1 0 1 'Zoë' '@'" + plain,
                         "cell 1 1 3 36982.0 'dd/mm/yyyy'" + plain,
                         "cell 1 2 1 'Gauche' '@'" + plain,
                         "cell 1 3 2 95.5 'General'" + plain,
                     }));

    // LibreOffice: the document as before, the average's formula in it, and the new table.
    ASSERT_TRUE(ConvertWithLibreOffice(dir + "/avant/suivi.xls", "fods", dir + "/avant", dir));
    ASSERT_TRUE(ConvertWithLibreOffice(dir + "/avec.xls", "fods", dir));
    const std::vector<std::string> content = FlatContent(dir + "/avant/suivi.fods");
    ASSERT_GT(content.size(), size_t(50));
    EXPECT_TRUE(std::any_of(content.begin(), content.end(), [](const std::string& l) {
        return l.find("table:formula=\"of:=AVERAGE([.D2:.D3])\"") != std::string::npos;
    }));
    const std::vector<std::string> addedContent = Added(content, FlatContent(dir + "/avec.fods"), &missing);
    EXPECT_EQ(missing, "");
    std::string joined;
    for (const std::string& line : addedContent)
        joined += line + "\n";
    for (const char* shown : {"table:name=\"Genou\"", "Flexion", "Zoë", "<text:p>95.5</text:p>"})
        EXPECT_NE(joined.find(shown), std::string::npos) << shown << " in\n" << joined;
}

} // namespace
