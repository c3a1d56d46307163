#include "platform/image/formats/EmbeddedResolution.h"

#include <cstring>

namespace kalvor::image {

namespace {

constexpr double kInch = 0.0254;

bool StartsWith(Bytes block, const char* signature, size_t length)
{
    return block.size() >= length && std::memcmp(block.data(), signature, length) == 0;
}

// Reads at offsets inside a block, in the block's byte order; every read
// says whether the bytes were there.
class Fields {
public:
    Fields(Bytes block, bool bigEndian) : m_block(block), m_bigEndian(bigEndian) { }

    bool U8(size_t at, uint32_t& v) const { return Get(at, 1, v); }
    bool U16(size_t at, uint32_t& v) const { return Get(at, 2, v); }
    bool U32(size_t at, uint32_t& v) const { return Get(at, 4, v); }
    size_t Size() const { return m_block.size(); }

private:
    bool Get(size_t at, size_t count, uint32_t& v) const
    {
        if (at > m_block.size() || count > m_block.size() - at)
            return false;
        v = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t byte = m_block[at + (m_bigEndian ? i : count - 1 - i)];
            v = v << 8 | byte;
        }
        return true;
    }

    Bytes m_block;
    bool m_bigEndian;
};

// ---- EXIF ----

constexpr uint16_t kTagXResolution = 0x011A, kTagYResolution = 0x011B, kTagResolutionUnit = 0x0128;
constexpr uint32_t kTypeShort = 3, kTypeLong = 4, kTypeRational = 5, kTypeSignedLong = 9;
constexpr size_t kEntryBytes = 12;

// The first value of an entry: a whole number (SHORT, LONG or SLONG), or,
// when `fractions`, also a RATIONAL. The resolutions are RATIONAL and the
// unit SHORT as the format defines them, but some writers store any of them
// as another whole number. A value is kept in the entry's last four bytes
// when it fits there, else at the offset those bytes give.
std::optional<double> EntryValue(const Fields& f, size_t entry, bool fractions)
{
    uint32_t type = 0, count = 0;
    if (!f.U16(entry + 2, type) || !f.U32(entry + 4, count) || count < 1)
        return std::nullopt;
    const size_t size = type == kTypeShort                             ? 2
                        : type == kTypeLong || type == kTypeSignedLong ? 4
                        : type == kTypeRational && fractions           ? 8
                                                                       : 0;
    if (size == 0)
        return std::nullopt;
    size_t at = entry + 8;
    if (uint64_t(count) * size > 4) {
        uint32_t offset = 0;
        if (!f.U32(entry + 8, offset))
            return std::nullopt;
        at = offset;
    }
    uint32_t value = 0, denominator = 0;
    switch (type) {
    case kTypeShort:
        if (!f.U16(at, value))
            return std::nullopt;
        return double(value);
    case kTypeLong:
        if (!f.U32(at, value))
            return std::nullopt;
        return double(value);
    case kTypeSignedLong:
        if (!f.U32(at, value))
            return std::nullopt;
        return double(int32_t(value));
    default:
        if (!f.U32(at, value) || !f.U32(at + 4, denominator) || denominator == 0)
            return std::nullopt;
        return double(value) / double(denominator);
    }
}

} // namespace

std::optional<Resolution> ExifResolution(Bytes block)
{
    constexpr size_t kSignature = 6; // "Exif", a NUL and a pad byte
    if (!StartsWith(block, "Exif\0", 5) || block.size() < kSignature + 8)
        return std::nullopt;
    const Bytes tiff = block.subspan(kSignature); // offsets count from here
    const bool big = StartsWith(tiff, "MM", 2);
    if (!big && !StartsWith(tiff, "II", 2))
        return std::nullopt;
    const Fields f(tiff, big);
    uint32_t magic = 0, directory = 0, entries = 0;
    if (!f.U16(2, magic) || magic != 42 || !f.U32(4, directory) || !f.U16(directory, entries))
        return std::nullopt;

    std::optional<double> x, y;
    double unit = 2; // inches unless the directory says otherwise
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(directory) + 2 + size_t(i) * kEntryBytes;
        uint32_t tag = 0;
        if (!f.U16(entry, tag) || entry + kEntryBytes > f.Size())
            return std::nullopt; // the directory runs past the block
        if (tag == kTagXResolution) {
            x = EntryValue(f, entry, true);
        } else if (tag == kTagYResolution) {
            y = EntryValue(f, entry, true);
        } else if (tag == kTagResolutionUnit) {
            const std::optional<double> value = EntryValue(f, entry, false);
            if (!value)
                return std::nullopt;
            unit = *value;
        }
    }
    const double perMetre = unit == 2 ? 1 / kInch : unit == 3 ? 100 : 0; // 1: no absolute unit
    if (!x || !y || perMetre == 0 || *x <= 0 || *y <= 0)
        return std::nullopt;
    return Resolution{*x * perMetre, *y * perMetre};
}

std::optional<Resolution> PhotoshopResolution(Bytes block)
{
    constexpr size_t kSignature = 14; // "Photoshop 3.0" and a NUL
    constexpr uint32_t kResolutionResource = 0x03ED;
    constexpr size_t kResolutionBytes = 16;
    if (!StartsWith(block, "Photoshop 3.0\0", kSignature))
        return std::nullopt;
    const Fields f(block, true);
    // Resources: "8BIM", a WORD id, a name of one length byte and its text
    // padded to an even length, a DWORD size, then the data padded to even.
    size_t at = kSignature;
    while (at + 4 <= block.size() && StartsWith(block.subspan(at), "8BIM", 4)) {
        uint32_t id = 0, nameLength = 0, size = 0;
        if (!f.U16(at + 4, id) || !f.U8(at + 6, nameLength))
            return std::nullopt;
        const size_t sizeAt = at + 6 + ((1 + size_t(nameLength) + 1) & ~size_t(1));
        if (!f.U32(sizeAt, size))
            return std::nullopt;
        const size_t data = sizeAt + 4; // within the block: its size word was read
        if (size > block.size() - data)
            return std::nullopt; // the resource runs past the block
        if (id == kResolutionResource) {
            uint32_t h = 0, v = 0;
            if (size < kResolutionBytes || !f.U32(data, h) || !f.U32(data + 8, v) || h == 0 || v == 0)
                return std::nullopt;
            // Both are pixels per inch in 16.16 fixed point, whatever unit the program shows them in.
            return Resolution{h / 65536.0 / kInch, v / 65536.0 / kInch};
        }
        at = data + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace kalvor::image
