#include "core/codecs/NellymoserBlockDecoder.h"

#include "core/codecs/Dct4.h"
#include "core/codecs/NellymoserBitAllocation.h"
#include "core/codecs/NellymoserTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wavelory::nellymoser {
namespace {

// The amplitude of a noise coefficient, before its gain and sign.
constexpr float kNoiseAmplitude = 0.7071f;
// Draws up to this value give a negative sign (just over a quarter of them).
constexpr unsigned kLastNegativeDraw = 8192;

// Fields of up to 8 bits, taken least significant bit first from a block.
// Reading past the block's end yields zeros.
// Kept rather than BitReader: that reads MSB first, and a call per field is slower here.
class BlockBits {
public:
    explicit BlockBits(const std::uint8_t* block)
    {
        for (std::size_t w = 0; w < kWords; ++w) {
            std::uint64_t word = 0;
            for (unsigned b = 0; b < 8; ++b)
                word |= std::uint64_t{block[8 * w + b]} << (8 * b);
            words_[w] = word;
        }
    }

    unsigned Read(unsigned count)
    {
        if (position_ >= kBits)
            return 0;
        const unsigned word = position_ / 64;
        const unsigned bit = position_ % 64;
        std::uint64_t value = words_[word] >> bit;
        if (bit + count > 64)
            value |= words_[word + 1] << (64 - bit);
        position_ += count;
        return static_cast<unsigned>(value) & ((1u << count) - 1);
    }

    void Skip(unsigned count) { position_ = std::min(position_ + count, kBits); }

private:
    static constexpr std::size_t kWords = kBlockBytes / 8;
    static constexpr unsigned kBits = kBlockBytes * 8;

    std::array<std::uint64_t, kWords + 1> words_{}; // the last stays zero
    unsigned position_ = 0;
};

} // namespace

void DecodeBlock(
    const std::uint8_t* block, float* history, float* out, NellymoserNoise& sharedNoise)
{
    BlockBits bits(block);
    // A local copy keeps the generator's state in a register rather than
    // in memory that every coefficient store might alias.
    NellymoserNoise noise = sharedNoise;

    // Band levels (log2 gains scaled by 2048) and their gains, repeated over
    // each band's coefficients. The levels are whole numbers well inside
    // float precision, so the float sums are exact.
    std::array<float, kCoefficients> levels;
    std::array<float, kCoefficients> gains;
    float level = kInitialLevels[bits.Read(kFirstLevelBits)];
    for (std::size_t band = 0; band < kBands; ++band) {
        if (band > 0)
            level += kLevelDeltas[bits.Read(kLevelDeltaBits)];
        const auto gain = static_cast<float>(std::exp2(static_cast<double>(level) / 2048.0));
        for (std::size_t i = kBandEdges[band]; i < kBandEdges[band + 1]; ++i) {
            levels[i] = level;
            gains[i] = gain;
        }
    }
    const BitAllocation allocation = AllocateBits(levels);
    const std::array<float, kHalfSamples>& window = Window();

    for (std::size_t half = 0; half < 2; ++half) {
        float coefficients[kHalfSamples];
        for (std::size_t i = 0; i < kCoefficients; ++i) {
            const unsigned count = allocation.bits[i];
            float value;
            if (count == 0)
                value = noise.Next() <= kLastNegativeDraw ? -kNoiseAmplitude : kNoiseAmplitude;
            else
                value = kDequantisation[(1u << count) - 1 + bits.Read(count)];
            coefficients[i] = gains[i] * value;
        }
        std::fill(coefficients + kCoefficients, coefficients + kHalfSamples, 0.0f);
        bits.Skip(allocation.padding);

        float y[kHalfSamples];
        FastDct4(coefficients, y);

        // The second half of the transform overlaps the history through the
        // window; the first half, reversed and negated, is the next history.
        float* result = out + half * kHalfSamples;
        for (std::size_t j = 0; j < kHalfSamples / 2; ++j) {
            const float rising = window[j];
            const float falling = window[kHalfSamples - 1 - j];
            result[j] = rising * y[64 + j] + falling * history[j];
            result[kHalfSamples - 1 - j] = rising * history[j] - falling * y[64 + j];
        }
        for (std::size_t j = 0; j < kHalfSamples / 2; ++j)
            history[j] = -y[63 - j];
    }
    sharedNoise = noise;
}

} // namespace wavelory::nellymoser
