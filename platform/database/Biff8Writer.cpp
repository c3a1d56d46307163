// Writing the workbook stream: the globals, the shared strings and one
// worksheet per sheet, from a Workbook.

#include "platform/database/Biff8.h"

#include "platform/database/Biff8Records.h"
#include "platform/database/WorkbookText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace {

using namespace biff8;

// Builds a complete BIFF8 workbook stream from a Workbook, or a single worksheet substream.
// WriteBiff8Stream first checks the book with Prepare, then writes fixed globals and one
// BOUNDSHEET per sheet with a zero offset. Next it writes every sheet into its own buffer, so
// SharedStrings learns every text cell's string; the SST and EXTSST then close the globals. Each
// sheet is then appended, with its start offset patched into its BOUNDSHEET. WriteSheet emits
// column info, dimensions, row blocks with their cells, the window and EOF, in that order.
constexpr uint16_t kColumnWidth = 14 * 256; // in 1/256 of a character
constexpr uint32_t kRowsPerBlock = 32;

// A growing byte buffer; Pos is the offset at which the next record will start, used for
// BOUNDSHEET offsets and EXTSST positions.
class Stream {
public:
    void Record(uint16_t type, const Bytes& body) { AppendRecord(m_out, type, body); }
    void Record(uint16_t type, const Body& body) { Record(type, body.Get()); }
    void Record(uint16_t type) { AppendRecord(m_out, type, {}); }
    size_t Pos() const { return m_out.size(); }
    Bytes& Out() { return m_out; }

private:
    Bytes m_out;
};

// Converts to UTF-16 code units and throws with what prefixed when the UTF-8 is malformed.
std::u16string Units(const std::string& utf8, const char* what)
{
    std::optional<std::u16string> units = Utf16FromUtf8(utf8);
    if (!units)
        throw WorkbookError(std::string(what) + " : texte UTF-8 mal formé");
    return *units;
}

// Only the substream kind varies; the version and every other field are fixed.
Bytes Bof(uint16_t substream)
{
    return Body().U16(kBiff8).U16(substream).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x00000006).Get();
}

// Every field but the weight is fixed.
Bytes Font(uint16_t weight)
{
    return Body()
        .U16(200) // 10 points, in twentieths
        .U16(0)
        .U16(0x7FFF) // the window text colour
        .U16(weight)
        .U16(0)
        .U8(0)
        .U8(0)
        .U8(0)
        .U8(0)
        .Raw(UnicodeString(u"Arial", true))
        .Get();
}

// The shared strings: the SST record and as many CONTINUE records as the
// strings need, then the index of every eighth (or so) string for readers
// that look one up by its stream position.
class SharedStrings {
public:
    // Every call counts a use, but only the first sight of a string adds it; for "a", "b", "a" it
    // returns 0, 1, 0, with three uses and two unique strings. m_strings points at the map's keys,
    // whose nodes do not move when the map rehashes.
    uint32_t Index(const std::u16string& s)
    {
        ++m_total;
        auto [it, added] = m_index.try_emplace(s, uint32_t(m_strings.size()));
        if (added)
            m_strings.push_back(&it->first);
        return it->second;
    }

    void Write(Stream& out) const
    {
        // Every perBucket-th string, counting from the first, opens an EXTSST bucket.
        const uint32_t perBucket = ExtSstBucket(uint32_t(m_strings.size()));
        std::vector<std::pair<uint32_t, uint16_t>> buckets;

        // The SST body opens with the count of uses, then the count of unique strings.
        Bytes body = Body().U32(m_total).U32(uint32_t(m_strings.size())).Get();
        uint16_t type = rtSst;
        size_t recordStart = out.Pos();
        // The first flush writes the SST and later ones write CONTINUE records; recordStart then
        // moves to where the next record begins.
        auto flush = [&] {
            out.Record(type, body);
            body.clear();
            type = rtContinue;
            recordStart = out.Pos();
        };
        for (size_t i = 0; i < m_strings.size(); ++i) {
            const std::u16string& s = *m_strings[i];
            // The whole string, continued parts included, uses two bytes per unit as soon as any
            // unit does not fit in one byte.
            const bool high = !FitsOneByte(s);
            const size_t unit = high ? 2 : 1;
            // The string's header and first character stay in one record.
            if (kMaxRecordBody - body.size() < 3 + unit)
                flush();
            if (i % perBucket == 0)
                buckets.emplace_back(uint32_t(recordStart + 4 + body.size()), uint16_t(4 + body.size()));
            le::Append<uint16_t>(body, uint16_t(s.size()));
            body.push_back(high ? 1 : 0);
            size_t done = 0;
            while (done < s.size()) {
                // Counted in whole characters, so a two-byte string leaves one odd byte unused.
                size_t room = (kMaxRecordBody - body.size()) / unit;
                if (room == 0) {
                    // A continued string starts its record again with its flags.
                    flush();
                    body.push_back(high ? 1 : 0);
                    // After the flush, the body holds only the flag byte.
                    room = (kMaxRecordBody - 1) / unit;
                }
                const size_t n = std::min(room, s.size() - done);
                const Bytes chars = Characters(std::u16string_view(s).substr(done, n), high);
                body.insert(body.end(), chars.begin(), chars.end());
                done += n;
            }
        }
        // Writes the last record; with no strings at all, the SST holds only its two counts.
        flush();

        Body ext;
        // The bucket size comes first, then 8 bytes per bucket: position, offset and a zero.
        ext.U16(ExtSstBucketField(perBucket));
        for (const auto& [position, offset] : buckets)
            ext.U32(position).U16(offset).U16(0);
        out.Record(rtExtSst, ext);
    }

private:
    std::unordered_map<std::u16string, uint32_t> m_index;
    std::vector<const std::u16string*> m_strings;
    uint32_t m_total = 0;
};

