#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wavelory::test {

// Encodes 16-bit PCM as a Flash ADPCM stream of 2- to 5-bit codes: the
// code-size field, then packets of 4096 frames, each opening with a header
// that carries every channel's sample exactly. `samples` interleaves left and
// right when `stereo`; a trailing half frame is dropped. Returns the stream,
// its last byte padded with zero bits.
std::vector<std::uint8_t> EncodeAdpcm(
    std::span<const std::int16_t> samples, bool stereo, unsigned codeBits);

} // namespace wavelory::test
