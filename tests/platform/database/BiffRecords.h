#pragma once
// Tests: a workbook stream taken apart into its records and put together
// again, so that a test can add, change or drop records of a valid workbook
// and get a stream whose sheet list still points at its sheets; the row
// index of the sheets (INDEX and DBCELL records) as a spreadsheet program
// writes it; the checks that the row index and the index of the string
// table (EXTSST) point where their records stand; and the checks that an
// append or a new sheet kept every record it did not concern.

#include "platform/database/CompoundFile.h"
#include "platform/database/WorkbookFile.h"
#include "tests/support/Bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace biff {

using testbytes::Bytes;

struct Record {
    uint16_t type = 0;
    Bytes body;
};

// The substreams of a workbook stream: [0] the globals, then each sheet.
struct Substreams {
    std::vector<std::vector<Record>> parts;

    static Substreams Parse(const Bytes& stream)
    {
        Substreams s;
        size_t at = 0;
        while (at + 4 <= stream.size()) {
            const uint16_t type = uint16_t(stream[at] | stream[at + 1] << 8);
            const size_t size = size_t(stream[at + 2] | stream[at + 3] << 8);
            if (type == 0 && size == 0)
                break; // padding after the last sheet
            Record r{type, Bytes(stream.begin() + long(at + 4), stream.begin() + long(at + 4 + size))};
            if (type == 0x0809)
                s.parts.emplace_back();
            s.parts.back().push_back(std::move(r));
            at += 4 + size;
        }
        return s;
    }

    // The stream again, the sheet list's offsets set to where the sheets now begin.
    Bytes Join() const
    {
        auto size = [](const std::vector<Record>& part) {
            size_t n = 0;
            for (const Record& r : part)
                n += 4 + r.body.size();
            return n;
        };
        std::vector<Record> globals = parts[0];
        uint32_t offset = uint32_t(size(globals));
        size_t sheet = 1;
        for (Record& r : globals) {
            if (r.type != 0x0085 || sheet >= parts.size())
                continue;
            for (int k = 0; k < 4; ++k)
                r.body[k] = uint8_t(offset >> (8 * k));
            offset += uint32_t(size(parts[sheet++]));
        }
        Bytes out;
        auto put = [&out](const std::vector<Record>& part) {
            for (const Record& r : part) {
                const Bytes head = testbytes::Concat(
                    {testbytes::Word(r.type), testbytes::Word(uint16_t(r.body.size()))});
                out.insert(out.end(), head.begin(), head.end());
                out.insert(out.end(), r.body.begin(), r.body.end());
            }
        };
        put(globals);
        for (size_t i = 1; i < parts.size(); ++i)
            put(parts[i]);
        return out;
    }

    // Inserts a record before the first one of `type` in that part (before
    // its end when there is none).
    void InsertBefore(size_t part, uint16_t type, Record record)
    {
        auto& records = parts[part];
        auto it = std::find_if(records.begin(), records.end(), [type](const Record& r) { return r.type == type; });
        if (it == records.end())
            it = records.end() - 1;
        records.insert(it, std::move(record));
    }

    Record* First(size_t part, uint16_t type)
    {
        for (Record& r : parts[part])
            if (r.type == type)
                return &r;
        return nullptr;
    }
};

inline Bytes StreamOf(const Bytes& file)
{
    return *ReadCompoundStream(file, u"Workbook");
}

inline Bytes FileOf(const Bytes& stream)
{
    return WriteCompoundFile(u"Workbook", stream);
}

// A workbook written by the driver, changed record by record, as a file.
inline Bytes Edited(const Workbook& book, const std::function<void(Substreams&)>& edit)
{
    Substreams s = Substreams::Parse(StreamOf(EncodeWorkbook(book)));
    edit(s);
    return FileOf(s.Join());
}

// Record bodies.
inline Bytes Cell(uint16_t row, uint16_t column, uint16_t xf)
{
    return testbytes::Concat({testbytes::Word(row), testbytes::Word(column), testbytes::Word(xf)});
}

// ---- Records where they stand ----------------------------------------------------

