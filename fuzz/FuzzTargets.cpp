#include "fuzz/FuzzTargets.h"

#include "engine/Layer.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/database/WorkbookEditor.h"
#include "platform/database/WorkbookFile.h"
#include "platform/image/Image.h"
#include "platform/setupapi/Inf.h"
#include "platform/setupapi/SetupApi.h"

#include <QDir>

#include <array>
#include <cmath>
#include <vector>

namespace kalvor::fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw PromiseBroken(what);
}

// A copy of the workbook whose numbers that are not numbers compare equal:
// a file may hold one, and it never equals itself. Such a cell keeps its
// kind and gets a text no reader gives a number.
Workbook Comparable(Workbook book)
{
    for (WorkbookSheet& sheet : book.sheets)
        for (std::vector<WorkbookCell>& row : sheet.rows)
            for (WorkbookCell& cell : row)
                if (std::isnan(cell.number)) {
                    cell.number = 0;
                    cell.text = "(NaN)";
                }
    return book;
}

// What `object` writes, through its own Serialize.
template <class T>
Bytes Written(T& object)
{
    CArchive ar;
    object.Serialize(ar);
    return ar.Buffer();
}

// An accepted read must give an object that writes data which reads again
// and writes the same bytes once more.
template <class T>
void RequireRoundTrip(T& read, const char* what)
{
    const Bytes first = Written(read);
    T again;
    CArchive ar{std::span<const uint8_t>(first)};
    try {
        again.Serialize(ar);
    } catch (const CArchiveException& e) {
        throw PromiseBroken(std::string(what) + " written back cannot be read again: " + e.what());
    }
    Require(Written(again) == first, std::string(what) + " written back reads as something else");
}

// The pixels of two pictures agree (all of them for small pictures, a grid
// of them for large ones).
void RequireSamePixels(const CImage& a, const CImage& b)
{
    const int w = a.GetWidth(), h = a.GetHeight();
    const int stepX = w > 256 ? w / 256 : 1, stepY = h > 256 ? h / 256 : 1;
    for (int y = 0; y < h; y += stepY)
        for (int x = 0; x < w; x += stepX)
            Require(a.GetPixel(x, y) == b.GetPixel(x, y), "picture written as BMP reads with other pixels");
}

} // namespace

void ReadScenario(std::span<const uint8_t> data)
{
    CScenario scenario;
    const Bytes before = Written(scenario);
    try {
        CArchive ar(data);
        scenario.Serialize(ar);
    } catch (const CArchiveException&) {
        Require(Written(scenario) == before, "a refused scenario was changed");
        return;
    }
    RequireRoundTrip(scenario, "scenario");
}

void ReadMeasurement(std::span<const uint8_t> data)
{
    // The constructor takes today's date; the check needs a fixed one, which
    // the new-measurement dialog gives.
    CKalvorDoc doc;
    CKalvorApp settings;
    doc.AcceptNewMeasures(CKalvorDoc::NewMeasuresFields{}, settings);
    const Bytes before = Written(doc);
    try {
        CArchive ar(data);
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
        Require(Written(doc) == before, "a refused measurement file changed the document");
        return;
    }
    RequireRoundTrip(doc, "measurement");
}

void ReadLayer(std::span<const uint8_t> data)
{
    CLayer layer;
    try {
        CArchive ar(data);
        layer.Serialize(ar);
    } catch (const CArchiveException&) {
        return; // the loader discards the layer
    }
    Require(!layer.m_points.empty(), "a layer was read without points");
    RequireRoundTrip(layer, "layer");
}

void LoadImage(std::span<const uint8_t> data)
{
    CImage image;
    if (!image.LoadFromMemory(data)) {
        Require(image.IsEmpty(), "a refused picture file left a picture");
        return;
    }
    const int bits = image.GetBitCount();
    Require(image.GetWidth() > 0 && image.GetHeight() > 0, "a picture was loaded without pixels");
    Require(bits == 1 || bits == 4 || bits == 8 || bits == 24, "a picture was loaded at an unusual depth");

    CImage again;
    Require(again.LoadFromMemory(image.EncodeBmp()), "a loaded picture saved as BMP cannot be loaded again");
    Require(again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight() &&
                again.GetBitCount() == bits,
            "a picture saved as BMP loads with another size or depth");
    RequireSamePixels(image, again);
}

