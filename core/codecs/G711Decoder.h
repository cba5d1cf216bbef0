#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wavelory {

// The two companding laws of ITU-T G.711: one 8-bit code per sample.
enum class G711Law : std::uint8_t {
    ALaw,
    MuLaw,
};

// The 16-bit linear value of an A-law code. On the line every even bit of
// the code is inverted; below that the code is a sign bit (1 for positive),
// a 3-bit segment and a 4-bit step. The value is the middle of the step's
// interval in the 13-bit range, scaled up to 16 bits.
constexpr std::int16_t ExpandALaw(std::uint8_t code)
{
    const unsigned bits = code ^ 0x55u;
    const unsigned segment = (bits >> 4) & 7;
    const unsigned step = bits & 15;
    const int magnitude =
        static_cast<int>(segment == 0 ? 2 * step + 1 : (2 * step + 33) << (segment - 1)) << 3;
    return static_cast<std::int16_t>((bits & 0x80) != 0 ? magnitude : -magnitude);
}

// The 16-bit linear value of a µ-law code. On the line the whole code is
// inverted; below that it is a sign bit (1 for negative), a 3-bit segment
// and a 4-bit step. The segments of the 14-bit range are offset by 33, and
// the value is the middle of the step's interval, scaled up to 16 bits.
constexpr std::int16_t ExpandMuLaw(std::uint8_t code)
{
    const unsigned bits = ~code & 0xFFu;
    const unsigned segment = (bits >> 4) & 7;
    const unsigned step = bits & 15;
    const int magnitude = static_cast<int>(((2 * step + 33) << segment) - 33) << 2;
    return static_cast<std::int16_t>((bits & 0x80) != 0 ? -magnitude : magnitude);
}

// The value of every code of a law.
const std::array<std::int16_t, 256>& G711Table(G711Law law);

// Expands `codes` into as many samples at `samples`.
void ExpandG711(G711Law law, std::span<const std::uint8_t> codes, std::int16_t* samples);

} // namespace wavelory
