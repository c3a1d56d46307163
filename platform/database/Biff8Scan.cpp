// Scanning a workbook stream record by record before a reading library is
// let at it: what the driver cannot keep is refused, and damage found.

#include "platform/database/Biff8.h"

#include "platform/database/Biff8Records.h"
#include "platform/database/Biff8Structure.h"
#include "platform/database/WorkbookText.h"

#include <algorithm>

namespace {

using namespace biff8;

// The number format of a cell format, for a cell or a column that names it.
NumberFormatKind KindOfXf(const Globals& g, uint32_t xf)
{
    if (xf >= g.xfFormat.size())
        Damaged("format de cellule inconnu");
    return g.KindOfXf(xf);
}

// What the driver cannot keep, by record type; empty for what it can.
const char* UnkeptContent(uint16_t type)
{
    switch (type) {
    case rtFormula:
    case rtArray:
    case rtShrFmla:
    case rtTable:
    case rtString:
        return "formules";
    case rtMergedCells:
        return "cellules fusionnées";
    case rtBoolErr:
        return "valeurs logiques ou d'erreur";
    case rtRString:
        return "texte enrichi";
    // A drawing container alone (which some programs write in every
    // sheet) holds nothing; the objects in it have records of their own.
    case rtNote:
    case rtObj:
    case rtTxo:
        return "commentaires ou objets dessinés";
    case rtHLink:
        return "liens hypertextes";
    case rtDv:
    case rtDval:
        return "validations de données";
    case rtCondFmt:
    case rtCf:
    case rtCondFmt12:
    case rtCf12:
        return "mises en forme conditionnelles";
    case rtAutoFilter:
    case rtAutoFilterInfo:
    case rtFilterMode:
        return "filtres";
    default:
        return nullptr;
    }
}

// Records of the globals and records of a sheet, which a reading library
// takes wherever they stand: each must stay in its own part.
bool IsGlobalsRecord(uint16_t type)
{
    switch (type) {
    case rtBoundSheet:
    case rtSst:
    case rtExtSst:
    case rtXf:
    case rtFont:
    case rtFormat:
    case rtStyle:
    case rtCodePage:
    case rtDateMode:
    case rtFilePass:
    case rtName:
    case rtWindow1:
    case rtTabId:
        return true;
    default:
        return false;
    }
}

bool IsSheetRecord(uint16_t type)
{
    switch (type) {
    case rtDimensions:
    case rtRow:
    case rtNumber:
    case rtRk:
    case rtMulRk:
    case rtLabelSst:
    case rtLabel:
    case rtRString:
    case rtBlank:
    case rtMulBlank:
    case rtBoolErr:
    case rtFormula:
    case rtColInfo:
        return true;
    default:
        return false;
    }
}

// A record of type 0 is none of the format's; the reading library takes it
// for the end of the stream, and reads the sheets after it wrongly.
void RefuseUntyped(const Record& r)
{
    if (r.type == 0)
        Damaged("enregistrement sans type");
}

[[noreturn]] void RefuseContent(const char* what)
{
    Refuse(std::string("le classeur contient des ") + what + ", que l'exportation ne peut pas conserver");
}

// What the globals hold beyond what the structure reads: each record must
// be one of the globals', and none what the driver cannot keep.
void CheckGlobals(std::span<const uint8_t> stream, const Globals& g)
{
    if (g.sstRichText)
        Refuse("texte enrichi, que l'exportation ne peut pas conserver");
    if (g.sstLongestPieces > 2)
        Refuse("texte de plus de 4096 caractères, que l'exportation ne peut pas relire");
    Records records(stream);
    while (records.Pos() < g.end) {
        const Record r = records.Next();
        RefuseUntyped(r);
        if (IsSheetRecord(r.type))
            Damaged("enregistrement de feuille parmi ceux du classeur");
        if (r.type == rtName)
            RefuseContent("noms définis");
    }
}

// A listed sheet that is a worksheet the reading library takes.
void CheckWorksheet(const ListedSheet& sheet)
{
    const uint16_t kind = sheet.bofKind;
    if (sheet.kind != 0 || kind == 0x0020 || kind == 0x0040 || kind == 0x0006)
        Refuse("feuille de graphique ou de macros, que l'exportation ne peut pas conserver");
    if (kind != kWorksheetSubstream)
        Refuse("début de feuille inattendu");
    if (sheet.holdsSubstreams)
        Damaged("feuille imbriquée");
}

class SheetScan {
public:
    // `rangeCells` counts the cells of the used ranges of the sheets so far.
    SheetScan(const Globals& g, ScannedSheet& sheet, size_t streamSize, size_t& rangeCells)
        : m_g(g), m_sheet(sheet), m_streamSize(streamSize), m_rangeCells(rangeCells)
    {
    }

