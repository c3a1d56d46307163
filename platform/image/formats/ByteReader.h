/*
 * Reads bytes and little-endian 16- and 32-bit fields at offsets into a span over a file held in
 * memory; Has checks a range against the span's size before a read.
 */
#pragma once
// Little-endian reads at checked offsets of a file held in memory.

#include "platform/archive/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kalvor::image {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    size_t Size() const { return m_data.size(); }
    bool Has(size_t offset, size_t count) const { return le::Holds(m_data, offset, count); }

    // Callers check Has first; out-of-range bytes read as 0.
    uint8_t U8(size_t at) const { return at < m_data.size() ? m_data[at] : 0; }
    uint16_t U16(size_t at) const { return Get<uint16_t>(at); }
    uint32_t U32(size_t at) const { return Get<uint32_t>(at); }
    int32_t I32(size_t at) const { return Get<int32_t>(at); }
    // Unchecked: the pointer may only be read over a range that Has has confirmed.
    const uint8_t* At(size_t at) const { return m_data.data() + at; }

private:
    template <class T>
    T Get(size_t at) const
    {
        if (Has(at, sizeof(T)))
            return le::Load<T>(At(at));
        // A field that runs past the end is built byte by byte through U8, so its missing bytes
        // read as 0.
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = U8(at + i);
        return le::Load<T>(bytes);
    }

    std::span<const uint8_t> m_data;
};

} // namespace kalvor::image
