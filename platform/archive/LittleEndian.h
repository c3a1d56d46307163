#pragma once
// Whole numbers stored least significant byte first, as every file format
// the programs read and write keeps them (archives, bitmaps, workbooks,
// compound documents, wave files). Header only, so that any layer may use
// it without linking the archive.
//
// The type is always named at the call (le::Load<uint16_t>(p)), never
// deduced from the value, so that a field's width is written where it is
// read or stored.

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace kalvor::le {

template <class T>
concept Word = std::integral<T> && !std::same_as<T, bool> &&
               (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// The T held in the sizeof(T) bytes at `p`. The caller has checked they are there.
template <Word T>
T Load(const uint8_t* p) noexcept
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, p, sizeof u);
    } else {
        for (size_t i = 0; i < sizeof u; ++i)
            u = U(u | U(U(p[i]) << (8 * i)));
    }
    return T(u);
}

// Writes `value` into the sizeof(T) bytes at `p`. The caller has checked they are there.
template <Word T>
void Store(uint8_t* p, std::type_identity_t<T> value) noexcept
{
    using U = std::make_unsigned_t<T>;
    const U u = U(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &u, sizeof u);
    } else {
        for (size_t i = 0; i < sizeof u; ++i)
            p[i] = uint8_t(u >> (8 * i));
    }
}

// Adds `value` at the end of `out`.
template <Word T>
void Append(std::vector<uint8_t>& out, std::type_identity_t<T> value)
{
    uint8_t bytes[sizeof(T)];
    Store<T>(bytes, value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Whether `bytes` hold `count` bytes from `at` (no overflow for any `at`).
inline bool Holds(std::span<const uint8_t> bytes, size_t at, size_t count) noexcept
{
    return at <= bytes.size() && count <= bytes.size() - at;
}

// The T at `at` in `bytes`; nothing when they end before its last byte.
template <Word T>
std::optional<T> LoadAt(std::span<const uint8_t> bytes, size_t at) noexcept
{
    if (!Holds(bytes, at, sizeof(T)))
        return std::nullopt;
    return Load<T>(bytes.data() + at);
}

} // namespace kalvor::le
