#pragma once
// What the writer, the checking scanner and the editor of workbook streams
// (BIFF8 records) share: record types, the record walk with its bounds
// checks, strings as the format stores them, and the walk of the
// shared-string table. Internal to the workbook driver.

#include "platform/archive/LittleEndian.h"
#include "platform/database/Workbook.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace biff8 {

using Bytes = std::vector<uint8_t>;
namespace le = kalvor::le;

// Record types.
enum : uint16_t {
    rtFormula = 0x0006,
    rtEof = 0x000A,
    rtCalcCount = 0x000C,
    rtCalcMode = 0x000D,
    rtPrecision = 0x000E,
    rtRefMode = 0x000F,
    rtProtect = 0x0012,
    rtPassword = 0x0013,
    rtName = 0x0018,
    rtWindowProtect = 0x0019,
    rtNote = 0x001C,
    rtDateMode = 0x0022,
    rtFilePass = 0x002F,
    rtFont = 0x0031,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtBackup = 0x0040,
    rtCodePage = 0x0042,
    rtDefColWidth = 0x0055,
    rtFileSharing = 0x005B,
    rtWriteAccess = 0x005C,
    rtObj = 0x005D,
    rtColInfo = 0x007D,
    rtBoundSheet = 0x0085,
    rtHideObj = 0x008D,
    rtFilterMode = 0x009B,
    rtAutoFilterInfo = 0x009D,
    rtAutoFilter = 0x009E,
    rtMulRk = 0x00BD,
    rtMulBlank = 0x00BE,
    rtMms = 0x00C1,
    rtDbCell = 0x00D7,
    rtRString = 0x00D6,
    rtBookBool = 0x00DA,
    rtXf = 0x00E0,
    rtInterfaceHdr = 0x00E1,
    rtInterfaceEnd = 0x00E2,
    rtMergedCells = 0x00E5,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtExtSst = 0x00FF,
    rtTabId = 0x013D,
    rtDsf = 0x0161,
    rtCondFmt = 0x01B0,
    rtCf = 0x01B1,
    rtDval = 0x01B2,
    rtTxo = 0x01B6,
    rtRefreshAll = 0x01B7,
    rtHLink = 0x01B8,
    rtDv = 0x01BE,
    rtDimensions = 0x0200,
    rtBlank = 0x0201,
    rtNumber = 0x0203,
    rtLabel = 0x0204,
    rtBoolErr = 0x0205,
    rtString = 0x0207,
    rtRow = 0x0208,
    rtIndex = 0x020B,
    rtDefRowHeight = 0x0225,
    rtArray = 0x0221,
    rtWindow2 = 0x023E,
    rtRk = 0x027E,
    rtStyle = 0x0293,
    rtFormat = 0x041E,
    rtShrFmla = 0x04BC,
    rtTable = 0x0236,
    rtBof = 0x0809,
    rtCondFmt12 = 0x0879,
    rtCf12 = 0x087A,
};

constexpr size_t kMaxRecordBody = 8224;
constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kGlobalsSubstream = 0x0005;
constexpr uint16_t kWorksheetSubstream = 0x0010;

constexpr uint16_t kDateFormatId = 164;
constexpr uint16_t kTextFormatId = 49;
const std::u16string kDateFormat = u"dd/mm/yyyy";

