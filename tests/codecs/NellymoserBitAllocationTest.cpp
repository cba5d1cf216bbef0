#include "core/codecs/NellymoserBitAllocation.h"

#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace wavelory::nellymoser {
namespace {

std::array<float, kCoefficients> Levels(const std::vector<std::pair<std::size_t, float>>& runs)
{
    std::array<float, kCoefficients> levels{};
    std::size_t at = 0;
    for (const auto& [count, level] : runs)
        for (std::size_t i = 0; i < count; ++i)
            levels.at(at++) = level;
    EXPECT_EQ(at, kCoefficients);
    return levels;
}

std::vector<unsigned> Bits(const std::vector<std::pair<std::size_t, unsigned>>& runs)
{
    std::vector<unsigned> bits;
    for (const auto& [count, value] : runs)
        bits.insert(bits.end(), count, value);
    return bits;
}

struct AllocationCase {
    const char* name;
    std::array<float, kCoefficients> levels;
    std::vector<unsigned> bits;
    unsigned padding;
};

// Each case traced by hand through the fixed-point steps.
TEST(NellymoserBitAllocationTest, HandTracedLevels)
{
    const AllocationCase cases[] = {
        // 16384 normalises with no shift: q = 12288 each, scale 11. The
        // start offset 5746 gives 3 bits each (372), stepping by 2873 gives
        // 248 then 0, and bisection only ever finds 124 or 248: 248 is
        // nearer, so 2 bits each, cut to the budget after 99 coefficients.
        {"uniform levels, trimmed", Levels({{124, 16384}}), Bits({{99, 2}, {25, 0}}), 0},
        // The sum is exactly the budget in q units: offset 0 gives 6 bits to
        // the 66 and 0 to the rest (396); steps of 3270 give 264, then 198.
        {"count meets the budget while stepping", Levels({{66, 16384}, {58, 0}}),
            Bits({{66, 3}, {58, 0}}), 0},
        // q = 12288 for two, -12288 for the rest: start -18432 (378), steps
        // of 2972 give 256 then 12, bisection ends between 134 and 256 and
        // takes 256: 6 + 6 and 2 each, cut after 93 of the low ones.
        {"two loud coefficients over quiet ones", Levels({{2, 16384}, {122, -16384}}),
            Bits({{2, 6}, {93, 2}, {29, 0}}), 0},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BitAllocation allocation = AllocateBits(c.levels);
        EXPECT_EQ(std::vector<unsigned>(allocation.bits.begin(), allocation.bits.end()), c.bits);
        EXPECT_EQ(allocation.padding, c.padding);
    }
}

// Whatever the levels of a real header, the bits and the padding fill the
// budget exactly, each count within 0 ... 6.
TEST(NellymoserBitAllocationTest, EveryHeaderFillsTheBudget)
{
    std::mt19937 random(3);
    unsigned withPadding = 0;
    for (int round = 0; round < 2000; ++round) {
        std::array<float, kCoefficients> levels{};
        float level = kInitialLevels[random() % 64];
        for (std::size_t band = 0; band < kBands; ++band) {
            if (band > 0)
                level += kLevelDeltas[random() % 32];
            for (std::size_t i = kBandEdges[band]; i < kBandEdges[band + 1]; ++i)
                levels[i] = level;
        }
        const BitAllocation allocation = AllocateBits(levels);
        unsigned sum = 0;
        for (unsigned bits : allocation.bits) {
            ASSERT_LE(bits, kMaxCoefficientBits);
            sum += bits;
        }
        ASSERT_EQ(sum + allocation.padding, kBitBudget) << "round " << round;
        withPadding += allocation.padding > 0;
    }
    // Both endings occur: some allocations fall short and pad.
    EXPECT_GT(withPadding, 0u);
}

// Levels no header can give still allocate within the budget, with every
// conversion defined (the sanitizer build checks float-to-integer casts).
TEST(NellymoserBitAllocationTest, AnyLevelsStayDefined)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::array<float, kCoefficients> cases[] = {
        Levels({{124, nan}}),
        Levels({{124, infinity}}),
        Levels({{62, -infinity}, {62, 1e30f}}),
        Levels({{124, 0}}),
        Levels({{124, -5000}}),
        Levels({{1, 1e9f}, {123, -1e9f}}),
    };
    for (const auto& levels : cases) {
        const BitAllocation allocation = AllocateBits(levels);
        unsigned sum = 0;
        for (unsigned bits : allocation.bits) {
            ASSERT_LE(bits, kMaxCoefficientBits);
            sum += bits;
        }
        EXPECT_EQ(sum + allocation.padding, kBitBudget) << levels[0];
    }
}

} // namespace
} // namespace wavelory::nellymoser
