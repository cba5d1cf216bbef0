#pragma once

#include "core/codecs/NellymoserTables.h"

#include <array>
#include <cstdint>

namespace wavelory::nellymoser {

// Bits per coefficient for one half-block: each 0 ... 6, where 0 makes the
// coefficient noise, and at most kBitBudget in all.
struct BitAllocation {
    std::array<std::uint8_t, kCoefficients> bits{};
    // Budget bits left unused, skipped by the reader after the coefficients.
    unsigned padding = 0;
};

// Shares the budget among the coefficients by their levels (each band's
// level repeated over its coefficients). The arithmetic is the format's own
// signed 16-bit fixed point, wrap-arounds included, so that the encoder and
// every decoder agree on where each coefficient's bits are: an offset is
// searched (stepping, then bisecting, 20 counts at most) that makes the sum
// closest to the budget, and an excess is cut from the high coefficients.
BitAllocation AllocateBits(const std::array<float, kCoefficients>& levels);

} // namespace wavelory::nellymoser
