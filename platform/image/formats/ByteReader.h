#pragma once
// Little-endian reads at checked offsets of a file held in memory.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kalvor::image {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    size_t Size() const { return m_data.size(); }
    bool Has(size_t offset, size_t count) const { return offset <= m_data.size() && count <= m_data.size() - offset; }

    // Callers check Has first; out-of-range reads give 0.
    uint8_t U8(size_t at) const { return at < m_data.size() ? m_data[at] : 0; }
    uint16_t U16(size_t at) const { return uint16_t(U8(at) | U8(at + 1) << 8); }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    const uint8_t* At(size_t at) const { return m_data.data() + at; }

private:
    std::span<const uint8_t> m_data;
};

} // namespace kalvor::image
