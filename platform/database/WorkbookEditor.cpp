/*
 * Appends a row to a worksheet, or adds a worksheet with a header row, in an Excel 97-2003
 * workbook by splicing records into its existing Workbook stream rather than writing the workbook
 * anew. The editor reads the compound document and the stream's structure once. Each change scans
 * the target sheet (ScanCells), chooses where the row goes (PlaceRow) and gathers every byte
 * change in an Edits list of insertions and replacements, some of them zero-filled placeholders.
 * Edits::Apply builds the new stream in one pass. Sheet offsets, row indexes, DBCELL records and
 * the string table index are then recomputed through Edits::Map, and the result is read back
 * before the compound document is written.
 */
#include "platform/database/WorkbookEditor.h"

#include "platform/database/Biff8.h"
#include "platform/database/Biff8Records.h"
#include "platform/database/Biff8Structure.h"
#include "platform/database/CompoundFile.h"
#include "platform/database/WorkbookText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace {

using namespace biff8;

// Counts the workbook's existing XF records plus the added ones; CellFormats::Add refuses once
// that total reaches this limit.
constexpr size_t kMaxCellFormats = 4050; // what spreadsheet programs hold
// PlaceRow appends to the last block only while it has fewer row records than this and the new row
// falls in the same band of 32. For example, a block starting at row 64 takes row 70 (64/32 ==
// 70/32 == 2) but not row 96.
constexpr uint32_t kRowsPerBlock = 32;
// The height of new row records unless the sheet's DEFROWHEIGHT gives one between 1 and 8192.
constexpr uint16_t kDefaultRowHeight = 0x00FF;
// A ROW record is a 4-byte header plus a 16-byte body; DbCellBody measures its first cell offset
// from the end of the block's first ROW record.
constexpr size_t kRowRecordSize = 4 + 16;
// Subtracting this turns a serial of the 1900 count into one of the 1904 count: serial 45000
// becomes 43538, and 1462 becomes 0.
constexpr double k1904Offset = 1462; // day 0 of the 1904 count in the 1900 count

// Takes `a` by value so callers can pass it with std::move and append repeatedly without copying
// the accumulated bytes.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One complete record, header and body, as a standalone byte string to be inserted or
// concatenated.
Bytes RecordBytes(uint16_t type, const Bytes& body)
{
    Bytes r;
    AppendRecord(r, type, body);
    return r;
}

// The record types that each put one or more cells at a row and column; RunOf reads the row,
// columns and format offsets of each of them.
bool IsCellRecord(uint16_t type)
{
    switch (type) {
    case rtBlank:
    case rtMulBlank:
    case rtNumber:
    case rtRk:
    case rtMulRk:
    case rtLabelSst:
    case rtLabel:
    case rtRString:
    case rtBoolErr:
    case rtFormula:
        return true;
    default:
        return false;
    }
}

// The records of a sheet's cell table: rows, cells and what belongs to them.
bool IsCellTableRecord(uint16_t type)
{
    // Besides cells, these are the records found inside the cell table. ScanCells sets tableEnd
    // after each one, and PlaceRow extends a block's cellsEnd over them.
    return IsCellRecord(type) || type == rtRow || type == rtDbCell || type == rtString || type == rtShrFmla ||
           type == rtArray || type == rtTable;
}

// The cells one record gives: its row and its first and last column, each
// cell's format at `xfAt + xfStep * i`.
struct CellRun {
    // With xfStep 0, every column of the run reads its format at offset 4, which is the single
    // format field of a one-cell record.
    uint16_t row = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    size_t xfAt = 4;
    size_t xfStep = 0;
};

CellRun RunOf(const Record& r)
{
    // Row at offset 0 and column at offset 2; a one-cell record has its first and last column
    // equal.
    CellRun run{Get16(r.body, 0), Get16(r.body, 2), Get16(r.body, 2), 4, 0};
    if (r.type == rtMulRk || r.type == rtMulBlank) {
        // MULRK entries are a 2-byte format plus a 4-byte RK value; MULBLANK entries are a 2-byte
        // format. The body is row (2), first column (2), the entries, and last column (2), hence
        // the 6.
        const size_t entry = r.type == rtMulRk ? 6 : 2;
        // At least one entry and a whole number of them, or the record is damaged.
        if (r.body.size() < 6 + entry || (r.body.size() - 6) % entry != 0)
            Damaged("cellules");
        run.last = Get16(r.body, r.body.size() - 2);
        // The stored last column must agree with the entry count. For example, a MULRK body of 24
        // bytes holds (24 − 6) / 6 = 3 entries, so first column 2 needs last column 4.
        if (size_t(run.first) + (r.body.size() - 6) / entry - 1 != run.last)
            Damaged("cellules");
        run.xfStep = entry;
    } else {
        Get16(r.body, 4); // every cell record holds its format
    }
    // Columns past 255 are treated as damage, which also keeps every column index within the
    // 256-entry arrays of SheetCells.
    if (run.last >= kWorkbookMaxColumns)
        Damaged("cellule au-delà de la colonne IV");
    return run;
}

// Shared and record strings are kept as UTF-16; text that cannot be converted counts as damage
// rather than being passed on.
std::string Utf8Of(const std::u16string& units)
{
    std::optional<std::string> utf8 = Utf8FromUtf16(units);
    if (!utf8)
        Damaged("texte");
    return *utf8;
}

// ---- A worksheet's cells -------------------------------------------------------------

struct HeaderCell {
    // A row-0 cell whose text lives in the shared string table, given by its index; `own` holds
    // LABEL or RSTRING text. Both stay empty for a cell that is not text.
    std::optional<uint32_t> shared; // a string of the table
    std::u16string own;             // a string of its record
};

// The text or number cell in the lowest row of a column seen so far (a later record at the same
// row wins), with its format. TableOf uses it to tell a date column from a number column.
struct LastValue {
    uint32_t row = 0;
    uint16_t xf = 0;
    bool number = false;
    bool any = false;
};

// What one pass over a sheet's records gathers: bounds of the cells, row-0 texts, COLINFO formats,
// the first DIMENSIONS record, and the properties that decide how a row is appended. minRow,
// minColumn and maxColumn mean something only when anyCell is set.
struct SheetCells {
    uint32_t nextRow = 0; // 1 + the last row holding a cell
    bool anyCell = false;
    uint32_t minRow = 0;
    uint16_t minColumn = 0, maxColumn = 0;
    std::array<HeaderCell, kWorkbookMaxColumns> header{};
    std::array<std::optional<uint16_t>, kWorkbookMaxColumns> columnXf{};
    std::array<LastValue, kWorkbookMaxColumns> lastValue{};
    // Position of the first DIMENSIONS record; SetRange rewrites its 14-byte body in place.
    std::optional<size_t> dimensions;
    size_t dimensionsEnd = 0;
    bool isProtected = false;
    uint16_t rowHeight = kDefaultRowHeight;
    bool usesDbCells = false;
    size_t tableEnd = 0; // after the last record of the cell table; 0 without one
};

