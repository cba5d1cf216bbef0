#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Constants of the Nellymoser block format. A 64-byte block holds a header of
// 23 band levels (6 bits for the first, then 5-bit deltas) and two halves of
// 198 coefficient bits, each half coding 128 output samples.
namespace wavelory::nellymoser {

inline constexpr std::size_t kBlockBytes = 64;
inline constexpr std::size_t kSamplesPerBlock = 256;
inline constexpr std::size_t kHalfSamples = 128;
inline constexpr std::size_t kBands = 23;
// Coefficients that carry data; the last 4 of each half are always zero.
inline constexpr std::size_t kCoefficients = 124;
inline constexpr unsigned kFirstLevelBits = 6;
inline constexpr unsigned kLevelDeltaBits = 5;
inline constexpr unsigned kHeaderBits = kFirstLevelBits + (kBands - 1) * kLevelDeltaBits;
// Coefficient bits per half-block; the header and both halves fill the block.
inline constexpr unsigned kBitBudget = 198;
inline constexpr unsigned kMaxCoefficientBits = 6;
static_assert(kHeaderBits + 2 * kBitBudget == kBlockBytes * 8);

// Band b covers coefficients kBandEdges[b] up to kBandEdges[b + 1] - 1.
extern const std::array<std::uint8_t, kBands + 1> kBandEdges;
// Level of band 0, by its 6-bit field; levels are log2 gains scaled by 2048.
extern const std::array<std::int16_t, 64> kInitialLevels;
// Added to the previous band's level, by each 5-bit field.
extern const std::array<std::int16_t, 32> kLevelDeltas;
// A coefficient of b bits with value v dequantises to D[2^b - 1 + v].
extern const std::array<float, 127> kDequantisation;

// W[i] = sin((2i + 1) pi / 512) rounded to 7 decimal places, the overlap
// window of the two half-blocks. Computed once, on first use.
const std::array<float, kHalfSamples>& Window();

} // namespace wavelory::nellymoser
