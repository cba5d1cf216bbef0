/*
 * Converts between ADTS headers and AAC AudioSpecificConfigs in both directions: parsing goes
 * through BitReader, and writing shifts fields into fixed byte arrays. The ADTS profile field is
 * the config's object type minus one, so each direction adds or subtracts one. Both parsers read
 * every field first, then check BitReader's overrun flag and all value ranges once at the end.
 */
#include "core/transcode/AdtsFrameHeader.h"

#include "core/common/BitReader.h"

#include <algorithm>

namespace wavelory {
namespace {

constexpr std::uint32_t kObjectSbr = 5;
constexpr std::uint32_t kObjectPs = 29;
constexpr std::uint32_t kExplicitRate = 15;
constexpr std::uint32_t kHighestRateIndex = 12;
constexpr std::uint32_t kAdtsSync = 0xFFF;
constexpr std::size_t kAdtsCheckBytes = 2; // the CRC after a protected header

// An object type: five bits, or 31 and six more for those past 31.
std::uint32_t ReadObjectType(BitReader& bits)
{
    const std::uint32_t type = bits.ReadBits(5);
    // Example: 31 followed by six bits of 10 gives object type 42.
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
    // With SBR (5) or PS (29) the first type names the extension; the core type read after its
    // rate is what ADTS carries.
    if (type == kObjectSbr || type == kObjectPs) {
        // The extension's own rate, then the core's object type.
        if (bits.ReadBits(4) == kExplicitRate)
            bits.ReadBits(24);
        type = ReadObjectType(bits);
    }
    // Types 1 to 4 become profiles 0 to 3, the range of the two-bit ADTS field; channels 0 would
    // need a program configuration.
    if (bits.Overran() || type < 1 || type > 4 || rateIndex > kHighestRateIndex || channels == 0 ||
        channels > 7)
        return std::nullopt;
    return AdtsParameters{static_cast<std::int32_t>(type - 1), static_cast<std::int32_t>(rateIndex),
        static_cast<std::int32_t>(channels)};
}

std::array<std::uint8_t, 2> AudioSpecificConfigOf(const AdtsParameters& parameters)
{
    const auto objectType = static_cast<unsigned>(parameters.profile + 1) & 31;
    const auto rateIndex = static_cast<unsigned>(parameters.sampleRateIndex) & 15;
    const auto channels = static_cast<unsigned>(parameters.channelConfig) & 15;
    // Example: profile 1, rate index 4, channels 2 give object type 2, so the bytes are 0x12 (2<<3
    // | 4>>1) and 0x10 (0<<7 | 2<<3).
    return {static_cast<std::uint8_t>(objectType << 3 | rateIndex >> 1),
        static_cast<std::uint8_t>((rateIndex & 1) << 7 | channels << 3)};
}

std::optional<AdtsFrame> ReadAdtsFrameHeader(std::span<const std::uint8_t> bytes)
{
    // A span shorter than 7 bytes leaves Overran true, so the header is rejected; any check word
    // after the 7 bytes is not read.
    BitReader bits(bytes.first(std::min(bytes.size(), kAdtsHeaderBytes)));
    const std::uint32_t sync = bits.ReadBits(12);
    bits.ReadBits(1); // MPEG-2 or MPEG-4: the same frame either way
    const std::uint32_t layer = bits.ReadBits(2);
    const bool unprotected = bits.ReadBits(1) != 0;
    AdtsFrame frame;
    frame.parameters.profile = static_cast<std::int32_t>(bits.ReadBits(2));
    frame.parameters.sampleRateIndex = static_cast<std::int32_t>(bits.ReadBits(4));
    bits.ReadBits(1); // private
    frame.parameters.channelConfig = static_cast<std::int32_t>(bits.ReadBits(3));
    bits.ReadBits(4); // originality, home, copyright bits
    frame.frameBytes = bits.ReadBits(13);
    bits.ReadBits(11); // buffer fullness
    const std::uint32_t rawBlocks = bits.ReadBits(2);
    // The 2-byte CRC is present only when protection_absent is 0.
    frame.headerBytes = kAdtsHeaderBytes + (unprotected ? 0 : kAdtsCheckBytes);
    // frameBytes must exceed headerBytes, so every frame has a payload and a caller stepping by
    // frameBytes always moves on.
    if (bits.Overran() || sync != kAdtsSync || layer != 0 ||
        static_cast<std::uint32_t>(frame.parameters.sampleRateIndex) > kHighestRateIndex ||
        frame.parameters.channelConfig == 0 || rawBlocks != 0 ||
        frame.frameBytes <= frame.headerBytes)
        return std::nullopt;
    return frame;
}

std::array<std::uint8_t, 7> AdtsFrameHeader(std::int32_t profile, std::int32_t sampleRateIndex,
    std::int32_t channelConfig, std::size_t rawLength)
{
    const unsigned p = static_cast<unsigned>(profile) & 3;
    const unsigned index = static_cast<unsigned>(sampleRateIndex) & 15;
    const unsigned config = static_cast<unsigned>(channelConfig) & 7;
    // The field counts the 7 header bytes, and only its low 13 bits are kept. Example: rawLength
    // 100 gives 107, written as 0x00, 0x0D and 0x7F in bytes 3 to 5.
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
