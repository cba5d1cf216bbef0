/*
 * Builds Flash ADPCM test streams from 16-bit PCM. For each sample after a packet header,
 * ChooseCode picks a code from the channel's AdpcmChannelModel, and Apply then updates that model
 * as a decoder would, so the per-channel predictor and step index match what the stream decodes
 * to. EncodeAdpcm writes the code-size field once and a header every 4096 frames, carrying each
 * channel's exact sample and an index capped to 6 bits.
 */
#include "tests/support/AdpcmEncoder.h"

#include "tests/support/BitWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace wavelory::test {
namespace {

constexpr std::size_t kFramesPerPacket = 4096;
constexpr int kMaxIndex = 88;
constexpr int kMaxHeaderIndex = 63; // the header holds 6 bits

constexpr std::array<int, kMaxIndex + 1> kStepSizes = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21,
    23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173,
    190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060,
    1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
    20350, 22385, 24623, 27086, 29794, 32767};

// Gives the index change for a code's magnitude bits: magnitudes whose top bit is clear lower the
// index by one, larger ones raise it, and any size other than 2 to 4 uses the 5-bit table.
int IndexAdjust(unsigned codeBits, unsigned magnitude)
{
    static constexpr int k2[] = {-1, 2};
    static constexpr int k3[] = {-1, -1, 2, 4};
    static constexpr int k4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
    static constexpr int k5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
    switch (codeBits) {
    case 2:
        return k2[magnitude];
    case 3:
        return k3[magnitude];
    case 4:
        return k4[magnitude];
    default:
        return k5[magnitude];
    }
}

// Each code is chosen against the model's state and then applied to it, so
// encoder and decoder never drift apart.
unsigned ChooseCode(const AdpcmChannelModel& channel, int sample, unsigned codeBits)
{
    const unsigned signBit = 1u << (codeBits - 1);
    int difference = sample - channel.predictor;
    unsigned code = 0;
    if (difference < 0) {
        code = signBit;
        difference = -difference;
    }
    int step = kStepSizes[static_cast<std::size_t>(channel.index)];
    // Greedy search of the magnitude: with 4-bit codes at index 8 (step 16) and a difference of
    // 25, mask 4 takes 16, mask 2 takes 8 and mask 1 fails on 1 < 4, giving code 6.
    for (unsigned mask = signBit >> 1; mask != 0; mask >>= 1) {
        if (difference >= step) {
            code |= mask;
            difference -= step;
        }
        step >>= 1;
    }
    return code;
}

} // namespace

void AdpcmChannelModel::Apply(unsigned code, unsigned codeBits, bool sixteenBit)
{
    const unsigned signBit = 1u << (codeBits - 1);
    int step = kStepSizes[static_cast<std::size_t>(index)];
    int delta = 0;
    for (unsigned mask = signBit >> 1; mask != 0; mask >>= 1) {
        if (code & mask)
            delta += step;
        step >>= 1;
    }
    // Adds the step left after the last halving, half the smallest quantum, so code 6 from the
    // example gives a delta of 16 + 8 + 2 = 26, and the index then rises by 4 to 12.
    delta += step;
    const int next = code & signBit ? predictor - delta : predictor + delta;
    predictor = sixteenBit ? std::clamp(next, -32768, 32767) : std::clamp(next, 0, 255);
    index = std::clamp(index + IndexAdjust(codeBits, code & ~signBit), 0, kMaxIndex);
}

std::vector<std::uint8_t> EncodeAdpcm(
    std::span<const std::int16_t> samples, bool stereo, unsigned codeBits)
{
    // Code sizes outside 2 to 5 are clamped, and the 2-bit field below stores the size minus two.
    codeBits = std::clamp(codeBits, 2u, 5u);
    const std::size_t channels = stereo ? 2 : 1;
    const std::size_t frames = samples.size() / channels;
    BitWriter writer;
    writer.WriteBits(codeBits - 2, 2);
    AdpcmChannelModel state[2];
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t ch = 0; ch < channels; ++ch) {
            const int sample = samples[frame * channels + ch];
            AdpcmChannelModel& channel = state[ch];
            if (frame % kFramesPerPacket == 0) {
                // Keep the adapted step across packets, as far as 6 bits allow.
                channel.predictor = sample;
                channel.index = std::min(channel.index, kMaxHeaderIndex);
                writer.WriteSignedBits(sample, 16);
                writer.WriteBits(static_cast<std::uint32_t>(channel.index), 6);
            } else {
                const unsigned code = ChooseCode(channel, sample, codeBits);
                channel.Apply(code, codeBits);
                writer.WriteBits(code, codeBits);
            }
        }
    }
    return writer.Bytes();
}

} // namespace wavelory::test