// columns is the length of the widest row; sheet points into the Workbook, which must outlive the
// prepared list.
struct PreparedSheet {
    std::u16string name;
    const WorkbookSheet* sheet = nullptr;
    size_t columns = 0;
};

// Writes the sheet's substream; gives the cells of its used range.
size_t WriteSheet(Stream& out, const PreparedSheet& prepared, bool first, const WorksheetFormats& xfs,
                  const std::function<uint32_t(const std::u16string&)>& strings)
{
    const WorkbookSheet& sheet = *prepared.sheet;
    out.Record(rtBof, Bof(kWorksheetSubstream));
    out.Record(rtDefColWidth, Body().U16(8));

    // Writes a COLINFO for every column that is used or formatted, whichever reaches further; the
    // column's format picks its XF.
    const size_t formatted = std::max(prepared.columns, sheet.columnFormats.size());
    for (size_t c = 0; c < formatted; ++c) {
        const ColumnFormat format = sheet.FormatOf(c);
        const uint16_t xf = format == ColumnFormat::Date   ? xfs.date
                            : format == ColumnFormat::Text ? xfs.text
                                                           : xfs.general;
        out.Record(rtColInfo, Body().U16(uint16_t(c)).U16(uint16_t(c)).U16(kColumnWidth).U16(xf).U16(0).U16(0));
    }

    // The used range.
    uint32_t firstRow = 0, rowEnd = 0;
    uint16_t firstColumn = 0xFFFF, columnEnd = 0;
    bool any = false;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
            if (sheet.rows[r][c].IsEmpty())
                continue;
            if (!any)
                firstRow = uint32_t(r);
            any = true;
            rowEnd = uint32_t(r + 1);
            firstColumn = std::min(firstColumn, uint16_t(c));
            columnEnd = std::max(columnEnd, uint16_t(c + 1));
        }
    }
    // With no cells, the range is all zeros rather than starting at column 0xFFFF.
    if (!any)
        firstColumn = 0;
    out.Record(rtDimensions, Body().U32(firstRow).U32(rowEnd).U16(firstColumn).U16(columnEnd).U16(0));

    // Rows in blocks of 32: the row records of a block, then its cells.
    for (uint32_t block = firstRow; block < rowEnd; block += kRowsPerBlock) {
        const uint32_t blockEnd = std::min(rowEnd, block + kRowsPerBlock);
        for (uint32_t r = block; r < blockEnd; ++r) {
            const auto& row = sheet.rows[r];
            auto firstCell = std::find_if(row.begin(), row.end(), [](const WorkbookCell& c) { return !c.IsEmpty(); });
            if (firstCell == row.end())
                continue;
            auto lastCell = std::find_if(row.rbegin(), row.rend(), [](const WorkbookCell& c) { return !c.IsEmpty(); });
            out.Record(rtRow, Body()
                                  .U16(uint16_t(r))
                                  .U16(uint16_t(firstCell - row.begin()))
                                  .U16(uint16_t(row.rend() - lastCell))
                                  .U16(0x00FF)
                                  .U16(0)
                                  .U16(0)
                                  .U32(0x000F0100));
        }
        // Cells follow in row and then column order, and empty cells write nothing.
        for (uint32_t r = block; r < blockEnd; ++r) {
            const auto& row = sheet.rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                const WorkbookCell& cell = row[c];
                switch (cell.kind) {
                case WorkbookCell::Kind::Empty:
                    break;
                case WorkbookCell::Kind::Text: {
                    // Text gets the text XF only in a Text column; in a Date column it gets the
                    // general XF.
                    const uint16_t xf = sheet.FormatOf(c) == ColumnFormat::Text ? xfs.text : xfs.general;
                    const uint32_t index = strings(Units(cell.text, "texte d'une cellule"));
                    out.Record(rtLabelSst, Body().U16(uint16_t(r)).U16(uint16_t(c)).U16(xf).U32(index));
                    break;
                }
                case WorkbookCell::Kind::Number:
                case WorkbookCell::Kind::Date: {
                    // Date cells always take the date XF, and numbers always take the general XF,
                    // whatever their column's format.
                    const uint16_t xf = cell.kind == WorkbookCell::Kind::Date ? xfs.date : xfs.general;
                    out.Record(rtNumber, Body().U16(uint16_t(r)).U16(uint16_t(c)).U16(xf).F64(cell.number));
                    break;
                }
                }
            }
        }
    }

    // The options field differs only for the sheet passed as first; WriteWorksheetStream sets it
    // from selected.
    out.Record(rtWindow2, Body().U16(first ? 0x06B6 : 0x00B6).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U16(0).U16(0));
    out.Record(rtEof);
    // Counts cells from A1 to the range's end, not from its first cell: with rowEnd 6 and
    // columnEnd 4 it returns 24.
    return size_t(rowEnd) * columnEnd;
}

