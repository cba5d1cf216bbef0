#include "core/codecs/NellymoserBitAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wavelory::nellymoser {
namespace {

// Fixed-point reciprocal of the coefficient count: 4228 / 2^19 ~ 1/124.
constexpr std::int32_t kReciprocal = 4228;
constexpr int kMaxCounts = 20;

std::int16_t Wrap16(std::int64_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Left by `left` when it is positive, else arithmetically right, modulo 2^32
// like the format's 32-bit registers.
std::int32_t Shift(std::int32_t value, int left)
{
    if (left >= 0)
        return Wrap32(
            static_cast<std::int64_t>(static_cast<std::uint32_t>(value) << std::min(left, 31)));
    return value >> std::min(-left, 31);
}

// Left shifts that bring a non-zero value to at least 2^30 in magnitude
// (to -2^30 or below when negative); 31 for zero.
int Norm(std::int32_t value)
{
    if (value == 0)
        return 31;
    std::int64_t v = value;
    int shifts = 0;
    while (v > -(std::int64_t{1} << 30) && v < (std::int64_t{1} << 30)) {
        v *= 2;
        ++shifts;
    }
    return shifts;
}

struct Quantised {
    // 16-bit values, held in 32 bits so the count loop vectorises.
    std::array<std::int32_t, kCoefficients> q{};
    int scale = 0; // s: the bits of a coefficient are (q - offset) >> s, rounded

    // 0 when q is below the offset, else (q - offset) >> scale rounded, at
    // most 6. Below the offset the rounded shift is 0 or negative, so one
    // clamp covers both, and the count loop has no branch to stop it
    // from vectorising.
    int BitsAt(std::size_t i, std::int32_t offset) const
    {
        const int bits = (q[i] - offset + (1 << (scale - 1))) >> scale;
        return std::clamp(bits, 0, static_cast<int>(kMaxCoefficientBits));
    }

    int Count(std::int32_t offset) const
    {
        const std::int32_t o = Wrap16(offset);
        int total = 0;
        for (std::size_t i = 0; i < kCoefficients; ++i)
            total += BitsAt(i, o);
        return total;
    }
};

} // namespace

BitAllocation AllocateBits(const std::array<float, kCoefficients>& levels)
{
    constexpr int budget = kBitBudget;
    // Header levels lie within about +-2^19; the clamp (and NaN as 0) only
    // keeps the conversion defined for anything else.
    std::array<std::int32_t, kCoefficients> whole{};
    std::int32_t largest = 0;
    for (std::size_t i = 0; i < kCoefficients; ++i) {
        const float level = std::isnan(levels[i]) ? 0.0f : levels[i];
        whole[i] = static_cast<std::int32_t>(std::clamp(level, -1.0e9f, 1.0e9f));
        largest = std::max(largest, whole[i]);
    }

    // Normalise the levels to 16 bits, keep three quarters of each.
    const int shift = Norm(largest) - 16;
    Quantised quantised;
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < kCoefficients; ++i) {
        const std::int16_t q = Wrap16(Shift(whole[i], shift));
        quantised.q[i] = Wrap16((3 * q) >> 2);
        sum += quantised.q[i];
    }
    const int s = shift + 11;
    quantised.scale = std::clamp(s, 1, 30);

    // Starting offset: the excess of the sum over the budget, per coefficient.
    const std::int32_t excess =
        Wrap32(std::int64_t{sum} - (std::int64_t{budget} << std::clamp(s, 0, 31)) * 2);
    const int e = Norm(excess);
    std::int32_t offset = ((Shift(excess, e) >> 16) * kReciprocal) >> 15;
    offset = Shift(offset, 12 - e);

    int count = quantised.Count(offset);
    if (count != budget) {
        // Step size from how far the count is off, normalised like the sum.
        std::int16_t d = Wrap16(count - budget);
        int doublings = 0;
        if (d > 0) {
            for (; d < 16384; ++doublings)
                d = Wrap16(d * 2);
        } else {
            for (; d >= -16384; ++doublings)
                d = Wrap16(d * 2);
        }
        const std::int32_t step = Shift((d * kReciprocal) >> 15, s - doublings - 19 + 15);

        // Step until the count crosses the budget.
        int counts = 1;
        int lastCount;
        std::int32_t lastOffset;
        do {
            lastCount = count;
            lastOffset = offset;
            offset = Wrap32(std::int64_t{offset} + step);
            count = quantised.Count(offset);
            ++counts;
        } while (counts < kMaxCounts && (lastCount - budget) * (count - budget) > 0);

        if (count != budget) {
            // Bisect between the offsets on either side of the budget.
            std::int32_t big = offset, small = lastOffset;
            int bigCount = count, smallCount = lastCount;
            if (count <= budget) {
                std::swap(big, small);
                std::swap(bigCount, smallCount);
            }
            while (counts < kMaxCounts) {
                const std::int32_t middle = Wrap32((std::int64_t{big} + small) >> 1);
                count = quantised.Count(middle);
                ++counts;
                if (count > budget) {
                    big = middle;
                    bigCount = count;
                } else {
                    small = middle;
                    smallCount = count;
                }
                if (count == budget)
                    break;
            }
            if (std::abs(bigCount - budget) < std::abs(smallCount - budget)) {
                offset = big;
                count = bigCount;
            } else {
                offset = small;
                count = smallCount;
            }
        }
    }

    BitAllocation allocation;
    for (std::size_t i = 0; i < kCoefficients; ++i)
        allocation.bits[i] = static_cast<std::uint8_t>(quantised.BitsAt(i, Wrap16(offset)));
    if (count > budget) {
        // Too many: cut the excess from where the running total passes the
        // budget, and give nothing to the coefficients after it.
        int total = 0;
        std::size_t i = 0;
        for (; i < kCoefficients && total < budget; ++i)
            total += allocation.bits[i];
        allocation.bits[i - 1] =
            static_cast<std::uint8_t>(allocation.bits[i - 1] - (total - budget));
        std::fill(
            allocation.bits.begin() + static_cast<std::ptrdiff_t>(i), allocation.bits.end(), 0);
        count = budget;
    }
    allocation.padding = static_cast<unsigned>(budget - count);
    return allocation;
}

} // namespace wavelory::nellymoser