// Walks the sheet's records once. Structural records set their fields and return early; every cell
// record then widens the bounds and updates the header and last-value entries of each column it
// covers.
SheetCells ScanCells(std::span<const uint8_t> stream, const ListedSheet& sheet)
{
    SheetCells c;
    WalkSheet(stream, sheet, [&](const Record& r, size_t end) {
        if (IsCellTableRecord(r.type))
            c.tableEnd = end;
        switch (r.type) {
        case rtDimensions:
            // Only the first DIMENSIONS record counts; a later one is ignored, and a body shorter
            // than the 14 bytes SetRange rewrites is damage.
            if (!c.dimensions) {
                if (r.body.size() < 14)
                    Damaged("dimensions de feuille");
                c.dimensions = r.pos;
                c.dimensionsEnd = end;
            }
            return;
        case rtColInfo: {
            if (r.body.size() < 10)
                Damaged("colonnes");
            const uint16_t first = Get16(r.body, 0);
            // Clamping `last` to column 255 bounds the loop to the array. A range starting beyond
            // 255 then has first > last and sets nothing.
            const uint16_t last = std::min<uint16_t>(Get16(r.body, 2), kWorkbookMaxColumns - 1);
            for (uint32_t col = first; col <= last; ++col)
                c.columnXf[col] = Get16(r.body, 6);
            return;
        }
        case rtProtect:
            c.isProtected = Get16(r.body, 0) != 0;
            return;
        case rtDefRowHeight:
            // The height field sits at offset 2 of the body; 0 or a value above 8192 leaves the
            // default.
            if (const uint16_t height = Get16(r.body, 2); height > 0 && height <= 8192)
                c.rowHeight = height;
            return;
        case rtDbCell:
            c.usesDbCells = true;
            return;
        default:
            break;
        }
        if (!IsCellRecord(r.type))
            return;
        const CellRun run = RunOf(r);
        // The first cell seen sets the bounds outright, since anyCell is still false for it.
        c.minRow = c.anyCell ? std::min<uint32_t>(c.minRow, run.row) : run.row;
        c.minColumn = c.anyCell ? std::min(c.minColumn, run.first) : run.first;
        c.maxColumn = c.anyCell ? std::max(c.maxColumn, run.last) : run.last;
        c.anyCell = true;
        // One past the lowest-placed cell's row: with cells in rows 0 and 4, nextRow is 5, and
        // that is the row an append writes.
        c.nextRow = std::max<uint32_t>(c.nextRow, uint32_t(run.row) + 1);
        const bool number = r.type == rtNumber || r.type == rtRk || r.type == rtMulRk;
        const bool text = r.type == rtLabelSst || r.type == rtLabel || r.type == rtRString;
        for (uint32_t col = run.first; col <= run.last; ++col) {
            // Each record at row 0 clears the column's header entry first, so a later non-text
            // cell in that column leaves the header empty.
            if (run.row == 0) {
                HeaderCell& h = c.header[col];
                h = {};
                if (r.type == rtLabelSst) {
                    // A LABELSST body is row, column, format, then the 32-bit string index at
                    // offset 6.
                    h.shared = Get32(r.body, 6);
                } else if (text) {
                    // LABEL and RSTRING carry their text right after row, column and format.
                    size_t at = 6;
                    h.own = ReadString(r.body, at, false);
                }
            } else if (number || text) {
                LastValue& last = c.lastValue[col];
                if (!last.any || run.row >= last.row)
                    last = {run.row, Get16(r.body, run.xfAt + run.xfStep * (col - run.first)), number, true};
            }
        }
    });
    // SetRange needs the DIMENSIONS record to widen, so a sheet without one cannot take a row.
    if (!c.dimensions)
        Damaged("dimensions de feuille manquantes");
    return c;
}

// Where a new row of the cell table goes: rows are kept in blocks of at
// most 32 row records followed by their cells (and, in workbooks that
// index them, a DBCELL record pointing back at them).
struct Block {
    // Start of the block's first ROW record; a DBCELL offset is measured back to it.
    size_t firstRowPos = 0;
    size_t rowsEnd = 0;  // after its last row record
    size_t cellsEnd = 0; // after its last cell
    uint32_t rowCount = 0;
    uint32_t firstRow = 0;
    // Position of the DBCELL that closes the block, if any; PlaceCells replaces it with a body
    // sized for the block's new row count.
    std::optional<size_t> dbCell;
    size_t dbCellEnd = 0;
};

struct Placement {
    // ExistingRow: a ROW record for the new row already exists and only its column span is
    // widened. RowInBlock: a new ROW record goes at rowPos inside `block`. NewBlock: a ROW record,
    // its cells and possibly a DBCELL go at rowPos as a block of their own.
    enum class Kind { ExistingRow, RowInBlock, NewBlock } kind = Kind::NewBlock;
    Block block;
    size_t rowPos = 0; // ExistingRow: its record; RowInBlock: where the row record goes
};

// What holds the row `row` where one of `columns` would go, in words; empty when nothing does.
std::string RowHolder(const Record& r, uint32_t row, const std::vector<uint16_t>& columns)
{
    // True when the row lies in [firstRow, lastRow] and at least one of the row's non-empty
    // columns lies in [firstCol, lastCol].
    auto covers = [&](uint32_t firstRow, uint32_t lastRow, uint32_t firstCol, uint32_t lastCol) {
        return firstRow <= row && row <= lastRow && std::any_of(columns.begin(), columns.end(), [&](uint16_t col) {
                   return firstCol <= col && col <= lastCol;
               });
    };
    switch (r.type) {
    // MERGEDCELLS holds a 16-bit count, then per range first row, last row, first column, last
    // column, 2 bytes each, at 2 + 8 × i.
    case rtMergedCells: {
        const size_t count = Get16(r.body, 0);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = 2 + 8 * i;
            if (covers(Get16(r.body, at), Get16(r.body, at + 2), Get16(r.body, at + 4), Get16(r.body, at + 6)))
                return "des cellules fusionnées";
        }
        return {};
    }
    case rtNote:
        // A NOTE anchors to a single cell: row at offset 0, column at offset 2.
        return covers(Get16(r.body, 0), Get16(r.body, 0), Get16(r.body, 2), Get16(r.body, 2)) ? "un commentaire"
                                                                                              : std::string();
    case rtHLink:
        // HLINK gives a range: first row, last row, first column, last column.
        return covers(Get16(r.body, 0), Get16(r.body, 2), Get16(r.body, 4), Get16(r.body, 6)) ? "un lien hypertexte"
                                                                                              : std::string();
    default:
        return {};
    }
}

// Walks the sheet once, refusing if a merge, note or link already covers the new cells.
// Consecutive ROW records form a block that later cell-table records extend and a DBCELL closes.
// The first ROW record numbered at or after `row` decides an ExistingRow or RowInBlock placement;
// failing that, the last block or a new one is used.
Placement PlaceRow(std::span<const uint8_t> stream, const ListedSheet& sheet, const SheetCells& cells, uint32_t row,
                   const std::vector<uint16_t>& columns)
{
    std::optional<Placement> found;
    size_t foundBlock = 0, blockId = 0;
    std::optional<Block> current, last;
    bool afterRow = false;
    // Ends the open block. If the found row lies in it, the found placement takes the block as it
    // stood when complete, so its cellsEnd and DBCELL are known.
    auto close = [&] {
        if (!current)
            return;
        if (found && foundBlock == blockId)
            found->block = *current;
        last = current;
        current.reset();
    };
    WalkSheet(stream, sheet, [&](const Record& r, size_t end) {
        // The refusal happens before anything is written, so a covered row leaves the workbook
        // untouched.
        if (const std::string holder = RowHolder(r, row, columns); !holder.empty())
            Refuse("la ligne " + std::to_string(row + 1) + " de la feuille " + Quoted(sheet.name) +
                   ", où irait la nouvelle ligne, contient déjà " + holder);
        if (r.type == rtRow) {
            if (r.body.size() < 16)
                Damaged("ligne");
            // A ROW record that does not follow another ROW record starts a new block; any block
            // still open (one not closed by a DBCELL) is closed first.
            if (!afterRow) {
                close();
                ++blockId;
                current = Block{r.pos, end, end, 0, Get16(r.body, 0), std::nullopt, 0};
            }
            ++current->rowCount;
            current->rowsEnd = current->cellsEnd = end;
            const uint16_t number = Get16(r.body, 0);
            // The first row record at or past the new row. An equal number means the row is
            // already formatted; a larger one means the new ROW record goes just before it,
            // keeping rows in order.
            if (!found && number >= row) {
                found = Placement{
                    number == row ? Placement::Kind::ExistingRow : Placement::Kind::RowInBlock, {}, r.pos};
                foundBlock = blockId;
            }
            afterRow = true;
            return;
        }
        afterRow = false;
        // A DBCELL ends its block. One seen with no block open is ignored.
        if (r.type == rtDbCell && current) {
            current->dbCell = r.pos;
            current->dbCellEnd = end;
            close();
        } else if (IsCellTableRecord(r.type) && current) {
            current->cellsEnd = end;
        }
    });
    // The last block may end without a DBCELL when the stream ends.
    close();
    if (found)
        return *found;
    // After every row: at the end of the last block while it has room for
    // one more row of its 32, else in a block of its own.
    if (last && last->rowCount < kRowsPerBlock && last->firstRow / kRowsPerBlock == row / kRowsPerBlock)
        return Placement{Placement::Kind::RowInBlock, *last, last->rowsEnd};
    Placement p;
    // A new block goes after the last cell-table record, or right after DIMENSIONS when the sheet
    // has no cell table.
    p.rowPos = cells.tableEnd ? cells.tableEnd : cells.dimensionsEnd;
    return p;
}

