#pragma once

#include "core/codecs/G711Decoder.h"

#include <cstdint>
#include <vector>

namespace wavelory::test {

// G.711 compression of 16-bit linear samples: the code of the interval each
// sample falls in, found from the segment boundaries rather than from the
// decoder's table, so that tests can hold one against the other.
std::uint8_t CompressALaw(std::int16_t sample);
std::uint8_t CompressMuLaw(std::int16_t sample);

std::vector<std::uint8_t> EncodeG711(G711Law law, const std::vector<std::int16_t>& samples);

} // namespace wavelory::test
