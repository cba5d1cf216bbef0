#pragma once

#include "core/codecs/NellymoserNoise.h"

#include <array>
#include <cstdint>
#include <vector>

namespace wavelory::test {

// out[n] = 1/8 * sum over k of in[k] cos(pi / 128 (n + 1/2)(k + 1/2)), by
// the direct sum in double precision.
void DirectDct4(const double* in, double* out);

// The block decoder written plainly: bit by bit reads, std::exp2 per band,
// the direct transform and the overlap in double precision. The decoder's
// fast path is held to it.
struct ReferenceNellymoser {
    std::array<double, 64> history{};
    NellymoserNoise noise;

    // 256 results of one 64-byte block.
    std::array<double, 256> DecodeBlock(const std::uint8_t* block);
    // 16-bit samples of whole blocks and a zero-padded last partial one.
    std::vector<std::int16_t> DecodeStream(const std::vector<std::uint8_t>& bytes);
};

} // namespace wavelory::test