// ---- Changing the stream --------------------------------------------------------------

// Byte ranges of the stream replaced by new bytes (an insertion replaces
// none), applied at once; positions of the old stream then map to the new.
class Edits {
public:
    // Returns the edit's number, through which NewAt and BytesOf find its bytes after Apply.
    size_t Insert(size_t at, Bytes bytes) { return Replace(at, 0, std::move(bytes)); }
    size_t Replace(size_t at, size_t removed, Bytes bytes)
    {
        m_edits.push_back({at, removed, std::move(bytes), 0});
        return m_edits.size() - 1;
    }

    // Apply must run before Map or NewAt: it sorts the edits into m_order and records where each
    // edit's bytes start in the new stream.
    Bytes Apply(std::span<const uint8_t> stream)
    {
        // By position; insertions before a replacement at the same place,
        // and in the order they were asked otherwise.
        m_order.resize(m_edits.size());
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        std::stable_sort(m_order.begin(), m_order.end(), [this](size_t a, size_t b) {
            const Edit& x = m_edits[a];
            const Edit& y = m_edits[b];
            // At the same position, an insertion sorts before a replacement. This is what puts new
            // cells inserted at a block's cellsEnd ahead of the DBCELL replaced at that same
            // offset. Insertions at one position keep the order they were asked in, by the stable
            // sort.
            return x.at != y.at ? x.at < y.at : (x.removed == 0) > (y.removed == 0);
        });
        Bytes out;
        size_t from = 0;
        for (size_t i : m_order) {
            Edit& e = m_edits[i];
            // `from` is where the previous edit's removed range ended, so a replacement starting
            // inside an earlier one is refused. Two insertions at one position both pass, since
            // neither removes anything.
            if (e.at < from || e.at + e.removed > stream.size())
                Refuse("modification du classeur impossible (parties qui se chevauchent)");
            out.insert(out.end(), stream.begin() + long(from), stream.begin() + long(e.at));
            e.newAt = out.size();
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            from = e.at + e.removed;
        }
        out.insert(out.end(), stream.begin() + long(from), stream.end());
        return out;
    }

    // Where a position of the old stream lies in the new one: the same byte
    // of a record kept, the start of what replaced a record.
    size_t Map(size_t pos) const
    {
        int64_t delta = 0;
        for (size_t i : m_order) {
            const Edit& e = m_edits[i];
            if (e.at > pos)
                break;
            if (e.removed == 0 || e.at + e.removed <= pos) {
                delta += int64_t(e.bytes.size()) - int64_t(e.removed);
                continue;
            }
            // A position inside a replaced record lands at the same byte of the replacement, or at
            // its last byte when the replacement is shorter.
            return e.newAt + std::min(pos - e.at, e.bytes.size());
        }
        return size_t(int64_t(pos) + delta);
    }

    size_t NewAt(size_t edit) const { return m_edits[edit].newAt; }
    const Bytes& BytesOf(size_t edit) const { return m_edits[edit].bytes; }

private:
    struct Edit {
        size_t at;
        size_t removed;
        Bytes bytes;
        size_t newAt;
    };
    std::vector<Edit> m_edits;
    std::vector<size_t> m_order;
};

// The cell formats the new cells use, found among the workbook's or added
// to it.
class CellFormats {
public:
    CellFormats(std::span<const uint8_t> stream, const Globals& g) : m_stream(stream), m_g(g) { }

    uint16_t General()
    {
        if (!m_general) {
            // The default cell format of every workbook, when it is one.
            constexpr uint16_t kDefaultXf = 15;
            // XF 15 is used only if it is a cell XF whose number format shows as General;
            // otherwise an XF over format 0 is found or added (or over a new "General" format when
            // the workbook gave number 0 another kind).
            m_general = m_g.IsCellXf(kDefaultXf) && m_g.KindOfXf(kDefaultXf) == NumberFormatKind::General
                            ? kDefaultXf
                            : FindOrAdd(Xf(FormatOf(0, NumberFormatKind::General, u"General"), false));
        }
        return *m_general;
    }
    uint16_t Date()
    {
        if (!m_date) {
            // Only date formats the workbook lists whose kind, by the workbook's own FORMAT
            // records first, is Date.
            std::vector<uint16_t> ids;
            for (uint16_t id : m_g.dateFormats)
                if (KindOfFormat(id) == NumberFormatKind::Date)
                    ids.push_back(id);
            for (uint16_t id : ids)
                if (const std::optional<uint16_t> xf = Find(Xf(id, false)); xf && !m_date)
                    m_date = xf;
            if (!m_date)
                m_date = Add(Xf(ids.empty() ? NewFormat(kDateFormat) : ids.front(), false));
        }
        return *m_date;
    }
    uint16_t Text()
    {
        if (!m_text)
            m_text = FindOrAdd(Xf(FormatOf(kTextFormatId, NumberFormatKind::Text, u"@"), false));
        return *m_text;
    }

    const std::vector<Bytes>& NewFormats() const { return m_newFormats; }
    const std::vector<Bytes>& NewXfs() const { return m_newXfs; }

private:
    // What a number format of the workbook shows, its own records first.
    NumberFormatKind KindOfFormat(uint16_t id) const
    {
        auto it = m_g.formats.find(id);
        return it != m_g.formats.end() ? it->second : ClassifyBuiltInFormat(id);
    }
    // The built-in format, unless the workbook gave its number to another
    // kind of format: then a format of its own, added.
    uint16_t FormatOf(uint16_t builtIn, NumberFormatKind kind, std::u16string_view text)
    {
        // If the workbook's own FORMAT record reuses the built-in number for another kind, a new
        // format with the given text is added instead.
        return KindOfFormat(builtIn) == kind ? builtIn : NewFormat(text);
    }
    uint16_t NewFormat(std::u16string_view text)
    {
        // New ids start after both kDateFormatId and the highest id the workbook uses, one more
        // per format already added. For example, if the workbook's highest id is 200 and that is
        // at or above kDateFormatId, the first new id is 201 and the second 202.
        const uint32_t id = std::max<uint32_t>(kDateFormatId, m_g.maxFormatId + 1) + uint32_t(m_newFormats.size());
        if (id > 0xFFFF)
            Refuse("le classeur a trop de formats de nombre pour en ajouter un");
        m_newFormats.push_back(Body().U16(uint16_t(id)).Raw(UnicodeString(text, false)).Get());
        return uint16_t(id);
    }

    // Existing XFs are compared byte for byte with the candidate body, skipping style XFs; an XF's
    // number is its position in xfPos. New XFs are searched after them, numbered from
    // xfPos.size().
    std::optional<uint16_t> Find(const Bytes& body) const
    {
        for (size_t i = 0; i < m_g.xfPos.size(); ++i) {
            const size_t at = m_g.xfPos[i] + 4;
            // The 16-bit length in the record header must match before the bodies are compared.
            if (!m_g.xfIsStyle[i] && Get16(m_stream, m_g.xfPos[i] + 2) == body.size() &&
                std::equal(body.begin(), body.end(), m_stream.begin() + long(at)))
                return uint16_t(i);
        }
        for (size_t i = 0; i < m_newXfs.size(); ++i)
            if (m_newXfs[i] == body)
                return uint16_t(m_g.xfPos.size() + i);
        return std::nullopt;
    }
    uint16_t FindOrAdd(const Bytes& body)
    {
        const std::optional<uint16_t> xf = Find(body);
        return xf ? *xf : Add(body);
    }
    uint16_t Add(Bytes body)
    {
        // Counts the XFs already added in this instance as well.
        if (m_g.xfPos.size() + m_newXfs.size() >= kMaxCellFormats)
            Refuse("le classeur a trop de formats de cellule pour en ajouter un");
        // A workbook whose globals count no font is taken as damaged before an XF is added to it.
        if (m_g.fonts == 0)
            Damaged("aucune police");
        m_newXfs.push_back(std::move(body));
        return uint16_t(m_g.xfPos.size() + m_newXfs.size() - 1);
    }