inline uint16_t Get16(const Bytes& d, size_t at)
{
    return uint16_t(d[at] | d[at + 1] << 8);
}
inline uint32_t Get32(const Bytes& d, size_t at)
{
    return uint32_t(Get16(d, at)) | uint32_t(Get16(d, at + 2)) << 16;
}
inline void Put32(Bytes& d, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        d[at + k] = uint8_t(v >> (8 * k));
}

struct Placed {
    uint16_t type = 0;
    size_t pos = 0;
    Bytes body;
    size_t part = 0;  // 0 the globals, then each sheet in stream order
    size_t depth = 0; // 1 in the sheet itself, more in a chart drawn in it
};

// Every record of the stream, up to the padding after the last sheet.
inline std::vector<Placed> RecordsOf(const Bytes& stream)
{
    std::vector<Placed> records;
    size_t at = 0, part = 0, depth = 0;
    bool first = true;
    while (at + 4 <= stream.size()) {
        const uint16_t type = Get16(stream, at);
        const size_t size = Get16(stream, at + 2);
        if (type == 0 && size == 0)
            break;
        if (type == 0x0809 && depth++ == 0 && !first)
            ++part;
        first = false;
        records.push_back(
            {type, at, Bytes(stream.begin() + long(at + 4), stream.begin() + long(at + 4 + size)), part, depth});
        if (type == 0x000A)
            --depth;
        at += 4 + size;
    }
    return records;
}

inline bool IsCell(uint16_t type)
{
    switch (type) {
    case 0x0201:
    case 0x00BE:
    case 0x0203:
    case 0x027E:
    case 0x00BD:
    case 0x00FD:
    case 0x0204:
    case 0x00D6:
    case 0x0205:
    case 0x0006:
        return true;
    default:
        return false;
    }
}

// What the row index of each sheet should hold, worked out from where its
// records stand: the INDEX record (rows with cells, the DEFCOLWIDTH record,
// every DBCELL record) and each DBCELL (back to the first row record of its
// block, then from one row's first cell to the next; a row without cells
// adds nothing).
inline std::map<size_t, Bytes> ExpectedRowIndex(const Bytes& stream)
{
    std::map<size_t, Bytes> expected;
    const std::vector<Placed> records = RecordsOf(stream);
    struct Sheet {
        size_t index = 0, defColWidth = 0;
        bool any = false;
        uint32_t first = 0, end = 0;
        std::vector<uint32_t> dbCells;
    };
    std::map<size_t, Sheet> sheets;
    size_t blockStart = 0;
    std::vector<uint16_t> rows;
    std::map<uint16_t, size_t> firstCells;
    uint16_t previous = 0;
    for (const Placed& r : records) {
        if (r.part == 0 || r.depth != 1)
            continue;
        Sheet& sheet = sheets[r.part];
        if (r.type == 0x020B)
            sheet.index = r.pos;
        else if (r.type == 0x0055)
            sheet.defColWidth = r.pos;
        if (r.type == 0x0208) {
            if (previous != 0x0208) {
                blockStart = r.pos;
                rows.clear();
                firstCells.clear();
            }
            rows.push_back(Get16(r.body, 0));
        } else if (IsCell(r.type)) {
            const uint16_t row = Get16(r.body, 0);
            firstCells.emplace(row, r.pos);
            sheet.first = sheet.any ? std::min<uint32_t>(sheet.first, row) : row;
            sheet.end = std::max<uint32_t>(sheet.end, row + 1u);
            sheet.any = true;
        } else if (r.type == 0x00D7) {
            Bytes body = testbytes::Dword(uint32_t(r.pos - blockStart));
            size_t from = blockStart + 20;
            for (uint16_t row : rows) {
                auto it = firstCells.find(row);
                const size_t cell = it != firstCells.end() ? it->second : from;
                body = testbytes::Concat({body, testbytes::Word(uint16_t(cell - from))});
                from = cell;
            }
            expected[r.pos] = body;
            sheet.dbCells.push_back(uint32_t(r.pos));
        }
        previous = r.type;
    }
    for (const auto& [part, sheet] : sheets) {
        if (!sheet.index)
            continue;
        Bytes body = testbytes::Concat({testbytes::Dword(0), testbytes::Dword(sheet.first), testbytes::Dword(sheet.end),
                                        testbytes::Dword(uint32_t(sheet.defColWidth))});
        for (uint32_t at : sheet.dbCells)
            body = testbytes::Concat({body, testbytes::Dword(at)});
        expected[sheet.index] = body;
    }
    return expected;
}

