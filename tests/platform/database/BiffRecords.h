#pragma once
// Tests: a workbook stream taken apart into its records and put together
// again, so that a test can add, change or drop records of a valid workbook
// and get a stream whose sheet list still points at its sheets.

#include "platform/database/CompoundFile.h"
#include "platform/database/WorkbookFile.h"
#include "tests/support/Bytes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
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

} // namespace biff