    std::span<const uint8_t> m_stream;
    const Globals& m_g;
    std::optional<uint16_t> m_general, m_date, m_text;
    std::vector<Bytes> m_newFormats;
    std::vector<Bytes> m_newXfs;
};

// A string as the table stores it: its length, flags and characters.
Bytes StringEntry(std::u16string_view s)
{
    // Characters take one byte each when FitsOneByte allows, two otherwise. The entry is count
    // (2), flag (1), characters: "abc" takes 2 + 1 + 3 = 6 bytes.
    const bool high = !FitsOneByte(s);
    return Body().U16(uint16_t(s.size())).U8(high ? 1 : 0).Raw(Characters(s, high)).Get();
}

// Records that carry the strings on after a record whose body is `last`:
// each string goes whole into the record that has room for it, or begins
// the next one (no string of a cell is longer than a record holds).
std::vector<Bytes> CarryStrings(Bytes& last, const std::vector<std::u16string>& strings)
{
    std::vector<Bytes> more;
    Bytes* current = &last;
    for (const std::u16string& s : strings) {
        const Bytes entry = StringEntry(s);
        // A single entry over the record limit could not be placed whole anywhere.
        if (entry.size() > kMaxRecordBody)
            Refuse("texte trop long pour la table des chaînes");
        if (current->size() + entry.size() > kMaxRecordBody) {
            more.emplace_back();
            current = &more.back();
        }
        current->insert(current->end(), entry.begin(), entry.end());
    }
    return more;
}

// The SST record at `sstPos` of a stream and the bodies and places of its
// CONTINUE records.
struct StringTable {
    // Spans into the stream they were read from, so that stream must outlive them. bodies[0] is
    // the SST body itself; places[i] is where record i begins.
    std::vector<std::span<const uint8_t>> bodies;
    std::vector<size_t> places;
};

StringTable StringTableAt(std::span<const uint8_t> stream, size_t sstPos)
{
    StringTable t;
    Records records(stream, sstPos);
    t.places.push_back(sstPos);
    t.bodies.push_back(records.Next().body);
    while (records.PeekType() == rtContinue) {
        t.places.push_back(records.Pos());
        t.bodies.push_back(records.Next().body);
    }
    return t;
}

// A 2-byte bucket field plus 8 bytes per bucket, rounding up. If ExtSstBucket gave 8 for 20
// strings: 3 entries, 26 bytes.
size_t ExtSstBodySize(uint32_t unique)
{
    const uint32_t bucket = ExtSstBucket(unique);
    return 2 + 8 * size_t((unique + bucket - 1) / bucket);
}

// The index of the string table at `sstPos`: where every so many strings begin.
Bytes ExtSstBody(std::span<const uint8_t> stream, size_t sstPos)
{
    StringTable t = StringTableAt(stream, sstPos);
    const uint32_t unique = Get32(t.bodies[0], 4);
    const uint32_t bucket = ExtSstBucket(unique);
    Body body;
    body.U16(ExtSstBucketField(bucket));
    // Strings begin at offset 8 of the SST body, after the total and unique counts.
    StringTableWalk(t.bodies, 8).Walk(unique, [&](const SharedString& s) {
        if (s.index % bucket == 0)
            body.U32(uint32_t(t.places[s.piece] + 4 + s.offset)).U16(uint16_t(4 + s.offset)).U16(0);
    });
    return body.Get();
}

// The row block index record of a block: how far back its first row record
// lies, and where each row's first cell lies after the one before.
Bytes DbCellBody(std::span<const uint8_t> stream, size_t firstRowPos, size_t dbCellPos)
{
    std::vector<uint16_t> rows;
    std::vector<std::pair<uint16_t, size_t>> firstCells;
    Records records(stream, firstRowPos);
    // Only rows and cells between the block's first row and its DBCELL are read; a row's first
    // cell is its first cell record in stream order.
    while (records.Pos() < dbCellPos) {
        const Record r = records.Next();
        if (r.type != rtRow && !IsCellRecord(r.type))
            continue;
        const uint16_t row = Get16(r.body, 0);
        if (r.type == rtRow)
            rows.push_back(row);
        else if (std::none_of(firstCells.begin(), firstCells.end(), [row](const auto& f) { return f.first == row; }))
            firstCells.emplace_back(row, r.pos);
    }
    Body body;
    body.U32(uint32_t(dbCellPos - firstRowPos));
    // The first row's offset is measured from the end of the first ROW record. For example, a
    // first ROW at 1000 with cells at 1060 gives 1060 − 1020 = 40.
    size_t from = firstRowPos + kRowRecordSize;
    for (uint16_t row : rows) {
        auto it = std::find_if(firstCells.begin(), firstCells.end(), [row](const auto& f) { return f.first == row; });
        // A row with no cell gets offset 0, and the next row measures from the same point.
        const size_t at = it != firstCells.end() ? it->second : from;
        body.U16(uint16_t(std::min<size_t>(at >= from ? at - from : 0, 0xFFFF)));
        from = at;
    }
    return body.Get();
}

// Number and cell formats that new cells use, after the workbook's own.
void InsertFormats(Edits& edits, const Globals& g, const CellFormats& formats)
{
    if (!formats.NewFormats().empty()) {
        Bytes records;
        for (const Bytes& body : formats.NewFormats())
            records = Concat(std::move(records), RecordBytes(rtFormat, body));
        if (g.xfPos.empty())
            Damaged("aucun format de cellule");
        // New FORMAT records go after the workbook's last FORMAT record, or before the first XF
        // when it has none, so that they precede the XFs that name them.
        edits.Insert(g.formatEnd ? *g.formatEnd : g.xfPos.front(), std::move(records));
    }
    if (!formats.NewXfs().empty()) {
        Bytes records;
        for (const Bytes& body : formats.NewXfs())
            records = Concat(std::move(records), RecordBytes(rtXf, body));
        // New XFs go right after the existing ones, which makes their numbers those CellFormats
        // handed out.
        edits.Insert(g.xfEnd, std::move(records));
    }
}

// A position of the old stream kept in the new one at `at`, set to where it now points.
void Repoint(Bytes& out, const Edits& edits, size_t at)
{
    // Reads the old position stored at `at` in the new stream and writes its mapped value back.
    PutField<uint32_t>(out, at, uint32_t(edits.Map(Get32(out, at))));
}

// Where each listed sheet begins, and the row index of each but `except`.
void RepointSheets(Bytes& out, const Edits& edits, const Structure& s, const ListedSheet* except)
{
    // A BOUNDSHEET body begins with the 32-bit offset of its sheet's substream; +4 skips the
    // record header.
    for (const ListedSheet& listed : s.sheets)
        Repoint(out, edits, edits.Map(listed.listPos) + 4);
    for (const ListedSheet& listed : s.sheets) {
        if (!listed.index || &listed == except)
            continue;
        const size_t at = edits.Map(*listed.index);
        const size_t size = Get16(out, at + 2);
        // Record offset 16 is body offset 12, the DEFCOLWIDTH position; the DBCELL positions
        // follow. A 24-byte body repoints record offsets 16, 20 and 24. An index of another shape
        // is left alone.
        if (size >= 16 && (size - 16) % 4 == 0)
            for (size_t e = 16; e < 4 + size; e += 4)
                Repoint(out, edits, at + e);
    }
}