// The stream with a row index in each sheet, as a spreadsheet program
// writes one: an INDEX record after the sheet's BOF, a DBCELL record after
// each block of rows.
inline Bytes WithRowIndex(const Bytes& stream)
{
    Substreams s = Substreams::Parse(stream);
    for (size_t p = 1; p < s.parts.size(); ++p) {
        std::vector<Record> out;
        size_t blocks = 0, rowsInBlock = 0;
        bool inBlock = false;
        uint16_t previous = 0;
        auto endBlock = [&] {
            if (inBlock)
                out.push_back({0x00D7, Bytes(4 + 2 * rowsInBlock)});
            inBlock = false;
        };
        for (const Record& r : s.parts[p]) {
            if (r.type == 0x0208 && previous != 0x0208) {
                endBlock();
                inBlock = true;
                ++blocks;
                rowsInBlock = 0;
            }
            if (r.type == 0x0208)
                ++rowsInBlock;
            else if (!IsCell(r.type))
                endBlock();
            out.push_back(r);
            previous = r.type;
        }
        out.insert(out.begin() + 1, Record{0x020B, Bytes(16 + 4 * blocks)});
        s.parts[p] = std::move(out);
    }
    Bytes joined = s.Join();
    for (const auto& [at, body] : ExpectedRowIndex(joined))
        std::copy(body.begin(), body.end(), joined.begin() + long(at + 4));
    return joined;
}

// What of the row index does not match where the records stand.
inline std::vector<std::string> RowIndexProblems(const Bytes& stream)
{
    std::vector<std::string> problems;
    const std::vector<Placed> records = RecordsOf(stream);
    const std::map<size_t, Bytes> expected = ExpectedRowIndex(stream);
    for (const Placed& r : records) {
        if (r.type != 0x020B && r.type != 0x00D7)
            continue;
        auto it = expected.find(r.pos);
        if (it == expected.end())
            problems.push_back("unexpected record at " + std::to_string(r.pos));
        else if (it->second != r.body)
            problems.push_back(std::string(r.type == 0x020B ? "INDEX" : "DBCELL") + " at " + std::to_string(r.pos));
    }
    return problems;
}

