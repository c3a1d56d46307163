/*
 * Little-endian helpers that build expected archive bytes by concatenating fields. For example,
 * Word(0x1234) gives 34 12 and ClassTag(3) gives 03 80.
 */
#pragma once
// Builds expected archive bytes by hand, field by field.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace testbytes {

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bytes Byte(uint8_t b) { return {b}; }
inline Bytes Word(uint16_t w) { return {uint8_t(w), uint8_t(w >> 8)}; }
inline Bytes Dword(uint32_t d) { return {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)}; }
inline Bytes Int(int32_t i) { return Dword(static_cast<uint32_t>(i)); }
inline Bytes Double(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof x);
    // The double's raw bits are written low half first, each half little-endian, so all 8 bytes
    // come out in little-endian order.
    return Concat({Dword(uint32_t(bits)), Dword(uint32_t(bits >> 32))});
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A string with its one-byte length prefix (shorter than 255 bytes).
inline Bytes Str(const std::string& s) { return Concat({Byte(uint8_t(s.size())), Text(s)}); }

inline Bytes NewClass(uint16_t schema, const std::string& name)
{
    // A class record is the marker FFFF, then the schema, then the name's length as a 16-bit word,
    // then the name's bytes without a terminator.
    return Concat({Word(0xFFFF), Word(schema), Word(uint16_t(name.size())), Text(name)});
}

inline Bytes ClassTag(uint16_t index) { return Word(uint16_t(0x8000 | index)); }

} // namespace testbytes