// The index of a string table whose strings stay: where they begin may have moved.
void RepointStringIndex(Bytes& out, const Edits& edits, const Globals& g)
{
    if (!g.extSst)
        return;
    const size_t at = edits.Map(*g.extSst);
    // EXTSST entries start at record offset 6, after the 2-byte bucket field; the first 4 bytes of
    // each 8-byte entry are an absolute position.
    for (size_t e = 6; e + 8 <= 4 + size_t(Get16(out, at + 2)); e += 8)
        Repoint(out, edits, at + e);
}

// One row appended to a worksheet: the edits of the stream it takes (its
// formats and strings in the globals, its range, row and cells in the
// sheet), applied at once, then every position that points into the
// stream set again to where the records now stand.
class RowAppend {
public:
    RowAppend(std::span<const uint8_t> stream, const Structure& s, size_t sheet, const SheetCells& cells,
              const std::vector<WorkbookCell>& row, std::vector<uint16_t> columns,
              std::unordered_map<std::u16string, uint32_t> strings, std::vector<std::u16string> added)
        : m_stream(stream), m_s(s), m_g(s.g), m_sheet(s.sheets[sheet]), m_c(cells), m_row(cells.nextRow), m_cells(row),
          m_columns(std::move(columns)), m_strings(std::move(strings)), m_added(std::move(added)),
          m_formats(stream, s.g), m_place(PlaceRow(stream, m_sheet, cells, m_row, m_columns))
    {
    }

    Bytes Run()
    {
        // CellRecords must come first: it counts m_references for a new string table and makes
        // m_formats add any XF the cells need, both of which the next steps write.
        const Bytes cells = CellRecords();
        InsertFormats(m_edits, m_g, m_formats);
        AddStrings();
        SetRange();
        // PlaceCells decides m_newDbCell, which KeepRowIndex uses to size the row index, so the
        // order of these two steps matters.
        PlaceCells(cells);
        KeepRowIndex();
        Bytes out = m_edits.Apply(m_stream);
        // This sheet's own index is skipped here, because RepointRowIndex rebuilds it in full.
        RepointSheets(out, m_edits, m_s, &m_sheet);
        RepointStrings(out);
        RepointRowIndex(out);
        return out;
    }

private:
    // The new cells, each with the format its column gives it or the driver's own.
    Bytes CellRecords()
    {
        Bytes records;
        for (uint16_t col : m_columns) {
            const WorkbookCell& cell = m_cells[col];
            // The column's own format where it suits the value; the driver's otherwise.
            const std::optional<uint16_t> listed = m_c.columnXf[col];
            // A column XF counts only when it is a cell XF; otherwise every value gets the
            // driver's own format.
            const bool hasColumnXf = listed && m_g.IsCellXf(*listed);
            const uint16_t columnXf = hasColumnXf ? *listed : 0;
            const NumberFormatKind kind = hasColumnXf ? m_g.KindOfXf(columnXf) : NumberFormatKind::General;
            auto either = [&](bool columnFits, uint16_t (CellFormats::*own)()) {
                return hasColumnXf && columnFits ? columnXf : (m_formats.*own)();
            };
            const Body at = Body().U16(uint16_t(m_row)).U16(col);
            switch (cell.kind) {
            case WorkbookCell::Kind::Text: {
                // Text keeps a Text or General column format; a column formatted for dates or
                // numbers would show text under the wrong format, so General is used instead.
                const uint16_t xf = either(kind == NumberFormatKind::Text || kind == NumberFormatKind::General,
                                           &CellFormats::General);
                ++m_references;
                records = Concat(std::move(records),
                                 RecordBytes(rtLabelSst, Body(at).U16(xf).U32(m_strings.at(Units(cell.text))).Get()));
                break;
            }
            case WorkbookCell::Kind::Date: {
                const uint16_t xf = either(kind == NumberFormatKind::Date, &CellFormats::Date);
                // A 1904 workbook stores serials 1462 lower; a date before 1 January 1904 would
                // turn negative there and is refused.
                const double serial = m_g.dates1904 ? cell.number - k1904Offset : cell.number;
                if (serial < 0)
                    Refuse("ce classeur compte les jours depuis 1904 et ne peut pas tenir une date antérieure");
                records = Concat(std::move(records), RecordBytes(rtNumber, Body(at).U16(xf).F64(serial).Get()));
                break;
            }
            case WorkbookCell::Kind::Number: {
                const uint16_t xf = either(kind == NumberFormatKind::General || kind == NumberFormatKind::Other,
                                           &CellFormats::General);
                records = Concat(std::move(records), RecordBytes(rtNumber, Body(at).U16(xf).F64(cell.number).Get()));
                break;
            }
            case WorkbookCell::Kind::Empty:
                break;
            }
        }
        return records;
    }

    static std::u16string Units(const std::string& utf8) { return Utf16FromUtf8(utf8).value_or(std::u16string()); }

    // The new strings after the last one of the table (a table of their own
    // before the globals end in a workbook without one), the index of the
    // table left for when the positions are known.
    void AddStrings()
    {
        // When every text already has a plain string in the table, the table stays as it is and
        // only its index positions are repointed later.
        if (m_added.empty())
            return;
        if (m_g.sstPieces.empty()) {
            // A new table counts its references and unique strings from the start, so
            // RepointStrings only updates an existing table.
            Bytes body = Body().U32(m_references).U32(uint32_t(m_added.size())).Get();
            const std::vector<Bytes> more = CarryStrings(body, m_added);
            Bytes records = RecordBytes(rtSst, body);
            for (const Bytes& next : more)
                records = Concat(std::move(records), RecordBytes(rtContinue, next));
            records = Concat(std::move(records),
                             RecordBytes(rtExtSst, Bytes(ExtSstBodySize(uint32_t(m_added.size())))));
            // The new table goes right before the globals' EOF record.
            m_newSst = m_edits.Insert(m_g.eofPos, std::move(records));
            return;
        }
        // New strings go at the end of the table's last piece (SST or last CONTINUE), so every
        // existing string keeps its index.
        Records records(m_stream, m_g.sstPieces.back());
        const Record last = records.Next();
        Bytes body(last.body.begin(), last.body.end());
        const std::vector<Bytes> more = CarryStrings(body, m_added);
        Bytes replacement = RecordBytes(last.type, body);
        for (const Bytes& next : more)
            replacement = Concat(std::move(replacement), RecordBytes(rtContinue, next));
        m_edits.Replace(last.pos, 4 + last.body.size(), std::move(replacement));
        if (m_g.extSst)
            m_extSst = m_edits.Replace(
                *m_g.extSst, m_g.extSstEnd - *m_g.extSst,
                RecordBytes(rtExtSst, Bytes(ExtSstBodySize(m_g.sstUnique + uint32_t(m_added.size())))));
    }

    // The sheet's range grows over the row (and over any cell it missed).
    void SetRange()
    {
        // The DIMENSIONS body holds first row (32 bits), row after the last (32), first column
        // (16), column after the last (16).
        const size_t at = *m_c.dimensions + 4;
        Bytes body(m_stream.begin() + long(at), m_stream.begin() + long(at + 14));
        const uint32_t oldFirst = Get32(body, 0), oldEnd = Get32(body, 4);
        const uint16_t oldFirstCol = Get16(body, 8), oldEndCol = Get16(body, 10);
        uint32_t first = m_row, end = m_row + 1;
        uint16_t firstCol = m_columns.front(), endCol = uint16_t(m_columns.back() + 1);
        // An empty old range (end not past first) is not merged. For example, old rows 0–4 (end 5)
        // and columns 0–3 with a new row 5 over columns 1–4 give first 0, end 6, columns 0 to 5.
        if (oldEnd > oldFirst && oldEndCol > oldFirstCol) {
            first = std::min(first, oldFirst);
            end = std::max(end, oldEnd);
            firstCol = std::min(firstCol, oldFirstCol);
            endCol = std::max(endCol, oldEndCol);
        }
        // Cells the old range missed are included as well; no cell lies below m_row, so the end
        // row needs no widening.
        if (m_c.anyCell) {
            first = std::min(first, m_c.minRow);
            firstCol = std::min(firstCol, m_c.minColumn);
            endCol = std::max<uint16_t>(endCol, uint16_t(m_c.maxColumn + 1));
        }
        PutField<uint32_t>(body, 0, first);
        PutField<uint32_t>(body, 4, end);
        PutField<uint16_t>(body, 8, firstCol);
        PutField<uint16_t>(body, 10, endCol);
        m_edits.Replace(at, 14, std::move(body));
    }