void ReadPictureBlock(std::span<const uint8_t> data)
{
    CImage picture;
    try {
        CArchive ar(data);
        picture.Serialize(ar);
    } catch (const CArchiveException&) {
        Require(picture.IsEmpty(), "a refused picture block left a picture");
        return;
    }
    const Bytes first = Written(picture);
    CImage again;
    CArchive ar{std::span<const uint8_t>(first)};
    try {
        again.Serialize(ar);
    } catch (const CArchiveException& e) {
        throw PromiseBroken(std::string("picture block written back cannot be read again: ") + e.what());
    }
    Require(Written(again) == first, "picture block written back reads as something else");
    // A colour word without its "on" bit is not written: only a colour in use must come back.
    Require(again.IsTransparent() == picture.IsTransparent() &&
                (!picture.IsTransparent() || again.GetTransparentColor() == picture.GetTransparentColor()),
            "picture block written back loses its transparent colour");
}

void ReadInf(std::span<const uint8_t> data)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    int line = -1;
    HINF inf = SetupOpenInfFromMemory(bytes, QStringLiteral("fuzz.inf"), INF_STYLE_WIN4, &line);
    if (!inf) {
        Require(!SetupGetLastError().isEmpty(), "a refused INF gives no reason");
        return;
    }
    // Folders that do not exist: nothing is committed, only queued.
    const QString dest = QStringLiteral("/nonexistent-fuzz/dest"), desktop = QStringLiteral("/nonexistent-fuzz/desktop"),
                  source = QStringLiteral("/nonexistent-fuzz/source");
    SetupSetDirectoryId(inf, 65600, dest);
    SetupSetDirectoryId(inf, 65601, desktop);
    const auto inside = [](const QString& path, const QString& root) {
        return path.startsWith(root + u'/') && QDir::cleanPath(path) == path && !path.contains(u'\\');
    };
    const auto parsed = CInfFile::Parse(bytes, nullptr, nullptr);
    Require(parsed != nullptr, "an INF that opens does not read");
    for (const CInfSection& section : parsed->Sections()) {
        HSPFILEQ queue = SetupOpenFileQueue();
        if (SetupInstallFilesFromInfSection(inf, nullptr, queue, section.name, source, SP_COPY_NEWER)) {
            for (int i = 0; i < SetupGetFileQueueCount(queue); ++i) {
                const QueuedFile file = SetupGetQueuedFile(queue, i);
                Require(inside(file.paths.Target, dest) || inside(file.paths.Target, desktop),
                        "a queued file lies outside its folders: " + file.paths.Target.toStdString());
                Require(file.operation != FILEOP_COPY || inside(file.paths.Source, source),
                        "a queued source lies outside the installation files: " + file.paths.Source.toStdString());
            }
        } else {
            Require(!SetupGetLastError().isEmpty(), "a refused section gives no reason");
        }
        SetupCloseFileQueue(queue);
    }
    SetupCloseInfFile(inf);
}

// A row appended where the workbook stands: refused, or written so that it
// opens again with the row one further down, and, where the checking reader
// takes both, reads as before plus that row.
void AppendToWorkbook(std::span<const uint8_t> data, const std::optional<Workbook>& read)
{
    std::optional<WorkbookEditor> editor;
    WorkbookEditor::Table table;
    size_t sheet = 0;
    try {
        editor.emplace(data);
    } catch (const WorkbookError&) {
        return; // the export reports it and writes nothing
    }
    // The first sheet that is a table.
    for (;; ++sheet) {
        if (sheet == editor->SheetCount())
            return;
        try {
            table = editor->TableOf(sheet);
            break;
        } catch (const WorkbookError&) {
        }
    }
    const std::vector<WorkbookCell> row = {WorkbookCell::Text("Zoé"), WorkbookCell::Date(36982),
                                           WorkbookCell::Number(1.5)};
    Bytes appended;
    try {
        appended = editor->AppendRow(sheet, row);
    } catch (const WorkbookError&) {
        return;
    }
    try {
        const WorkbookEditor again(appended);
        const WorkbookEditor::Table after = again.TableOf(sheet);
        Require(after.nextRow == table.nextRow + 1, "appended row not below the others");
        Require(table.nextRow == 0 || after.header == table.header, "header changed by an append");
    } catch (const WorkbookError& e) {
        throw PromiseBroken(std::string("appended workbook cannot be opened again: ") + e.what());
    }
    if (!read)
        return;
    Workbook expected = *read;
    std::optional<Workbook> back;
    try {
        back = DecodeWorkbook(appended);
    } catch (const WorkbookError&) {
        return; // its range may have grown past what the checking reader takes
    }
    auto& rows = expected.sheets[sheet].rows;
    rows.resize(table.nextRow);
    rows.push_back(row);
    Require(Comparable(*back) == Comparable(expected),
            "appended workbook reads as something else than before plus the row");
}

