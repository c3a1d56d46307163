// Reading the structure of a workbook stream: its globals and where its
// sheets stand.

#include "platform/database/Biff8Structure.h"

#include "platform/database/WorkbookText.h"

#include <algorithm>

namespace biff8 {

namespace {

// Reads a BIFF8 workbook stream once, from its first BOF through the globals to the end of every
// listed sheet's substream. ReadStructure drives it: ReadGlobals walks the globals record by
// record, filling a Globals and appending each BOUNDSHEET to the sheet list in list order.
// SubstreamEnd then follows each sheet from its listed beginning to the EOF that closes it. Sheets
// are checked in stream order, so none may start inside the globals, past the stream's end or
// inside another sheet. kMaxSheets caps the listed sheets.
constexpr size_t kMaxSheets = 4096;
// Bounds how many SST and CONTINUE positions sstPieces may hold; reaching it counts as damage.
constexpr size_t kMaxStringPieces = 65536; // far more than a stream of the largest file fills

// Only A to Z are folded to a to z, and every other unit is compared exactly, so accented capitals
// still differ; strings of different lengths never match.
bool SameAsciiCaseless(std::u16string_view a, std::u16string_view b)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// A wrong version is refused as an older format rather than reported as damage. A kind of 0
// accepts any substream kind, which is how SubstreamEnd calls it.
void CheckBof(const Record& r, uint16_t kind)
{
    if (r.type != rtBof || r.body.size() < 4)
        Damaged("début de feuille");
    if (Get16(r.body, 0) != kBiff8)
        Refuse("ce n'est pas un classeur Excel 97-2003 (format plus ancien)");
    if (kind && Get16(r.body, 2) != kind)
        Damaged("début de feuille inattendu");
}

// Reads from byte 0 until the globals' EOF, which sets eofPos and end. Records not named below are
// skipped. Most kept values are byte offsets into the stream, either of a record or of the point
// after it and its CONTINUE records, so that each record can be found again later.
Globals ReadGlobals(std::span<const uint8_t> stream, std::vector<ListedSheet>& sheets)
{
    Globals g;
    Records records(stream);
    CheckBof(records.Next(), kGlobalsSubstream);
    for (;;) {
        const Record r = records.Next();
        switch (r.type) {
        case rtEof:
            g.eofPos = r.pos;
            g.end = records.Pos();
            return g;
        case rtBof:
            Damaged("feuille imbriquée");
        case rtFilePass:
            Refuse("classeur chiffré par un mot de passe");
        case rtFileSharing:
            // Any nonzero value in the field at byte 2 sets writeProtected.
            g.writeProtected = Get16(r.body, 2) != 0;
            break;
        case rtProtect:
            // In the globals it locks the workbook's structure; a sheet's
            // own locks only that sheet's cells.
            g.structureProtected = Get16(r.body, 0) != 0;
            break;
        case rtTabId:
            // Only the record's position is kept; its body is not read.
            g.tabId = r.pos;
            break;
        case rtBoundSheet: {
            if (r.body.size() < 8)
                Damaged("liste des feuilles");
            // Checked before the push, so at most kMaxSheets sheets are listed.
            if (sheets.size() >= kMaxSheets)
                Refuse("trop de feuilles dans le classeur");
            ListedSheet sheet;
            sheet.listPos = r.pos;
            // The offset of the sheet's BOF; ReadStructure checks it against the globals and the
            // other sheets.
            sheet.begin = Get32(r.body, 0);
            // Any nonzero value in the low two bits counts as hidden.
            sheet.hidden = (r.body[4] & 0x03) != 0;
            sheet.kind = r.body[5];
            size_t at = 6;
            std::optional<std::string> name = Utf8FromUtf16(ReadString(r.body, at, true));
            if (!name)
                Damaged("nom de feuille");
            sheet.name = std::move(*name);
            sheets.push_back(std::move(sheet));
            // Updated by every BOUNDSHEET, so it ends after the last listed sheet and its CONTINUE
            // records.
            g.sheetListEnd = EndWithContinues(records);
            break;
        }
        case rtXf:
            // The three XF vectors grow together, so index i in xfFormat, xfPos and xfIsStyle
            // describes the same XF. XfNumberFormat is given the count so far, which is this XF's
            // own index.
            g.xfFormat.push_back(XfNumberFormat(r, g.xfPos.size()));
            // Also counts ids that an XF names but no FORMAT declares, so maxFormatId is the
            // highest id named anywhere.
            g.maxFormatId = std::max<uint32_t>(g.maxFormatId, g.xfFormat.back());
            g.xfPos.push_back(r.pos);
            // Bit 2 of the field at byte 4 marks a style XF, which IsCellXf rejects.
            g.xfIsStyle.push_back((Get16(r.body, 4) & 0x0004) != 0);
            g.xfEnd = EndWithContinues(records);
            break;
        case rtFormat: {
            size_t at = 2;
            const uint16_t id = Get16(r.body, 0);
            const std::u16string format = ReadString(r.body, at, false);
            // A later FORMAT with the same id replaces the earlier entry in formats, but both
            // still raise maxFormatId.
            g.formats[id] = ClassifyNumberFormat(format);
            if (SameAsciiCaseless(format, kDateFormat))
                g.dateFormats.push_back(id);
            g.maxFormatId = std::max<uint32_t>(g.maxFormatId, id);
            g.formatEnd = EndWithContinues(records);
            break;
        }
        case rtFont:
            ++g.fonts;
            break;
        case rtDateMode:
            g.dates1904 = Get16(r.body, 0) != 0;
            break;
        case rtSst: {
            if (!g.sstPieces.empty())
                Damaged("deux tables des chaînes");
            if (r.body.size() < 8)
                Damaged("table des chaînes");
            // Each position is pushed before its body is read, so sstPieces[i] is the position of
            // pieces[i].
            g.sstPieces.push_back(r.pos);
            std::vector<std::span<const uint8_t>> pieces = {r.body};
            while (records.PeekType() == rtContinue) {
                // Checked before each push, so at most kMaxStringPieces positions are kept.
                if (g.sstPieces.size() >= kMaxStringPieces)
                    Damaged("table des chaînes");
                g.sstPieces.push_back(records.Pos());
                pieces.push_back(records.Next().body);
            }
            // After the count of every use, the count of strings and the strings.
            g.sstUnique = Get32(r.body, 4);
            // The walk starts at offset 8 of the first piece and reads exactly sstUnique strings
            // across piece boundaries. For each string it records whether it has runs and how many
            // pieces it spans.
            StringTableWalk walk(std::move(pieces), 8);
            walk.Walk(g.sstUnique, [&g](const SharedString& s) {
                g.sstRichText = g.sstRichText || s.runs > 0;
                g.sstLongestPieces = std::max(g.sstLongestPieces, s.pieces);
            });
            // New strings go after the last one: nothing may stand there.
            if (!walk.AtEnd())
                Damaged("table des chaînes");
            break;
        }
        case rtExtSst:
            // If several EXTSST records appear, the last one wins.
            g.extSst = r.pos;
            g.extSstEnd = EndWithContinues(records);
            break;
        default:
            break;
        }
    }
}

// A sheet's substream, charts drawn in it included; gives its end.
size_t SubstreamEnd(std::span<const uint8_t> stream, ListedSheet& sheet)
{
    // Depth counts BOF against EOF, so a chart inside the sheet is passed over. For example, BOF,
    // cells, chart BOF, chart EOF, EOF gives depths 1, 2, 1, 0 and ends after the second EOF.
    Records records(stream, sheet.begin);
    const Record bof = records.Next();
    // The list points at no sheet's beginning.
    if (bof.type != rtBof)
        Damaged("position de feuille");
    CheckBof(bof, 0);
    sheet.bofKind = Get16(bof.body, 2);
    size_t depth = 1;
    while (depth > 0) {
        const Record r = records.Next();
        if (r.type == rtBof) {
            ++depth;
            sheet.holdsSubstreams = true;
        } else if (r.type == rtEof) {
            --depth;
        } else if (r.type == rtIndex && depth == 1 && !sheet.index) {
            sheet.index = r.pos;
        }
    }
    return records.Pos();
}

} // namespace

// Refuses streams shorter than 8 bytes or not opening with a BOF before reading anything. It then
// checks the sheets in stream order, while s.sheets stays in list order. The pointers stay valid
// because s.sheets is not resized after ReadGlobals.
Structure ReadStructure(std::span<const uint8_t> stream)
{
    if (stream.size() < 8 || Get16(stream, 0) != rtBof)
        Refuse("ce n'est pas un classeur Excel 97-2003");
    Structure s;
    s.g = ReadGlobals(stream, s.sheets);
    if (s.sheets.empty())
        Damaged("aucune feuille");
    // Each part of the stream belongs to one sheet at most: walked in the
    // order they stand, each must begin after the one before ends.
    std::vector<ListedSheet*> byPlace;
    for (ListedSheet& sheet : s.sheets)
        byPlace.push_back(&sheet);
    // Two sheets with the same beginning are caught as overlapping: the second one's begin is
    // below the first one's end.
    std::sort(byPlace.begin(), byPlace.end(), [](auto* a, auto* b) { return a->begin < b->begin; });
    // For example, with the globals ending at 1000, sheet A at 1000 ending at 3000 and sheet B at
    // 2500, B is refused as overlapping.
    size_t next = s.g.end;
    for (ListedSheet* sheet : byPlace) {
        if (sheet->begin < s.g.end || sheet->begin >= stream.size())
            Damaged("position de feuille");
        if (sheet->begin < next)
            Damaged("feuilles qui se chevauchent");
        sheet->end = next = SubstreamEnd(stream, *sheet);
    }
    return s;
}

} // namespace biff8