    // The row record and the cells where the row goes; the block's DBCELL
    // left for when the positions are known.
    void PlaceCells(const Bytes& cells)
    {
        // Columns of the first and last non-empty cells; m_columns is ascending and, by Appended's
        // check, never empty.
        const uint16_t firstCol = m_columns.front(), endCol = uint16_t(m_columns.back() + 1);
        const Bytes rowRecord = RecordBytes(rtRow, Body()
                                                       .U16(uint16_t(m_row))
                                                       .U16(firstCol)
                                                       .U16(endCol)
                                                       .U16(m_c.rowHeight)
                                                       .U16(0)
                                                       .U16(0)
                                                       .U32(0x000F0100)
                                                       .Get());
        const Block& block = m_place.block;
        switch (m_place.kind) {
        // The existing ROW record keeps its height and flags; only its column span grows. Its body
        // is 16 bytes, as PlaceRow checked.
        case Placement::Kind::ExistingRow: {
            // A row formatted already: its own height and format stay.
            const size_t at = m_place.rowPos + 4;
            Bytes body(m_stream.begin() + long(at), m_stream.begin() + long(at + 16));
            const uint16_t oldFirst = Get16(body, 2), oldEnd = Get16(body, 4);
            PutField<uint16_t>(body, 2, oldEnd > oldFirst ? std::min(oldFirst, firstCol) : firstCol);
            PutField<uint16_t>(body, 4, oldEnd > oldFirst ? std::max(oldEnd, endCol) : endCol);
            m_edits.Replace(at, 16, std::move(body));
            // Cells go after the block's last cell. When that offset is also the block's DBCELL,
            // the insertion sorts before the replacement and stays inside the block.
            m_edits.Insert(block.cellsEnd, cells);
            break;
        }
        case Placement::Kind::RowInBlock: {
            const size_t rowEdit = m_edits.Insert(m_place.rowPos, rowRecord);
            // A new ROW record placed before the block's first one becomes the block's start, from
            // which its DBCELL must measure.
            if (m_place.rowPos == block.firstRowPos)
                m_blockStart = rowEdit;
            m_edits.Insert(block.cellsEnd, cells);
            break;
        }
        // A new block carries a zero-filled DBCELL for its one row (4-byte offset + one 2-byte
        // entry) only when the sheet already indexes its blocks. It has no existing DBCELL to
        // resize, hence the return.
        case Placement::Kind::NewBlock:
            m_newDbCell = m_c.usesDbCells;
            m_blockStart = m_edits.Insert(
                m_place.rowPos,
                Concat(Concat(rowRecord, cells), m_newDbCell ? RecordBytes(rtDbCell, Bytes(4 + 2)) : Bytes()));
            return;
        }
        if (block.dbCell) {
            // The block's DBCELL is replaced by a zero-filled body with one entry per row, one
            // more when a ROW record was added. Refill checks that size once the content is
            // computed.
            const uint32_t rows = block.rowCount + (m_place.kind == Placement::Kind::RowInBlock ? 1 : 0);
            m_dbCell = m_edits.Replace(*block.dbCell, block.dbCellEnd - *block.dbCell,
                                       RecordBytes(rtDbCell, Bytes(4 + 2 * size_t(rows))));
        }
    }

    // The sheet's row index, one entry longer for a new block.
    void KeepRowIndex()
    {
        if (!m_sheet.index)
            return;
        const Record r = Records(m_stream, *m_sheet.index).Next();
        // A zero-filled INDEX body, 4 bytes longer for a new block's DBCELL, to be filled by
        // RepointRowIndex; an index of unexpected shape is not replaced.
        if (r.body.size() >= 16 && (r.body.size() - 16) % 4 == 0)
            m_index = m_edits.Replace(r.pos, 4 + r.body.size(),
                                      RecordBytes(rtIndex, Bytes(r.body.size() + (m_newDbCell ? 4 : 0))));
    }

    // A record made again in place: exactly the size kept for it.
    static void Refill(Bytes& out, size_t recordAt, const Bytes& body)
    {
        if (Get16(out, recordAt + 2) != body.size())
            Refuse("la nouvelle ligne ne se relit pas comme elle a été écrite");
        std::copy(body.begin(), body.end(), out.begin() + long(recordAt + 4));
    }

    void RepointStrings(Bytes& out) const
    {
        if (!m_g.sstPieces.empty()) {
            // Map of the SST's own position gives the start of its replacement when the SST was
            // the piece rewritten.
            const size_t at = m_edits.Map(m_g.sstPieces.front()) + 4;
            // Adds the new references to the total count and sets the unique count to the old one
            // plus the added strings.
            PutField<uint32_t>(out, at, Get32(out, at) + m_references);
            PutField<uint32_t>(out, at + 4, m_g.sstUnique + uint32_t(m_added.size()));
        }
        if (m_extSst) {
            Refill(out, m_edits.NewAt(*m_extSst), ExtSstBody(out, m_edits.Map(m_g.sstPieces.front())));
        } else if (m_newSst) {
            const size_t sstAt = m_edits.NewAt(*m_newSst);
            const Bytes body = ExtSstBody(out, sstAt);
            // The new EXTSST record is the last of the inserted bytes, so its start is their end
            // minus its header and body.
            Refill(out, sstAt + m_edits.BytesOf(*m_newSst).size() - 4 - body.size(), body);
        } else {
            // With the table unchanged, only the absolute positions in its index move.
            RepointStringIndex(out, m_edits, m_g);
        }
    }

    void RepointRowIndex(Bytes& out) const
    {
        std::optional<size_t> newDbCell;
        if (m_newDbCell) {
            const size_t blockAt = m_edits.NewAt(*m_blockStart);
            // The new block's DBCELL is its last 10 bytes: a 4-byte header and a 6-byte body.
            newDbCell = blockAt + m_edits.BytesOf(*m_blockStart).size() - (4 + 6);
            Refill(out, *newDbCell, DbCellBody(out, blockAt, *newDbCell));
        }
        if (m_dbCell) {
            // The block's start is the new ROW record when one became its first, otherwise the old
            // first row's mapped position.
            const size_t firstRow = m_blockStart ? m_edits.NewAt(*m_blockStart)
                                                 : m_edits.Map(m_place.block.firstRowPos);
            const size_t at = m_edits.NewAt(*m_dbCell);
            Refill(out, at, DbCellBody(out, firstRow, at));
        }
        if (!m_index)
            return;
        const Record old = Records(m_stream, *m_sheet.index).Next();
        const uint32_t oldFirst = Get32(old.body, 4), oldEnd = Get32(old.body, 8);
        std::vector<uint32_t> blocks;
        // Old DBCELL positions mapped to the new stream; a replaced DBCELL maps to the start of
        // its replacement.
        for (size_t e = 16; e < old.body.size(); e += 4)
            blocks.push_back(uint32_t(m_edits.Map(Get32(old.body, e))));
        if (newDbCell)
            blocks.insert(std::upper_bound(blocks.begin(), blocks.end(), uint32_t(*newDbCell)), uint32_t(*newDbCell));
        Body body;
        // Keeps the first 4 bytes, widens the row range to take m_row (or starts it at m_row when
        // the old range is empty), then gives the mapped DEFCOLWIDTH position and the DBCELL
        // positions.
        body.U32(Get32(old.body, 0))
            .U32(oldEnd > oldFirst ? std::min(oldFirst, m_row) : m_row)
            .U32(std::max(oldEnd, m_row + 1))
            .U32(uint32_t(m_edits.Map(Get32(old.body, 12))));
        for (uint32_t at : blocks)
            body.U32(at);
        Refill(out, m_edits.NewAt(*m_index), body.Get());
    }

