/*
 * Decodes Nellymoser blocks the plain, slow way as a yardstick. DecodeBlock reads the band levels
 * bit by bit and expands them to per-coefficient gains, and AllocateBits picks each coefficient's
 * width. It then dequantises or fills with noise, and runs DirectDct4 and a windowed overlap twice
 * per block. history and noise carry over between calls, so blocks must go through one object in
 * stream order, which DecodeStream does before converting to 16-bit.
 */
#include "tests/support/NellymoserReference.h"

#include "core/codecs/NellymoserBitAllocation.h"
#include "core/codecs/NellymoserTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wavelory::test {

using namespace nellymoser;

void DirectDct4(const double* in, double* out)
{
    for (int n = 0; n < 128; ++n) {
        double sum = 0;
        for (int k = 0; k < 128; ++k)
            sum += in[k] * std::cos(std::numbers::pi / 128 * (n + 0.5) * (k + 0.5));
        out[n] = 0.125 * sum;
    }
}

std::array<double, 256> ReferenceNellymoser::DecodeBlock(const std::uint8_t* block)
{
    unsigned position = 0;
    auto read = [&](unsigned count) {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++position)
            value |= ((block[position / 8] >> (position % 8)) & 1u) << i;
        return value;
    };

    std::array<float, kCoefficients> levels{};
    std::array<double, kCoefficients> gains{};
    float level = 0;
    for (std::size_t band = 0; band < kBands; ++band) {
        // The first band's 6-bit index picks an absolute level; each later band adds a 5-bit delta
        // to the level before it.
        level = band == 0 ? kInitialLevels[read(6)] : level + kLevelDeltas[read(5)];
        for (std::size_t i = kBandEdges[band]; i < kBandEdges[band + 1]; ++i) {
            levels[i] = level;
            // Each gain is rounded to float precision before it is held as a double.
            gains[i] = static_cast<float>(std::exp2(level / 2048.0));
        }
    }
    const BitAllocation allocation = AllocateBits(levels);
    const auto& window = Window();

    std::array<double, 256> results{};
    for (int half = 0; half < 2; ++half) {
        double x[128] = {};
        for (std::size_t i = 0; i < kCoefficients; ++i) {
            const unsigned bits = allocation.bits[i];
            if (bits == 0)
                x[i] = gains[i] * (noise.Next() <= 8192 ? -0.7071f : 0.7071f);
            else
                x[i] = gains[i] * kDequantisation[(1u << bits) - 1 + read(bits)];
        }
        position += allocation.padding;
        double y[128];
        DirectDct4(x, y);
        for (int j = 0; j < 64; ++j) {
            results[128 * half + j] = window[j] * y[64 + j] + window[127 - j] * history[j];
            results[128 * half + 127 - j] = window[j] * history[j] - window[127 - j] * y[64 + j];
        }
        for (int j = 0; j < 64; ++j)
            history[j] = -y[63 - j];
    }
    return results;
}

std::vector<std::int16_t> ReferenceNellymoser::DecodeStream(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> samples;
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        std::uint8_t block[64] = {};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at),
            std::min<std::size_t>(64, bytes.size() - at), block);
        for (double r : DecodeBlock(block))
            samples.push_back(
                static_cast<std::int16_t>(std::clamp(std::trunc(r), -32768.0, 32767.0)));
    }
    return samples;
}

} // namespace wavelory::test
