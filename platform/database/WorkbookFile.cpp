/*
 * Encodes a workbook by writing its BIFF8 stream and wrapping it in a compound document as the
 * "Workbook" stream, and decodes one by refusing other formats, scanning the extracted stream and
 * then reading its cells through the freexl library. The library never sees the file as given: it
 * opens a rebuilt copy held in an anonymous memory file and reached by its /proc path. ReadSheet
 * compares the library's dimensions and each cell's kind with what the scan recorded, so any
 * disagreement throws WorkbookError instead of returning data. Compound-document errors raised
 * while extracting or encoding are rethrown as WorkbookError with the same message.
 */
#include "platform/database/WorkbookFile.h"

#include "platform/database/Biff8.h"
#include "platform/database/CompoundFile.h"

#include <freexl.h>

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Every failure found while the copy is reread comes out as one French message, "cannot be
// reread", with the reason in parentheses.
[[noreturn]] void Unreadable(const std::string& why)
{
    throw WorkbookError("le classeur ne peut pas être relu (" + why + ")");
}

// The check on the values the library gives back.
[[noreturn]] void Mismatch(const std::string& sheet)
{
    Unreadable("la feuille « " + sheet + " » ne se relit pas comme ses enregistrements l'annoncent");
}

// The checked stream, as a file of its own that the library opens by name.
class MemoryFile {
public:
    // The write loop retries after EINTR and carries on after partial writes; a zero or negative
    // count stops it with an error, so the memory file always holds every byte when construction
    // succeeds.
    explicit MemoryFile(std::span<const uint8_t> bytes)
    {
        m_fd = ::memfd_create("kalvor-workbook", MFD_CLOEXEC);
        if (m_fd < 0)
            Unreadable("mémoire de lecture indisponible");
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Unreadable("mémoire de lecture indisponible");
            done += size_t(n);
        }
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The path names this process's own descriptor, so it stays valid only while this object keeps
    // it open.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd = -1;
};

class FreeXlHandle {
public:
    explicit FreeXlHandle(const std::string& path)
    {
        const int rc = freexl_open(path.c_str(), &m_handle);
        if (rc != FREEXL_OK) {
            // What the library holds after a failed opening is released all the same.
            if (m_handle)
                freexl_close(m_handle);
            Unreadable("code " + std::to_string(rc) + " de la bibliothèque de lecture");
        }
    }
    ~FreeXlHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// Days between the two counts of the format.
constexpr double k1904Offset = 1462;

// Walks every cell of the library's used range and accepts a value only if its kind matches the
// scan. For example, with 3 rows and 2 columns, the cell at row 2, column 1 sits at index 2*2+1 =
// 5 of the expected grid.
WorkbookSheet ReadSheet(const void* handle, unsigned short index, const ScannedSheet& scanned, bool dates1904)
{
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK)
        Mismatch(scanned.name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The library's used range must equal the scan's rowEnd and columnEnd, or the expected grid
    // below would not line up with the cells read.
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK || rows != scanned.rowEnd ||
        columns != scanned.columnEnd)
        Mismatch(scanned.name);

    // What each cell of the used range must give back: -1 nothing (the scan
    // has refused a cell given twice).
    std::vector<int8_t> expected(size_t(rows) * columns, -1);
    for (const ScannedCell& cell : scanned.cells) {
        if (cell.row >= rows || cell.column >= columns)
            Mismatch(scanned.name);
        expected[size_t(cell.row) * columns + cell.column] = int8_t(cell.kind);
    }