// What of the index of the string table (EXTSST) does not point where its
// strings begin: entry k gives the stream position of string k * n (n the
// index's first field) and its offset from the start of the SST or
// CONTINUE record that holds it, header included; one entry for each n
// strings. Nothing for a workbook without that index.
inline std::vector<std::string> StringIndexProblems(const Bytes& stream)
{
    const std::vector<Placed> records = RecordsOf(stream);
    std::vector<const Placed*> table; // the SST record and its CONTINUE records
    const Placed* index = nullptr;
    for (size_t i = 0; i < records.size() && records[i].part == 0; ++i) {
        if (records[i].type == 0x00FC && table.empty()) {
            table.push_back(&records[i]);
            while (i + 1 < records.size() && records[i + 1].type == 0x003C)
                table.push_back(&records[++i]);
        } else if (records[i].type == 0x00FF) {
            index = &records[i];
        }
    }
    if (!index)
        return {};
    if (table.empty() || table[0]->body.size() < 8)
        return {"EXTSST without a string table"};
    if (index->body.size() < 2 || (index->body.size() - 2) % 8 != 0 || Get16(index->body, 0) == 0)
        return {"EXTSST of " + std::to_string(index->body.size()) + " bytes"};

    // Where each string begins, walking the strings across the records.
    const uint32_t unique = Get32(table[0]->body, 4);
    std::vector<std::pair<size_t, size_t>> starts; // stream position, offset in its record
    size_t piece = 0, at = 8;
    auto atEnd = [&] { return piece + 1 >= table.size() && at >= table[piece]->body.size(); };
    auto next = [&] {
        while (piece + 1 < table.size() && at >= table[piece]->body.size()) {
            ++piece;
            at = 0;
        }
    };
    auto take = [&](size_t n) { // a field of n <= 4 bytes that may run on into the next record
        uint32_t v = 0;
        for (size_t k = 0; k < n && (next(), !atEnd()); ++k, ++at)
            v |= uint32_t(table[piece]->body[at]) << (8 * k);
        return v;
    };
    auto skip = [&](size_t n) {
        for (; n > 0 && (next(), !atEnd()); --n)
            ++at;
    };
    for (uint32_t i = 0; i < unique; ++i) {
        next();
        if (atEnd())
            return {"the string table ends before string " + std::to_string(i)};
        starts.emplace_back(table[piece]->pos + 4 + at, 4 + at);
        const size_t count = take(2);
        uint8_t flags = uint8_t(take(1));
        const size_t runs = (flags & 0x08) ? take(2) : 0;
        const size_t extra = (flags & 0x04) ? take(4) : 0;
        for (size_t left = count; left > 0;) {
            if (at >= table[piece]->body.size()) {
                // Characters carried into the next record restate their width there.
                next();
                if (atEnd())
                    return {"the string table ends inside string " + std::to_string(i)};
                flags = uint8_t(take(1));
            }
            const size_t unit = (flags & 1) ? 2 : 1;
            const size_t n = std::min(left, (table[piece]->body.size() - at) / unit);
            if (n == 0)
                return {"a character of string " + std::to_string(i) + " split between records"};
            at += n * unit;
            left -= n;
        }
        skip(4 * runs + extra);
    }

    std::vector<std::string> problems;
    const uint32_t each = Get16(index->body, 0);
    const size_t entries = (index->body.size() - 2) / 8;
    if (entries != (size_t(unique) + each - 1) / each)
        problems.push_back("EXTSST has " + std::to_string(entries) + " entries for " + std::to_string(unique) +
                           " strings, one every " + std::to_string(each));
    for (size_t k = 0; k < entries && k * each < unique; ++k) {
        const auto [pos, offset] = starts[k * each];
        const size_t field = 2 + 8 * k;
        if (Get32(index->body, field) != pos || Get16(index->body, field + 4) != offset)
            problems.push_back("EXTSST entry " + std::to_string(k) + ": " + std::to_string(Get32(index->body, field)) +
                               "+" + std::to_string(Get16(index->body, field + 4)) + ", string at " +
                               std::to_string(pos) + "+" + std::to_string(offset));
    }
    return problems;
}

// Every record of `before` is found in `after`, in order and byte for
// byte, but for what an append to sheet `changed` (1 the first) adjusts:
// the sheets' positions, the shared strings and their index, and in that
// sheet its range, its row index, and the column span of an existing row;
// in other sheets only the positions of their row index. Records added may
// be cell and number formats in the globals, strings, and rows, cells and
// row blocks in that sheet.
struct RowChange {
    std::vector<Placed> added;
    std::string problem; // empty when only that changed
};
inline RowChange CheckOnlyTheRowChanged(const Bytes& before, const Bytes& after, size_t changed)
{
    const std::vector<Placed> old = RecordsOf(before);
    const std::vector<Placed> now = RecordsOf(after);
    auto sameFrom = [](const Bytes& a, const Bytes& b, size_t from) {
        return a.size() == b.size() && std::equal(a.begin() + long(from), a.end(), b.begin() + long(from));
    };
    std::vector<bool> inStrings(old.size(), false);
    for (size_t i = 0; i < old.size(); ++i)
        inStrings[i] = old[i].type == 0x00FC || (old[i].type == 0x003C && i > 0 && inStrings[i - 1]);
    RowChange result;
    auto where = [](const Placed& r) {
        char text[96];
        std::snprintf(text, sizeof text, "record %04x at %zu (part %zu)", unsigned(r.type), r.pos, r.part);
        return std::string(text);
    };
    size_t i = 0;
    for (const Placed& r : now) {
        if (i < old.size() && r.type == old[i].type && r.part == old[i].part) {
            const Placed& o = old[i];
            bool kept = r.body == o.body;
            if (!kept && r.part == 0)
                kept = (r.type == 0x0085 && sameFrom(r.body, o.body, 4)) || inStrings[i] || r.type == 0x00FF;
            else if (!kept && r.part == changed)
                kept = r.type == 0x0200 || r.type == 0x020B || r.type == 0x00D7 ||
                       (r.type == 0x0208 && r.body.size() == o.body.size() && Get16(r.body, 0) == Get16(o.body, 0) &&
                        std::equal(r.body.begin() + 6, r.body.end(), o.body.begin() + 6));
            else if (!kept)
                kept = r.type == 0x020B && r.body.size() == o.body.size() &&
                       std::equal(r.body.begin(), r.body.begin() + 12, o.body.begin());
            if (kept) {
                ++i;
                continue;
            }
        }
        const bool mayAdd = r.part == 0 ? (r.type == 0x00E0 || r.type == 0x041E || r.type == 0x00FC ||
                                           r.type == 0x003C || r.type == 0x00FF)
                            : r.part == changed
                                ? (r.type == 0x0208 || r.type == 0x0203 || r.type == 0x00FD || r.type == 0x00D7)
                                : false;
        if (!mayAdd) {
            result.problem = where(r) + " is neither kept nor one an append adds";
            return result;
        }
        result.added.push_back(r);
    }
    if (i < old.size())
        result.problem = where(old[i]) + " is lost or changed";
    return result;
}