// A table created where the workbook stands: refused, or written so that
// it opens again with one sheet more, the new one holding the column names
// and nothing else, the sheets before it as they were; and, where the
// checking reader takes both, reads as before plus that sheet.
void CreateInWorkbook(std::span<const uint8_t> data, const std::optional<Workbook>& read)
{
    std::optional<WorkbookEditor> editor;
    try {
        editor.emplace(data);
    } catch (const WorkbookError&) {
        return; // the creation reports it and writes nothing
    }
    const std::string name = "Créé";
    if (editor->FindSheet(name))
        return;
    const std::vector<std::string> header = {"Nom", "Date RX", "Coté", "Angle"};
    const std::vector<ColumnFormat> formats = {ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text,
                                               ColumnFormat::General};
    Bytes created;
    try {
        created = editor->AddSheet(name, header, formats);
    } catch (const WorkbookError&) {
        return;
    }
    const size_t sheets = editor->SheetCount();
    try {
        const WorkbookEditor again(created);
        Require(again.SheetCount() == sheets + 1, "created sheet not listed");
        Require(again.FindWorksheet(name) == sheets, "created sheet not found by its name");
        const WorkbookEditor::Table table = again.TableOf(sheets);
        Require(table.header == header && table.nextRow == 1, "created sheet does not hold its column names");
        Require(table.formats == std::vector<ColumnFormat>(formats.begin(), formats.end() - 1),
                "created sheet's columns lost their formats");
        for (size_t i = 0; i < sheets; ++i) {
            std::optional<WorkbookEditor::Table> was, now;
            try {
                was = editor->TableOf(i);
            } catch (const WorkbookError&) {
            }
            try {
                now = again.TableOf(i);
            } catch (const WorkbookError&) {
            }
            // A sheet that could not be read may name strings the table
            // lacked, which it now holds (and a cell format beyond the list
            // may now be one of those added): its names and rows alone are
            // compared.
            if (was)
                Require(now && was->header == now->header && was->nextRow == now->nextRow,
                        "a sheet changed when a table was created after it");
        }
    } catch (const WorkbookError& e) {
        throw PromiseBroken(std::string("workbook with a created table cannot be opened again: ") + e.what());
    }
    if (!read)
        return;
    std::optional<Workbook> back;
    try {
        back = DecodeWorkbook(created);
    } catch (const WorkbookError&) {
        return; // its ranges may have grown past what the checking reader takes
    }
    Workbook expected = *read;
    WorkbookSheet sheet;
    sheet.name = name;
    sheet.rows.push_back({});
    for (const std::string& column : header)
        sheet.rows.back().push_back(WorkbookCell::Text(column));
    sheet.columnFormats = {ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text};
    expected.sheets.push_back(std::move(sheet));
    Require(Comparable(*back) == Comparable(expected),
            "workbook with a created table reads as something else than before plus the table");
}

void ReadWorkbook(std::span<const uint8_t> data)
{
    std::optional<Workbook> book;
    try {
        book = DecodeWorkbook(data);
    } catch (const WorkbookError&) {
        // the creation of a table reports it and writes nothing
    }
    AppendToWorkbook(data, book);
    CreateInWorkbook(data, book);
    if (!book)
        return;
    // What was read is written back whole, or refused before writing.
    Bytes again;
    try {
        again = EncodeWorkbook(*book);
    } catch (const WorkbookError&) {
        return;
    }
    Workbook back;
    try {
        back = DecodeWorkbook(again);
    } catch (const WorkbookError& e) {
        throw PromiseBroken(std::string("workbook written back cannot be read again: ") + e.what());
    }
    Require(Comparable(back) == Comparable(*book), "workbook written back reads as something else");
}

std::span<const Target> Targets()
{
    static constexpr std::array<Target, 7> kTargets = {{
        {"scenario", ReadScenario},
        {"measurement", ReadMeasurement},
        {"layer", ReadLayer},
        {"image", LoadImage},
        {"picture", ReadPictureBlock},
        {"inf", ReadInf},
        {"workbook", ReadWorkbook},
    }};
    return kTargets;
}

} // namespace kalvor::fuzz
