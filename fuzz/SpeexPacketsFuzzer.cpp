// The Speex decoder fed packet after packet: each packet is a 2-byte
// big-endian length and that many bytes (fewer at the end of the input).
#include "core/codecs/SpeexDecoder.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wavelory::SpeexDecoder decoder(nullptr);
    std::size_t offset = 0;
    while (size - offset >= 2) {
        const std::size_t length = std::size_t{data[offset]} << 8 | data[offset + 1];
        offset += 2;
        const std::size_t piece = std::min(length, size - offset);
        decoder.DecodePacket({data + offset, piece});
        offset += piece;
    }
    return 0;
}