// What the writer refuses before it writes anything.
std::vector<PreparedSheet> Prepare(const Workbook& book)
{
    if (book.sheets.empty())
        throw WorkbookError("un classeur contient au moins une feuille");
    if (book.sheets.size() > 4096)
        throw WorkbookError("trop de feuilles dans un classeur");
    std::vector<PreparedSheet> prepared;
    for (const WorkbookSheet& sheet : book.sheets) {
        if (const std::string problem = SheetNameProblem(sheet.name); !problem.empty())
            throw WorkbookError(problem);
        // Each name is compared without case against every name before it, so the first repeat is
        // reported.
        for (const PreparedSheet& other : prepared)
            if (SameNameIgnoringCase(sheet.name, other.sheet->name))
                throw WorkbookError("deux feuilles portent le nom " + Quoted(sheet.name));
        if (sheet.rows.size() > kWorkbookMaxRows)
            throw WorkbookError("la feuille " + Quoted(sheet.name) + " dépasse 65536 lignes");
        if (sheet.columnFormats.size() > kWorkbookMaxColumns)
            throw WorkbookError("la feuille " + Quoted(sheet.name) + " dépasse 256 colonnes");
        size_t columns = 0;
        for (const auto& row : sheet.rows) {
            if (row.size() > kWorkbookMaxColumns)
                throw WorkbookError("la feuille " + Quoted(sheet.name) + " dépasse 256 colonnes");
            for (const WorkbookCell& cell : row) {
                if (cell.kind == WorkbookCell::Kind::Text) {
                    const std::u16string units = Units(cell.text, "texte d'une cellule");
                    // Lengths are counted in UTF-16 units, not in UTF-8 bytes.
                    if (units.empty() || units.size() > kWorkbookMaxTextUnits)
                        throw WorkbookError("un texte de cellule est vide ou dépasse 4096 caractères");
                } else if (!cell.IsEmpty() && !std::isfinite(cell.number)) {
                    throw WorkbookError("un nombre de cellule n'est pas fini");
                } else if (cell.kind == WorkbookCell::Kind::Date && cell.number < 61) {
                    // Before March 1900 the format's day numbers and the calendar's differ.
                    throw WorkbookError("une date est antérieure à mars 1900");
                }
            }
            // Only rows that passed every check widen the column count.
            columns = std::max(columns, row.size());
        }
        prepared.push_back({Units(sheet.name, "nom de feuille"), &sheet, columns});
    }
    return prepared;
}

} // namespace

// Returns the first problem found, in the order of these checks, or an empty string when the name
// is acceptable.
std::string SheetNameProblem(std::string_view utf8)
{
    const std::optional<std::u16string> units = Utf16FromUtf8(utf8);
    if (!units)
        return "le nom de feuille n'est pas un texte UTF-8 valable";
    const std::string quoted = Quoted(utf8);
    if (units->empty())
        return "un nom de feuille ne peut pas être vide";
    if (units->size() > kWorkbookMaxSheetNameUnits)
        return "le nom de feuille " + quoted + " dépasse 31 caractères";
    const std::u16string forbidden(kWorkbookSheetNameForbidden.begin(), kWorkbookSheetNameForbidden.end());
    if (units->find_first_of(forbidden) != std::u16string::npos)
        return "le nom de feuille " + quoted + " contient un des caractères : \\ / ? * [ ]";
    if (units->front() == u'\'' || units->back() == u'\'')
        return "le nom de feuille " + quoted + " commence ou finit par une apostrophe";
    for (char16_t c : *units)
        if (c < 0x20)
            return "le nom de feuille " + quoted + " contient un caractère de contrôle";
    return {};
}