    void Run(std::span<const uint8_t> stream, const ListedSheet& listed)
    {
        WalkSheet(stream, listed, [this](const Record& r, size_t) { Visit(r); });
        // Every worksheet states its range, which the reading library relies on.
        if (!m_bDimensions)
            Damaged("dimensions de feuille manquantes");
        RefuseCellsGivenTwice();
    }

private:
    void Visit(const Record& r)
    {
        RefuseUntyped(r);
        if (const char* what = UnkeptContent(r.type))
            RefuseContent(what);
        if (IsGlobalsRecord(r.type))
            Damaged("enregistrement du classeur dans une feuille");
        switch (r.type) {
        case rtDimensions:
            Dimensions(r.body);
            break;
        case rtColInfo:
            ColumnInfo(r.body);
            break;
        case rtNumber:
        case rtRk:
            Cell(Get16(r.body, 0), Get16(r.body, 2), Get16(r.body, 4), true,
                 r.body.size() == (r.type == rtRk ? 10u : 14u));
            break;
        case rtLabelSst:
            Cell(Get16(r.body, 0), Get16(r.body, 2), Get16(r.body, 4), false, r.body.size() == 10);
            if (Get32(r.body, 6) >= m_g.sstUnique)
                Damaged("chaîne partagée inconnue");
            break;
        case rtLabel: {
            size_t at = 6;
            Cell(Get16(r.body, 0), Get16(r.body, 2), Get16(r.body, 4), false, true);
            ReadString(r.body, at, false);
            break;
        }
        case rtMulRk: {
            const CellRun run = RunOf(r.body, 6);
            for (size_t i = 0; i < run.count; ++i)
                Cell(run.row, uint16_t(run.first + i), Get16(r.body, 4 + 6 * i), true, true);
            break;
        }
        case rtBlank:
            Blank(Get16(r.body, 0), Get16(r.body, 2), r.body.size() == 6);
            break;
        case rtMulBlank: {
            const CellRun run = RunOf(r.body, 2);
            for (size_t i = 0; i < run.count; ++i)
                Blank(run.row, uint16_t(run.first + i), true);
            break;
        }
        default:
            break;
        }
    }

    // One value a cell: the reading library, given a second one for a text
    // cell, loses the first text without freeing it.
    void RefuseCellsGivenTwice() const
    {
        std::vector<std::pair<uint32_t, uint16_t>> places;
        places.reserve(m_sheet.cells.size());
        for (const ScannedCell& cell : m_sheet.cells)
            places.emplace_back(cell.row, cell.column);
        std::sort(places.begin(), places.end());
        if (std::adjacent_find(places.begin(), places.end()) != places.end())
            Damaged("deux valeurs pour une cellule de la feuille " + Quoted(m_sheet.name));
    }

    // A record of several cells side by side in one row: the row, the first
    // column, entries of `entrySize` bytes, the last column.
    struct CellRun {
        uint16_t row = 0;
        uint16_t first = 0;
        size_t count = 0;
    };
    static CellRun RunOf(std::span<const uint8_t> body, size_t entrySize)
    {
        if (body.size() < 6 + entrySize || (body.size() - 6) % entrySize != 0)
            Damaged("cellules");
        CellRun run{Get16(body, 0), Get16(body, 2), (body.size() - 6) / entrySize};
        if (size_t(run.first) + run.count - 1 != Get16(body, body.size() - 2))
            Damaged("cellules");
        return run;
    }

    void Dimensions(std::span<const uint8_t> body)
    {
        if (m_bDimensions || body.size() != 14)
            Damaged("dimensions de feuille");
        m_bDimensions = true;
        m_rowBegin = Get32(body, 0);
        m_sheet.rowEnd = Get32(body, 4);
        m_columnBegin = Get16(body, 8);
        m_sheet.columnEnd = Get16(body, 10);
        if (m_sheet.rowEnd > kWorkbookMaxRows || m_sheet.columnEnd > kWorkbookMaxColumns ||
            m_rowBegin > m_sheet.rowEnd || m_columnBegin > m_sheet.columnEnd)
            Damaged("dimensions de feuille");
        // A reading library holds the whole range at once: no more cells than
        // the limit, and no more than the stream could fill.
        const size_t cells = size_t(m_sheet.rowEnd) * m_sheet.columnEnd;
        m_rangeCells += cells;
        if (!RangesFitReader(m_rangeCells, m_streamSize))
            Refuse("feuille trop grande pour être relue (" + std::to_string(cells) + " cellules)");
    }

    void ColumnInfo(std::span<const uint8_t> body)
    {
        if (body.size() < 10)
            Damaged("colonnes");
        const uint16_t first = Get16(body, 0);
        const uint16_t last = std::min<uint16_t>(Get16(body, 2), kWorkbookMaxColumns - 1);
        if (first > last)
            return;
        ColumnFormat format = ColumnFormat::General;
        switch (KindOfXf(m_g, Get16(body, 6))) {
        case NumberFormatKind::General:
            return;
        case NumberFormatKind::Text:
            format = ColumnFormat::Text;
            break;
        case NumberFormatKind::Date:
            format = ColumnFormat::Date;
            break;
        case NumberFormatKind::Other:
            Refuse("format de nombre de colonne autre que texte ou date, que l'exportation ne peut pas conserver");
        }
        if (m_sheet.columnFormats.size() <= last)
            m_sheet.columnFormats.resize(size_t(last) + 1, ColumnFormat::General);
        std::fill(m_sheet.columnFormats.begin() + first, m_sheet.columnFormats.begin() + last + 1, format);
    }