// Every record of `before` is found in `after`, in order and byte for
// byte, but for what adding a sheet after the others adjusts: the sheets'
// positions, the shared strings and their index, the list of tab ids, and
// in the other sheets only the positions of their row index. Records added
// may be cell and number formats, strings and one sheet entry in the
// globals; `added` gets those and the new sheet's records, which come last.
inline RowChange CheckOnlyASheetAdded(const Bytes& before, const Bytes& after)
{
    const std::vector<Placed> old = RecordsOf(before);
    const std::vector<Placed> now = RecordsOf(after);
    const size_t newPart = old.empty() ? 0 : old.back().part + 1;
    std::vector<bool> inStrings(old.size(), false);
    for (size_t i = 0; i < old.size(); ++i)
        inStrings[i] = old[i].type == 0x00FC || (old[i].type == 0x003C && i > 0 && inStrings[i - 1]);
    RowChange result;
    size_t i = 0, entries = 0;
    for (const Placed& r : now) {
        if (r.part >= newPart) {
            if (r.part != newPart)
                result.problem = "more than one sheet added";
            result.added.push_back(r);
            continue;
        }
        if (i < old.size() && r.type == old[i].type && r.part == old[i].part) {
            const Placed& o = old[i];
            bool kept = r.body == o.body;
            if (!kept && r.part == 0)
                kept = (r.type == 0x0085 && r.body.size() == o.body.size() &&
                        std::equal(r.body.begin() + 4, r.body.end(), o.body.begin() + 4)) ||
                       inStrings[i] || r.type == 0x00FF ||
                       (r.type == 0x013D && r.body.size() == o.body.size() + 2 &&
                        std::equal(o.body.begin(), o.body.end(), r.body.begin()));
            else if (!kept)
                kept = r.type == 0x020B && r.body.size() == o.body.size() &&
                       std::equal(r.body.begin(), r.body.begin() + 12, o.body.begin());
            if (kept) {
                ++i;
                continue;
            }
        }
        const bool entry = r.part == 0 && r.type == 0x0085 && entries++ == 0;
        const bool mayAdd = r.part == 0 && (entry || r.type == 0x00E0 || r.type == 0x041E || r.type == 0x00FC ||
                                            r.type == 0x003C || r.type == 0x00FF);
        if (!mayAdd) {
            char text[96];
            std::snprintf(text, sizeof text, "record %04x at %zu (part %zu)", unsigned(r.type), r.pos, r.part);
            result.problem = std::string(text) + " is neither kept nor one a new sheet adds";
            return result;
        }
        result.added.push_back(r);
    }
    if (i < old.size()) {
        char text[96];
        std::snprintf(text, sizeof text, "record %04x at %zu (part %zu)", unsigned(old[i].type), old[i].pos,
                      old[i].part);
        result.problem = std::string(text) + " is lost or changed";
    }
    return result;
}

} // namespace biff