    std::span<const uint8_t> m_stream;
    const Structure& m_s;
    const Globals& m_g;
    const ListedSheet& m_sheet;
    const SheetCells& m_c;
    const uint32_t m_row;
    const std::vector<WorkbookCell>& m_cells;
    const std::vector<uint16_t> m_columns;
    const std::unordered_map<std::u16string, uint32_t> m_strings;
    const std::vector<std::u16string> m_added;
    CellFormats m_formats;
    const Placement m_place;
    Edits m_edits;
    // Each new text cell adds one, whether its string is new or already in the table.
    uint32_t m_references = 0; // new uses of the table's strings
    // Edits whose content waits for the positions.
    std::optional<size_t> m_newSst, m_extSst, m_blockStart, m_dbCell, m_index;
    bool m_newDbCell = false;
};

// A worksheet added after every sheet, holding no cell: the cell formats
// its columns name in the globals, its entry at the end of the sheet list
// (and of the tab ids), its substream after the last one; then every
// position that points into the stream set again.
Bytes AddEmptySheet(std::span<const uint8_t> stream, const Structure& s, const std::string& name,
                    const std::vector<ColumnFormat>& formats)
{
    CellFormats cellFormats(stream, s.g);
    WorksheetFormats xfs;
    // General is always resolved; date and text XFs only when some column asks for them, so no XF
    // is added that goes unused.
    xfs.general = cellFormats.General();
    if (std::find(formats.begin(), formats.end(), ColumnFormat::Date) != formats.end())
        xfs.date = cellFormats.Date();
    if (std::find(formats.begin(), formats.end(), ColumnFormat::Text) != formats.end())
        xfs.text = cellFormats.Text();
    WorkbookSheet sheet;
    sheet.name = name;
    sheet.columnFormats = formats;
    // The sheet has no rows, so its string lookup always answers 0.
    const Bytes substream = WriteWorksheetStream(sheet, xfs, false, [](const std::u16string&) { return 0u; });

    Edits edits;
    InsertFormats(edits, s.g, cellFormats);
    const std::u16string units = Utf16FromUtf8(name).value_or(std::u16string());
    const size_t listed = edits.Insert(
        s.g.sheetListEnd, RecordBytes(rtBoundSheet, Body().U32(0).U8(0).U8(0).Raw(UnicodeString(units, true)).Get()));
    if (s.g.tabId) {
        const Record r = Records(stream, *s.g.tabId).Next();
        Body ids;
        uint16_t last = 0;
        // Copies every tab id and appends one more than the highest. For example, ids 1, 2, 3
        // become 1, 2, 3, 4.
        for (size_t at = 0; at + 2 <= r.body.size(); at += 2) {
            last = std::max(last, Get16(r.body, at));
            ids.U16(Get16(r.body, at));
        }
        if (last == 0xFFFF)
            Damaged("numéros des feuilles");
        edits.Replace(r.pos, 4 + r.body.size(), RecordBytes(rtTabId, ids.U16(uint16_t(last + 1)).Get()));
    }
    // After the globals and after the furthest-reaching sheet substream, whatever the order of the
    // sheet list.
    size_t after = s.g.end;
    for (const ListedSheet& other : s.sheets)
        after = std::max(after, other.end);
    const size_t added = edits.Insert(after, substream);

    Bytes out = edits.Apply(stream);
    // The new sheet is not in s.sheets, so only the existing ones are repointed here; its own
    // offset is set on the next line.
    RepointSheets(out, edits, s, nullptr);
    PutField<uint32_t>(out, edits.NewAt(listed) + 4, uint32_t(edits.NewAt(added)));
    RepointStringIndex(out, edits, s.g);
    return out;
}

} // namespace

// ---- The editor ---------------------------------------------------------------------

struct WorkbookEditor::Impl {
    // A copy of the document as read; Written copies it again for each result, so this one never
    // changes.
    CompoundDocument doc;
    Bytes stream;
    Structure s;

    // The texts of the strings of the table at those indexes.
    std::unordered_map<uint32_t, std::u16string> Strings(const std::vector<uint32_t>& wanted) const
    {
        std::unordered_map<uint32_t, std::u16string> found;
        // With no string table or nothing wanted, the table is not walked at all.
        if (s.g.sstPieces.empty() || wanted.empty())
            return found;
        StringTable t = StringTableAt(stream, s.g.sstPieces.front());
        StringTableWalk(t.bodies, 8).Walk(s.g.sstUnique, [&](const SharedString& str) {
            // Only the requested indexes are kept; an index not found is left absent for the
            // caller to detect.
            if (std::find(wanted.begin(), wanted.end(), str.index) != wanted.end())
                found.emplace(str.index, std::u16string(str.text));
        });
        return found;
    }

    // The indexes of the plain strings (no formatting, no phonetic data) of
    // the table that read as one of `texts`.
    std::unordered_map<std::u16string, uint32_t> Plain(const std::vector<std::u16string>& texts) const
    {
        std::unordered_map<std::u16string, uint32_t> found;
        if (s.g.sstPieces.empty() || texts.empty())
            return found;
        StringTable t = StringTableAt(stream, s.g.sstPieces.front());
        StringTableWalk(t.bodies, 8).Walk(s.g.sstUnique, [&](const SharedString& str) {
            // Strings with formatting runs or extra phonetic bytes are passed over, so a new cell
            // never points at one. When the same text appears twice, emplace keeps the first
            // index.
            if (str.runs == 0 && str.extraBytes == 0 && std::find(texts.begin(), texts.end(), str.text) != texts.end())
                found.emplace(std::u16string(str.text), str.index);
        });
        return found;
    }

    const ListedSheet& Worksheet(size_t sheet) const
    {
        // Refuses an index out of range as well as a sheet that is not a worksheet.
        if (sheet >= s.sheets.size() || !IsWorksheet(s.sheets[sheet]))
            Refuse("ce n'est pas une feuille de calcul");
        return s.sheets[sheet];
    }

    WorkbookEditor::Table TableOf(size_t sheet) const
    {
        using Table = WorkbookEditor::Table;
        // Reads the header from row 0 and each column's type from its format or last value;
        // nextRow tells where an append will go.
        const SheetCells c = ScanCells(stream, Worksheet(sheet));
        Table t;
        t.nextRow = c.nextRow;

        std::vector<uint32_t> wanted;
        for (const HeaderCell& h : c.header)
            if (h.shared)
                wanted.push_back(*h.shared);
        const auto strings = Strings(wanted);
        for (size_t col = 0; col < kWorkbookMaxColumns; ++col) {
            const HeaderCell& h = c.header[col];
            std::u16string text;
            if (h.shared) {
                auto it = strings.find(*h.shared);
                if (it == strings.end())
                    Damaged("chaîne partagée inconnue en " + CellName(0, uint16_t(col)));
                text = it->second;
            } else {
                text = h.own;
            }
            // The header grows to the last column with text, leaving gaps as empty names. Texts in
            // columns 0 and 2 give {"a", "", "c"}.
            if (!text.empty()) {
                t.header.resize(col);
                t.header.push_back(Utf8Of(text));
            }

            ColumnFormat format = ColumnFormat::General;
            const std::optional<uint16_t> xf = c.columnXf[col];
            // A COLINFO format counts only when it is a cell XF; without one the column is treated
            // as General.
            const NumberFormatKind columnKind = xf && s.g.IsCellXf(*xf) ? s.g.KindOfXf(*xf) : NumberFormatKind::General;
            const LastValue& last = c.lastValue[col];
            // A Date column format decides outright. A General column is a date column when its
            // lowest number cell is formatted as a date.
            if (columnKind == NumberFormatKind::Date ||
                (columnKind == NumberFormatKind::General && last.any && last.number &&
                 s.g.KindOfXf(last.xf) == NumberFormatKind::Date))
                format = ColumnFormat::Date;
            else if (columnKind == NumberFormatKind::Text)
                format = ColumnFormat::Text;
            // Formats are kept only up to the last non-General column, gaps filled with General,
            // like the header.
            if (format != ColumnFormat::General) {
                t.formats.resize(col, ColumnFormat::General);
                t.formats.push_back(format);
            }
        }
        return t;
    }