std::vector<uint8_t> WriteBiff8Stream(const Workbook& book)
{
    const std::vector<PreparedSheet> sheets = Prepare(book);
    Stream out;

    out.Record(rtBof, Bof(kGlobalsSubstream));
    out.Record(rtInterfaceHdr, Body().U16(0x04B0));
    out.Record(rtMms, Body().U16(0));
    out.Record(rtInterfaceEnd);
    {
        Body access;
        access.Raw(UnicodeString(u"Kalvor", false));
        Bytes padded = access.Get();
        // Pads the body with spaces to a fixed 112 bytes.
        padded.resize(112, 0x20);
        out.Record(rtWriteAccess, padded);
    }
    out.Record(rtCodePage, Body().U16(1200));
    out.Record(rtDsf, Body().U16(0));
    {
        Body tabs;
        // Lists the tab ids 1 to n in sheet order.
        for (size_t i = 0; i < sheets.size(); ++i)
            tabs.U16(uint16_t(i + 1));
        out.Record(rtTabId, tabs);
    }
    out.Record(rtWindowProtect, Body().U16(0));
    out.Record(rtProtect, Body().U16(0));
    out.Record(rtPassword, Body().U16(0));
    out.Record(rtWindow1, Body().U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258));
    out.Record(rtBackup, Body().U16(0));
    out.Record(rtHideObj, Body().U16(0));
    out.Record(rtDateMode, Body().U16(0));
    out.Record(rtPrecision, Body().U16(1));
    out.Record(rtRefreshAll, Body().U16(0));
    out.Record(rtBookBool, Body().U16(0));
    // Fonts 0 to 3 and 5: the format never uses index 4.
    for (int i = 0; i < 5; ++i)
        out.Record(rtFont, Font(400));
    out.Record(rtFormat, Body().U16(kDateFormatId).Raw(UnicodeString(kDateFormat, false)));
    // The 15 style XFs put the three cell XFs at indices 15, 16 and 17.
    for (int i = 0; i < 15; ++i)
        out.Record(rtXf, Xf(0, true));
    out.Record(rtXf, Xf(0, false));
    out.Record(rtXf, Xf(kDateFormatId, false));
    out.Record(rtXf, Xf(kTextFormatId, false));
    out.Record(rtStyle, Body().U16(0x8000).U8(0).U8(0xFF));

    std::vector<size_t> offsetFields;
    for (const PreparedSheet& sheet : sheets) {
        // The offset is the first field of the body, just after the 4-byte record header; its
        // position is kept for patching.
        offsetFields.push_back(out.Pos() + 4);
        out.Record(rtBoundSheet,
                   Body().U32(0).U8(sheet.sheet->hidden ? 1 : 0).U8(0).Raw(UnicodeString(sheet.name, true)));
    }

    // The sheets are written first so that the strings they use are known,
    // then put after the globals they belong behind.
    SharedStrings strings;
    std::vector<Bytes> sheetStreams;
    std::vector<size_t> ranges;
    for (size_t i = 0; i < sheets.size(); ++i) {
        Stream sheetOut;
        // Every sheet uses the default WorksheetFormats, and only the first sheet is passed as
        // first.
        ranges.push_back(WriteSheet(sheetOut, sheets[i], i == 0, WorksheetFormats{},
                                    [&strings](const std::u16string& s) { return strings.Index(s); }));
        sheetStreams.push_back(std::move(sheetOut.Out()));
    }
    // Written only after every sheet has been written, so the counts and indices are final.
    strings.Write(out);
    out.Record(rtEof);

    Bytes& bytes = out.Out();
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Before appending, the stream's size is where this sheet will start, so each sheet
        // directly follows the one before.
        PutField<uint32_t>(bytes, offsetFields[i], uint32_t(bytes.size()));
        bytes.insert(bytes.end(), sheetStreams[i].begin(), sheetStreams[i].end());
    }
    // What is written must read back.
    size_t rangeCells = 0;
    // The cells of all the used ranges, together with the stream's size, decide whether a reader
    // can take the workbook back.
    for (size_t cells : ranges)
        rangeCells += cells;
    if (!RangesFitReader(rangeCells, bytes.size()))
        throw WorkbookError("le classeur serait trop grand pour être relu (" + std::to_string(rangeCells) +
                            " cellules)");
    return bytes;
}

// Runs the same checks through a one-sheet Workbook but writes only the substream, with no globals
// and no SST. String indices come from stringIndex, and the range count is discarded.
std::vector<uint8_t> WriteWorksheetStream(const WorkbookSheet& sheet, const WorksheetFormats& xfs, bool selected,
                                          const std::function<uint32_t(const std::u16string&)>& stringIndex)
{
    const Workbook book{{sheet}};
    const std::vector<PreparedSheet> prepared = Prepare(book);
    Stream out;
    WriteSheet(out, prepared.front(), selected, xfs, stringIndex);
    return std::move(out.Out());
}
