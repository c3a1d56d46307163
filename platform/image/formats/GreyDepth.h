#pragma once
// Grey samples of more than 8 bits brought down to the 8 bits of the
// picture over the range they really use. A radiograph of 12 bits is often
// stored in 16-bit samples: keeping only the high byte would make it almost
// black, so the reduction works over its significant range, 0 to `top`.

#include <bit>
#include <cstdint>

namespace kalvor::image {

// The largest value of `bits` bits (1 to 16).
constexpr uint32_t TopOfBits(int bits)
{
    return (uint32_t(1) << bits) - 1;
}

// The smallest depth that holds `value`, at least 1 bit.
constexpr int BitsHolding(uint32_t value)
{
    return value == 0 ? 1 : int(std::bit_width(value));
}

class GreyReduction {
public:
    // A range of a whole number of bits, 8 or more, keeps the high byte of
    // that many bits (a full 16-bit range keeps the sample's high byte);
    // any other range is scaled to 0 .. 255. Samples above `top` are white.
    explicit constexpr GreyReduction(uint32_t top) : m_top(top == 0 ? 1 : top)
    {
        if (m_top >= 255 && std::has_single_bit(m_top + 1))
            m_shift = BitsHolding(m_top) - 8;
    }

    constexpr uint8_t operator()(uint32_t v) const
    {
        if (v >= m_top)
            return 255;
        return m_shift >= 0 ? uint8_t(v >> m_shift) : uint8_t(v * 255 / m_top);
    }

private:
    uint32_t m_top;
    int m_shift = -1; // -1: scaled
};

} // namespace kalvor::image