    // The stream with `cells` as the worksheet's next row.
    Bytes Appended(size_t sheetIndex, const std::vector<WorkbookCell>& cells) const
    {
        const ListedSheet& sheet = Worksheet(sheetIndex);
        const SheetCells c = ScanCells(stream, sheet);
        // Row 65536 would be past the last row the format holds.
        if (c.nextRow >= kWorkbookMaxRows)
            Refuse("la feuille " + Quoted(sheet.name) + " est pleine (65536 lignes)");
        if (c.isProtected)
            Refuse("la feuille " + Quoted(sheet.name) + " est protégée contre les modifications");
        // Checked before the loop so every column index fits the 16-bit column field.
        if (cells.size() > kWorkbookMaxColumns)
            Refuse("plus de 256 colonnes");
        std::vector<uint16_t> columns;
        std::vector<std::u16string> texts;
        for (size_t col = 0; col < cells.size(); ++col) {
            const WorkbookCell& cell = cells[col];
            if (cell.IsEmpty())
                continue;
            columns.push_back(uint16_t(col));
            if (cell.kind == WorkbookCell::Kind::Text) {
                const std::optional<std::u16string> units = Utf16FromUtf8(cell.text);
                if (!units || units->size() > kWorkbookMaxTextUnits)
                    Refuse("texte de cellule mal formé ou de plus de 4096 caractères");
                // Each distinct text is listed once, so one new string serves every cell that
                // repeats it.
                if (std::find(texts.begin(), texts.end(), *units) == texts.end())
                    texts.push_back(*units);
            } else if (!std::isfinite(cell.number)) {
                Refuse("un nombre de cellule n'est pas fini");
            }
        }
        if (columns.empty())
            Refuse("la nouvelle ligne est vide");

        // The strings: those the table holds already, then the new ones.
        std::unordered_map<std::u16string, uint32_t> strings = Plain(texts);
        std::vector<std::u16string> added;
        for (const std::u16string& text : texts)
            if (!strings.count(text)) {
                // New strings are numbered after the table's existing unique ones, in the order
                // they first occur; AddStrings appends them in that same order.
                strings.emplace(text, s.g.sstUnique + uint32_t(added.size()));
                added.push_back(text);
            }
        Bytes out =
            RowAppend(stream, s, sheetIndex, c, cells, std::move(columns), std::move(strings), std::move(added)).Run();

        // What was written reads as it should before it goes anywhere.
        const Structure again = ReadStructure(out);
        // The new stream is read again: the sheet count must be unchanged and the sheet's next row
        // must be one further on.
        if (again.sheets.size() != s.sheets.size() || ScanCells(out, again.sheets[sheetIndex]).nextRow != c.nextRow + 1)
            Refuse("la nouvelle ligne ne se relit pas comme elle a été écrite");

        return out;
    }

    // The whole file with its workbook stream replaced.
    std::vector<uint8_t> Written(Bytes changed) const
    {
        // The editor's document stays as read; each result is written from a fresh copy.
        CompoundDocument changedDoc = doc;
        changedDoc.ReplaceStream(u"Workbook", std::move(changed));
        try {
            return changedDoc.Write();
        } catch (const CompoundFileError& e) {
            // A failure of the compound-file writer is reported as a refusal like the others.
            Refuse(e.what());
        }
    }
};

WorkbookEditor::WorkbookEditor(std::span<const uint8_t> file) : m(std::make_unique<Impl>())
{
    // A file starting with "PK" is a zip container, which is how the newer format is packed.
    if (file.size() >= 2 && file[0] == 'P' && file[1] == 'K')
        Refuse("c'est un classeur Excel 2007 ou plus récent (.xlsx), pas un classeur Excel 97-2003");
    if (!HasCompoundFileSignature(file))
        Refuse("ce n'est pas un classeur Excel 97-2003 (.xls)");
    try {
        m->doc = CompoundDocument::Read(file);
    } catch (const CompoundFileError& e) {
        Refuse(e.what());
    }
    // Excel 97-2003 keeps the workbook in a stream named "Workbook"; an Excel 5.0/95 file names it
    // "Book".
    const Bytes* stream = m->doc.Stream(u"Workbook");
    if (!stream) {
        if (m->doc.Stream(u"Book"))
            Refuse("c'est un classeur Excel 5.0/95, pas un classeur Excel 97-2003");
        Refuse("ce document ne contient pas de classeur");
    }
    // The stream is copied out of the document, so edits work on their own bytes.
    m->stream = *stream;
    m->s = ReadStructure(m->stream);
    // A password to modify it: the owner keeps it from changes.
    if (m->s.g.writeProtected)
        Refuse("classeur protégé en écriture par un mot de passe");
}

WorkbookEditor::~WorkbookEditor() = default;

size_t WorkbookEditor::SheetCount() const
{
    return m->s.sheets.size();
}

std::optional<size_t> WorkbookEditor::FindWorksheet(std::string_view utf8) const
{
    // Only worksheets are matched, by name regardless of case; the first match wins.
    for (size_t i = 0; i < m->s.sheets.size(); ++i)
        if (IsWorksheet(m->s.sheets[i]) && SameNameIgnoringCase(m->s.sheets[i].name, utf8))
            return i;
    return std::nullopt;
}

WorkbookEditor::Table WorkbookEditor::TableOf(size_t sheet) const
{
    return m->TableOf(sheet);
}

std::vector<uint8_t> WorkbookEditor::AppendRow(size_t sheet, const std::vector<WorkbookCell>& cells) const
{
    // Builds on the editor's original stream every time, so two calls do not accumulate: each
    // returns the file with one row added.
    return m->Written(m->Appended(sheet, cells));
}

std::optional<size_t> WorkbookEditor::FindSheet(std::string_view utf8) const
{
    // Every kind of sheet is matched here, so AddSheet refuses a name that any sheet already
    // bears.
    for (size_t i = 0; i < m->s.sheets.size(); ++i)
        if (SameNameIgnoringCase(m->s.sheets[i].name, utf8))
            return i;
    return std::nullopt;
}

std::vector<uint8_t> WorkbookEditor::AddSheet(const std::string& name, const std::vector<std::string>& header,
                                              const std::vector<ColumnFormat>& formats) const
{
    // The user locked the sheets as they are: rows may still be added to
    // them (unless a sheet is protected too), sheets may not.
    if (m->s.g.structureProtected)
        Refuse("la structure du classeur est protégée contre l'ajout de feuilles");
    if (const std::string problem = SheetNameProblem(name); !problem.empty())
        Refuse(problem);
    // Compared regardless of case against every sheet, worksheet or not.
    if (FindSheet(name))
        Refuse("deux feuilles porteraient le nom " + Quoted(name));
    // Formats may be fewer than columns; the columns left over take General.
    if (header.empty() || header.size() > kWorkbookMaxColumns || formats.size() > header.size())
        Refuse("un tableau a de 1 à 256 colonnes");
    std::vector<WorkbookCell> names;
    for (const std::string& column : header) {
        // TableOf reads an empty name as a gap, so an empty one could never read back as given.
        if (column.empty())
            Refuse("un nom de colonne est vide");
        names.push_back(WorkbookCell::Text(column));
    }

    // The sheet first, then its names as its first row.
    Impl added;
    added.doc = m->doc;
    // The new sheet goes last in the list, so its index is the old sheet count.
    added.stream = AddEmptySheet(m->stream, m->s, name, formats);
    added.s = ReadStructure(added.stream);
    const size_t sheet = m->s.sheets.size();
    if (added.s.sheets.size() != sheet + 1 || added.s.sheets[sheet].name != name)
        Refuse("la nouvelle feuille ne se relit pas comme elle a été écrite");
    Impl named;
    named.doc = m->doc;
    // The header is appended as row 0 of the new, empty sheet through the same path as any row.
    named.stream = added.Appended(sheet, names);
    named.s = ReadStructure(named.stream);
    // The names read back as a table must equal those given; every name is non-empty, so the
    // header TableOf returns has the same length.
    if (named.TableOf(sheet).header != header)
        Refuse("la nouvelle feuille ne se relit pas comme elle a été écrite");
    return named.Written(std::move(named.stream));
}
