#include "core/transcode/AdtsFrameHeader.h"

#include "core/common/BitReader.h"

namespace wavelory {
namespace {

constexpr std::uint32_t kObjectSbr = 5;
constexpr std::uint32_t kObjectPs = 29;
constexpr std::uint32_t kExplicitRate = 15;
constexpr std::uint32_t kHighestRateIndex = 12;

// An object type: five bits, or 31 and six more for those past 31.
std::uint32_t ReadObjectType(BitReader& bits)
{
    const std::uint32_t type = bits.ReadBits(5);
    return type == 31 ? 32 + bits.ReadBits(6) : type;
}

} // namespace

std::optional<AdtsParameters> AdtsParametersOf(std::span<const std::uint8_t> audioSpecificConfig)
{
    BitReader bits(audioSpecificConfig);
    std::uint32_t type = ReadObjectType(bits);
    const std::uint32_t rateIndex = bits.ReadBits(4);
    if (rateIndex == kExplicitRate)
        return std::nullopt;
    const std::uint32_t channels = bits.ReadBits(4);
    if (type == kObjectSbr || type == kObjectPs) {
        // The extension's own rate, then the core's object type.
        if (bits.ReadBits(4) == kExplicitRate)
            bits.ReadBits(24);
        type = ReadObjectType(bits);
    }
    if (bits.Overran() || type < 1 || type > 4 || rateIndex > kHighestRateIndex || channels == 0 ||
        channels > 7)
        return std::nullopt;
    return AdtsParameters{static_cast<std::int32_t>(type - 1), static_cast<std::int32_t>(rateIndex),
        static_cast<std::int32_t>(channels)};
}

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
