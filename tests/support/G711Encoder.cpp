#include "tests/support/G711Encoder.h"

#include <algorithm>
#include <bit>

namespace wavelory::test {

std::uint8_t CompressALaw(std::int16_t sample)
{
    // A 12-bit magnitude; negative samples count from -1, so that the two
    // halves mirror each other.
    const bool positive = sample >= 0;
    const unsigned magnitude = static_cast<unsigned>(positive ? sample : ~sample) >> 4;
    // Segment 0 and 1 are 16 steps of 1; each further one doubles both.
    unsigned segment = 0;
    unsigned step = magnitude;
    if (magnitude >= 16) {
        segment = static_cast<unsigned>(std::bit_width(magnitude)) - 4; // 1 to 7
        step = (magnitude >> (segment - 1)) - 16;
    }
    const unsigned code = (positive ? 0x80u : 0u) | segment << 4 | step;
    return static_cast<std::uint8_t>(code ^ 0x55u);
}

std::uint8_t CompressMuLaw(std::int16_t sample)
{
    // A 13-bit magnitude biased by 33, so that segment k spans [32 << k,
    // 64 << k); the top of the last segment is the largest value.
    const bool negative = sample < 0;
    const unsigned magnitude = static_cast<unsigned>(negative ? ~sample : sample) >> 2;
    const unsigned biased = std::min(magnitude, 8158u) + 33;
    const unsigned segment = static_cast<unsigned>(std::bit_width(biased)) - 6; // 0 to 7
    const unsigned step = (biased >> (segment + 1)) - 16;
    const unsigned code = (negative ? 0x80u : 0u) | segment << 4 | step;
    return static_cast<std::uint8_t>(~code & 0xFFu);
}

std::vector<std::uint8_t> EncodeG711(G711Law law, const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> codes;
    codes.reserve(samples.size());
    for (const std::int16_t sample : samples)
        codes.push_back(law == G711Law::ALaw ? CompressALaw(sample) : CompressMuLaw(sample));
    return codes;
}

} // namespace wavelory::test