    void InRange(uint32_t row, uint16_t column, bool wellSized)
    {
        if (!wellSized)
            Damaged("cellule");
        if (!m_bDimensions || row < m_rowBegin || row >= m_sheet.rowEnd || column < m_columnBegin ||
            column >= m_sheet.columnEnd)
            Damaged("cellule hors des dimensions de la feuille");
    }

    void Blank(uint32_t row, uint16_t column, bool wellSized) { InRange(row, column, wellSized); }

    void Cell(uint32_t row, uint16_t column, uint16_t xf, bool number, bool wellSized)
    {
        InRange(row, column, wellSized);
        const NumberFormatKind kind = KindOfXf(m_g, xf);
        ScannedCell cell{row, column, ScannedCell::Kind::Text};
        if (number) {
            if (kind == NumberFormatKind::Date)
                cell.kind = ScannedCell::Kind::Date;
            else if (kind == NumberFormatKind::General)
                cell.kind = ScannedCell::Kind::Number;
            else
                Refuse("format de nombre autre que la date en " + CellName(row, column) +
                       ", que l'exportation ne peut pas conserver");
        }
        m_sheet.cells.push_back(cell);
    }

    const Globals& m_g;
    ScannedSheet& m_sheet;
    size_t m_streamSize;
    size_t& m_rangeCells;
    bool m_bDimensions = false;
    uint32_t m_rowBegin = 0;
    uint16_t m_columnBegin = 0;
};

} // namespace

bool RangesFitReader(size_t cells, size_t streamBytes)
{
    return cells <= kWorkbookMaxCells && cells <= std::max<size_t>(65536, 4 * streamBytes);
}

NumberFormatKind ClassifyBuiltInFormat(uint16_t ifmt)
{
    if (ifmt == 0)
        return NumberFormatKind::General;
    if (ifmt == kTextFormatId)
        return NumberFormatKind::Text;
    if (ifmt >= 14 && ifmt <= 17)
        return NumberFormatKind::Date;
    return NumberFormatKind::Other;
}

NumberFormatKind ClassifyNumberFormat(std::u16string_view format)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    std::u16string f;
    for (char16_t c : format)
        f.push_back(lower(c));
    if (f == u"general")
        return NumberFormatKind::General;
    if (f == u"@")
        return NumberFormatKind::Text;
    bool date = false, time = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char16_t c = f[i];
        if (c == u'"') {
            const size_t close = f.find(u'"', i + 1);
            i = close == std::u16string::npos ? f.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown as it stands
        } else if (c == u'[') {
            const size_t close = f.find(u']', i + 1);
            const std::u16string_view inside = std::u16string_view(f).substr(
                i + 1, close == std::u16string::npos ? 0 : close - i - 1);
            if (!inside.empty() && inside.find_first_not_of(u"hms") == std::u16string_view::npos)
                time = true; // elapsed hours, minutes or seconds
            i = close == std::u16string::npos ? f.size() : close;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'a' && (f.compare(i, 5, u"am/pm") == 0 || f.compare(i, 3, u"a/p") == 0)) {
            time = true;
        } else if (c == u'y' || c == u'd' || c == u'm' || c == u'e' || c == u'g' || c == u'b') {
            date = true;
        }
    }
    return date && !time ? NumberFormatKind::Date : NumberFormatKind::Other;
}

ScannedWorkbook ScanBiff8Stream(std::span<const uint8_t> stream)
{
    const Structure structure = ReadStructure(stream);
    const Globals& g = structure.g;
    CheckGlobals(stream, g);

    ScannedWorkbook book;
    size_t rangeCells = 0;
    size_t next = g.end;
    for (const ListedSheet& listed : structure.sheets) {
        // Each sheet follows the one before, where the sheet list says it begins.
        if (listed.begin != next)
            Damaged("position de feuille");
        next = listed.end;
        CheckWorksheet(listed);
        for (const ScannedSheet& other : book.sheets)
            if (SameNameIgnoringCase(other.name, listed.name))
                Damaged("deux feuilles portent le nom " + Quoted(listed.name));
        ScannedSheet sheet;
        sheet.name = listed.name;
        sheet.hidden = listed.hidden;
        SheetScan(g, sheet, stream.size(), rangeCells).Run(stream, listed);
        book.sheets.push_back(std::move(sheet));
    }
    book.streamEnd = next;
    for (size_t pos : g.xfPos)
        book.numberFormatFields.push_back(pos + 4 + 2);
    book.dates1904 = g.dates1904;
    return book;
}
