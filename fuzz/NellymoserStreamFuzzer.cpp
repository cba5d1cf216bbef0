// The Nellymoser stream decoder fed in pieces: the first bytes choose where
// the stream is cut, so blocks straddle the pieces in every way.
#include "core/codecs/NellymoserDecoder.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint8_t* cuts = data;
    data += 4;
    size -= 4;
    wavelory::NellymoserNoise noise;
    wavelory::NellymoserDecoder decoder(nullptr, noise);
    std::size_t offset = 0;
    for (std::size_t i = 0; offset < size; i = (i + 1) % 4) {
        const std::size_t piece = std::min<std::size_t>(size - offset, cuts[i] + 1u);
        decoder.Feed(data + offset, piece, false);
        offset += piece;
    }
    decoder.Feed(nullptr, 0, true);
    return 0;
}