    WorkbookSheet sheet;
    sheet.name = scanned.name;
    sheet.hidden = scanned.hidden;
    sheet.columnFormats = scanned.columnFormats;
    // Trailing general columns are dropped, so the list ends at the last column whose format is
    // Date or Text.
    while (!sheet.columnFormats.empty() && sheet.columnFormats.back() == ColumnFormat::General)
        sheet.columnFormats.pop_back();

    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<WorkbookCell> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                Mismatch(scanned.name);
            const int8_t want = expected[size_t(r) * columns + c];
            WorkbookCell cell;
            switch (value.type) {
            case FREEXL_CELL_NULL:
                if (want != -1)
                    Unreadable("une cellule de la feuille « " + scanned.name + " » ne se relit pas");
                break;
            case FREEXL_CELL_INT:
            case FREEXL_CELL_DOUBLE: {
                // In a 1904 workbook, day 0 (1 January 1904) becomes 0 + 1462 = 1462, the same day
                // counted from 1900, before the test against day 61.
                double number = value.type == FREEXL_CELL_INT ? value.value.int_value : value.value.double_value;
                if (want == int8_t(ScannedCell::Kind::Date) && dates1904)
                    number += k1904Offset;
                if (want == int8_t(ScannedCell::Kind::Number))
                    cell = WorkbookCell::Number(number);
                else if (want == int8_t(ScannedCell::Kind::Date) && number >= 61)
                    cell = WorkbookCell::Date(number);
                else if (want == int8_t(ScannedCell::Kind::Date))
                    // Before March 1900 the format's day numbers and the calendar's differ.
                    throw WorkbookError("la feuille « " + scanned.name + " » contient une date antérieure à mars 1900");
                else
                    Mismatch(scanned.name);
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (want != int8_t(ScannedCell::Kind::Text) || !value.value.text_value)
                    Mismatch(scanned.name);
                // A text cell holding an empty string leaves the cell empty, so it is treated as
                // if there were no cell at all.
                if (*value.value.text_value)
                    cell = WorkbookCell::Text(value.value.text_value);
                break;
            default: // dates too: the library sees no number format but the general one
                Mismatch(scanned.name);
            }
            if (!cell.IsEmpty()) {
                // Skipped columns are padded with empty cells: with values in columns 0 and 3, the
                // row is size 1 after column 0, resize(3) brings it to 3, and the push makes it 4.
                // Rows are padded the same way below.
                row.resize(c);
                row.push_back(std::move(cell));
            }
        }
        if (!row.empty()) {
            sheet.rows.resize(r);
            sheet.rows.push_back(std::move(row));
        }
    }
    return sheet;
}

} // namespace

std::vector<uint8_t> EncodeWorkbook(const Workbook& book)
{
    const Bytes stream = WriteBiff8Stream(book);
    try {
        return WriteCompoundFile(u"Workbook", stream);
    } catch (const CompoundFileError& e) {
        throw WorkbookError(e.what());
    }
}

Workbook DecodeWorkbook(std::span<const uint8_t> file)
{
    // "PK" opens the zip container of the newer format, so that case gets its own message.
    if (file.size() >= 2 && file[0] == 'P' && file[1] == 'K')
        throw WorkbookError("c'est un classeur Excel 2007 ou plus récent (.xlsx), pas un classeur Excel 97-2003");
    if (!HasCompoundFileSignature(file))
        throw WorkbookError("ce n'est pas un classeur Excel 97-2003 (.xls)");
    std::optional<Bytes> stream;
    try {
        stream = ReadCompoundStream(file, u"Workbook");
        // "Book" is looked for only when "Workbook" is missing, to tell an older workbook apart
        // from a document with no workbook at all.
        if (!stream && ReadCompoundStream(file, u"Book"))
            throw WorkbookError("c'est un classeur Excel 5.0/95, pas un classeur Excel 97-2003");
    } catch (const CompoundFileError& e) {
        throw WorkbookError(e.what());
    }
    if (!stream)
        throw WorkbookError("ce document ne contient pas de classeur");

    const ScannedWorkbook scanned = ScanBiff8Stream(*stream);
    // The library reads a copy of exactly what was checked, every cell format
    // shown as general: numbers come back as stored (dates included, whose
    // kind the scan knows), with no conversion of the library's own.
    Bytes plain(stream->begin(), stream->begin() + long(scanned.streamEnd));
    // Each recorded field spans two bytes, and both are set to zero.
    for (size_t field : scanned.numberFormatFields)
        plain[field] = plain[field + 1] = 0;
    const Bytes checked = WriteCompoundFile(u"Workbook", plain);
    const MemoryFile copy(checked);
    const FreeXlHandle handle(copy.Path());

    unsigned int sheets = 0;
    // The library must count exactly as many sheets as the scan, since sheets are then matched to
    // it by position.
    if (freexl_get_info(handle.Get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets != scanned.sheets.size())
        Unreadable("nombre de feuilles");
    Workbook book;
    for (size_t i = 0; i < scanned.sheets.size(); ++i)
        book.sheets.push_back(
            ReadSheet(handle.Get(), static_cast<unsigned short>(i), scanned.sheets[i], scanned.dates1904));
    return book;
}