class Body {
public:
    Body& U8(uint8_t v)
    {
        m_b.push_back(v);
        return *this;
    }
    Body& U16(uint16_t v)
    {
        le::Append<uint16_t>(m_b, v);
        return *this;
    }
    Body& U32(uint32_t v)
    {
        le::Append<uint32_t>(m_b, v);
        return *this;
    }
    Body& F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        le::Append<uint64_t>(m_b, bits);
        return *this;
    }
    Body& Raw(const Bytes& bytes)
    {
        m_b.insert(m_b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const Bytes& Get() const { return m_b; }
    size_t Size() const { return m_b.size(); }

private:
    Bytes m_b;
};

inline bool FitsOneByte(std::u16string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

// The characters of a string as the format stores them: one byte each when
// every character is below U+0100 (the high bytes, all zero, are left out),
// else two bytes each, UTF-16 little-endian.
inline Bytes Characters(std::u16string_view s, bool highByte)
{
    Bytes b;
    b.reserve(s.size() * (highByte ? 2 : 1));
    for (char16_t c : s) {
        if (highByte)
            le::Append<uint16_t>(b, c);
        else
            b.push_back(uint8_t(c));
    }
    return b;
}

inline Bytes UnicodeString(std::u16string_view s, bool shortLength)
{
    const bool high = !FitsOneByte(s);
    Body b;
    if (shortLength)
        b.U8(uint8_t(s.size()));
    else
        b.U16(uint16_t(s.size()));
    b.U8(high ? 1 : 0).Raw(Characters(s, high));
    return b.Get();
}

// A cell format: font 0, the number format, and for a cell format the
// general style as its parent and the number format as its own attribute.
inline Bytes Xf(uint16_t ifmt, bool style)
{
    Body b;
    b.U16(0).U16(ifmt);
    b.U16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent (0xFFF), a cell has style 0
    b.U8(0x20);                     // general alignment, bottom
    b.U8(0);
    b.U8(0);
    b.U8(style ? 0xF4 : (ifmt ? 0x04 : 0x00));
    b.U32(0);
    b.U32(0);
    b.U16(0x20C0); // automatic pattern colours
    return b.Get();
}

[[noreturn]] inline void Refuse(const std::string& what)
{
    throw WorkbookError(what);
}

[[noreturn]] inline void Damaged(const std::string& what)
{
    Refuse("classeur endommagé (" + what + ")");
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] inline void RecordTooShort()
{
    Damaged("enregistrement trop court");
}

// A field of a record; a record too short to hold it is damaged.
template <class T>
T GetField(std::span<const uint8_t> d, size_t at)
{
    if (!le::Holds(d, at, sizeof(T))) [[unlikely]]
        RecordTooShort();
    return le::Load<T>(d.data() + at);
}

inline uint16_t Get16(std::span<const uint8_t> d, size_t at)
{
    return GetField<uint16_t>(d, at);
}
inline uint32_t Get32(std::span<const uint8_t> d, size_t at)
{
    return GetField<uint32_t>(d, at);
}

// Writes over a field the caller knows is there.
template <class T>
void PutField(Bytes& d, size_t at, std::type_identity_t<T> v)
{
    le::Store<T>(d.data() + at, v);
}

// The index of the string table (EXTSST) has an entry every so many
// strings: at least 8, and never more than 128 entries. Its field is 16
// bits wide; a step past that range is written as the widest it holds.
inline uint32_t ExtSstBucket(uint32_t strings)
{
    return std::max<uint32_t>(strings / 128 + 1, 8);
}
inline uint16_t ExtSstBucketField(uint32_t bucket)
{
    return uint16_t(std::min<uint32_t>(bucket, 0xFFFF));
}

// A record: its type, its body's length, its body.
inline void AppendRecord(Bytes& out, uint16_t type, std::span<const uint8_t> body)
{
    const size_t at = out.size();
    out.resize(at + 4 + body.size());
    le::Store<uint16_t>(out.data() + at, type);
    le::Store<uint16_t>(out.data() + at + 2, uint16_t(body.size()));
    std::copy(body.begin(), body.end(), out.begin() + std::ptrdiff_t(at + 4));
}

struct Record {
    uint16_t type = 0;
    size_t pos = 0; // of its header
    std::span<const uint8_t> body;
};

class Records {
public:
    explicit Records(std::span<const uint8_t> stream, size_t from = 0) : m_stream(stream), m_pos(from) { }

    bool AtEnd() const { return m_pos + 4 > m_stream.size(); }
    size_t Pos() const { return m_pos; }

    Record Next()
    {
        if (AtEnd())
            Damaged("fin de flux inattendue");
        Record r;
        r.pos = m_pos;
        r.type = Get16(m_stream, m_pos);
        const size_t size = Get16(m_stream, m_pos + 2);
        if (size > kMaxRecordBody || m_pos + 4 + size > m_stream.size())
            Damaged("longueur d'enregistrement");
        r.body = m_stream.subspan(m_pos + 4, size);
        m_pos += 4 + size;
        return r;
    }

    uint16_t PeekType() const { return AtEnd() ? 0 : Get16(m_stream, m_pos); }

private:
    std::span<const uint8_t> m_stream;
    size_t m_pos = 0;
};

// A cell format (XF record) of a workbook that holds `known` of them
// before it: its number format. A record too short, or one past the 4095
// that cells can name, makes the workbook damaged.
inline uint16_t XfNumberFormat(const Record& r, size_t known)
{
    if (r.body.size() < 20)
        Damaged("format de cellule");
    if (known >= 0x0FFF)
        Damaged("trop de formats de cellule");
    return Get16(r.body, 2);
}

// A cell as spreadsheet programs name it (B2).
inline std::string CellName(uint32_t row, uint16_t column)
{
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// A string of the format read from one record: its length (one or two
// bytes), flags, and characters of one or two bytes.
inline std::u16string ReadString(std::span<const uint8_t> body, size_t& at, bool shortLength)
{
    size_t count;
    if (shortLength) {
        if (at >= body.size())
            Damaged("chaîne");
        count = body[at++];
    } else {
        count = Get16(body, at);
        at += 2;
    }
    if (at >= body.size())
        Damaged("chaîne");
    const uint8_t flags = body[at++];
    if (flags & 0x0C)
        Refuse("texte enrichi, que l'exportation ne peut pas conserver");
    const size_t unit = (flags & 1) ? 2 : 1;
    if (at + count * unit > body.size())
        Damaged("chaîne");
    std::u16string s;
    for (size_t i = 0; i < count; ++i)
        s.push_back(unit == 2 ? char16_t(Get16(body, at + 2 * i)) : char16_t(body[at + i]));
    at += count * unit;
    return s;
}

// One string of the shared-string table as the walk meets it.
struct SharedString {
    uint32_t index = 0;
    size_t piece = 0;  // the record it starts in: 0 the table's own, then its CONTINUE records
    size_t offset = 0; // where it starts in that record's body
    size_t pieces = 1; // how many records it spans
    std::u16string_view text;
    uint16_t runs = 0;       // formatting runs (rich text)
    uint32_t extraBytes = 0; // phonetic data
};

// The shared-string table spread over its SST record and the CONTINUE
// records after it, walked string by string as a reader reads it. The
// pieces are the bodies of those records; the table's own starts after its
// two counts.
class StringTableWalk {
public:
    explicit StringTableWalk(std::vector<std::span<const uint8_t>> pieces, size_t firstOffset = 0)
        : m_pieces(std::move(pieces)), m_at(firstOffset)
    {
    }

    // Calls visit(const SharedString&) for each of the `unique` strings.
    template <class Visit>
    void Walk(uint32_t unique, Visit&& visit)
    {
        size_t total = 0;
        for (auto piece : m_pieces)
            total += piece.size();
        if (total < m_at || unique > (total - m_at) / 3)
            Damaged("table des chaînes");
        std::u16string text;
        for (uint32_t i = 0; i < unique; ++i) {
            SharedString s;
            s.index = i;
            while (m_at >= Current().size())
                NextPiece();
            s.piece = m_piece;
            s.offset = m_at;
            const size_t count = U16();
            uint8_t flags = U8();
            s.runs = (flags & 0x08) ? U16() : 0;
            s.extraBytes = (flags & 0x04) ? U32() : 0;
            text.clear();
            while (text.size() < count) {
                if (m_at == Current().size()) {
                    // A string carried into the next record restates its flags there.
                    NextPiece();
                    flags = U8();
                }
                const size_t unit = (flags & 1) ? 2 : 1;
                const size_t n = std::min((Current().size() - m_at) / unit, count - text.size());
                if (n == 0)
                    Damaged("table des chaînes");
                const std::span<const uint8_t> chars = Current().subspan(m_at, n * unit);
                for (size_t k = 0; k < n; ++k)
                    text.push_back(unit == 2 ? char16_t(le::Load<uint16_t>(chars.data() + 2 * k)) : char16_t(chars[k]));
                m_at += n * unit;
            }
            Skip(size_t(s.runs) * 4);
            Skip(s.extraBytes);
            s.pieces = m_piece - s.piece + 1;
            s.text = text;
            visit(std::as_const(s));
        }
    }

    // The walk ended with the last byte of the last record.
    bool AtEnd() const { return m_piece + 1 == m_pieces.size() && m_at == Current().size(); }

private:
    std::span<const uint8_t> Current() const { return m_pieces[m_piece]; }

    void NextPiece()
    {
        if (m_piece + 1 >= m_pieces.size())
            Damaged("table des chaînes tronquée");
        ++m_piece;
        m_at = 0;
    }

    uint8_t U8()
    {
        while (m_at >= Current().size())
            NextPiece();
        return Current()[m_at++];
    }
    uint16_t U16()
    {
        const uint8_t lo = U8();
        return uint16_t(lo | U8() << 8);
    }
    uint32_t U32()
    {
        const uint16_t lo = U16();
        return uint32_t(lo) | uint32_t(U16()) << 16;
    }
    void Skip(size_t n)
    {
        while (n > 0) {
            while (m_at >= Current().size())
                NextPiece();
            const size_t step = std::min(n, Current().size() - m_at);
            m_at += step;
            n -= step;
        }
    }

    std::vector<std::span<const uint8_t>> m_pieces;
    size_t m_piece = 0;
    size_t m_at = 0;
};

} // namespace biff8
