#pragma once

#include "core/codecs/NellymoserNoise.h"

#include <cstdint>

namespace wavelory::nellymoser {

// Decodes one 64-byte block into 256 samples (in the 16-bit range, not yet
// rounded or clipped). `history` holds the 64 overlap values carried from the
// previous half-block, zeros at the start of a stream, and is updated.
// Coefficients the block leaves without bits draw their signs from `noise`.
// Any 64 bytes decode to some audio; nothing is allocated.
void DecodeBlock(const std::uint8_t* block, float* history, float* out, NellymoserNoise& noise);

} // namespace wavelory::nellymoser
