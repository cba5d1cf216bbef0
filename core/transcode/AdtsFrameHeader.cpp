#include "core/transcode/AdtsFrameHeader.h"

namespace wavelory {

std::array<std::uint8_t, 7> AdtsFrameHeader(std::int32_t profile, std::int32_t sampleRateIndex,
    std::int32_t channelConfig, std::size_t rawLength)
{
    const unsigned p = static_cast<unsigned>(profile) & 3;
    const unsigned index = static_cast<unsigned>(sampleRateIndex) & 15;
    const unsigned config = static_cast<unsigned>(channelConfig) & 7;
    const unsigned length = static_cast<unsigned>((rawLength + 7) & 0x1FFF);
    return {
        0xFF,
        0xF1, // MPEG-4, layer 0, no CRC
        static_cast<std::uint8_t>(p << 6 | index << 2 | config >> 2),
        static_cast<std::uint8_t>((config & 3) << 6 | length >> 11),
        static_cast<std::uint8_t>((length >> 3) & 0xFF),
        static_cast<std::uint8_t>((length & 7) << 5 | 0x1F),
        0xFC, // buffer fullness 0x7FF, one raw data block
    };
}

} // namespace wavelory
