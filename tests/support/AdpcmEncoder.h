#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wavelory::test {

// One channel of a plain, step-by-step ADPCM decoder: the model the encoder
// chooses its codes against, and the reference the fast decoder is held to.
struct AdpcmChannelModel {
    int predictor = 0;
    int index = 0; // 0 to 88

    // Applies one code; the predictor is clamped to the 16-bit range, or to
    // 0 to 255 for 8-bit output.
    void Apply(unsigned code, unsigned codeBits, bool sixteenBit = true);
};

// Encodes 16-bit PCM as a Flash ADPCM stream of 2- to 5-bit codes: the
// code-size field, then packets of 4096 frames, each opening with a header
// that carries every channel's sample exactly. `samples` interleaves left and
// right when `stereo`; a trailing half frame is dropped. Returns the stream,
// its last byte padded with zero bits.
std::vector<std::uint8_t> EncodeAdpcm(
    std::span<const std::int16_t> samples, bool stereo, unsigned codeBits);

} // namespace wavelory::test
