#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wavelory {

// An ADTS header without its check word.
inline constexpr std::size_t kAdtsHeaderBytes = 7;

// The longest raw AAC frame an ADTS header can describe: its 13-bit frame
// length counts the 7 header bytes too.
inline constexpr std::size_t kAdtsMaxRawFrame = 0x1FFF - 7;

// The 7-byte ADTS header (MPEG-4, no CRC, one raw data block) put in front of
// a raw AAC frame of `rawLength` bytes: an .aac file of a video's AAC packets
// is made of them. Each field keeps only its own low bits: the profile 2, the
// sampling-frequency index 4, the channel configuration 3, the frame length
// 13.
std::array<std::uint8_t, 7> AdtsFrameHeader(std::int32_t profile, std::int32_t sampleRateIndex,
    std::int32_t channelConfig, std::size_t rawLength);

// The fields of the ADTS headers that carry a stream of an
// AudioSpecificConfig.
struct AdtsParameters {
    std::int32_t profile = 1; // the object type minus one: 1 is LC
    std::int32_t sampleRateIndex = 4;
    std::int32_t channelConfig = 2;
    bool operator==(const AdtsParameters&) const = default;
};

// Nothing when ADTS cannot carry the stream: an object type other than
// Main, LC, SSR and LTP (SBR and parametric stereo over one of them are
// carried as their core, which a decoder finds the extension in), a rate
// given in full or out of the table, channels described by a program
// configuration, or a configuration cut short.
std::optional<AdtsParameters> AdtsParametersOf(std::span<const std::uint8_t> audioSpecificConfig);

// The two-byte AudioSpecificConfig of a stream whose ADTS headers carry
// `parameters`: the object type, the rate index and the channels.
std::array<std::uint8_t, 2> AudioSpecificConfigOf(const AdtsParameters& parameters);

// What an ADTS header says of its frame, as an .aac file holds them.
struct AdtsFrame {
    AdtsParameters parameters;
    std::size_t headerBytes = 0; // 7, or 9 with the check word
    std::size_t frameBytes = 0; // the header included
};

// The header at the start of `bytes`; nothing unless they start a frame of
// one raw data block, of a rate and a channel layout the header names.
std::optional<AdtsFrame> ReadAdtsFrameHeader(std::span<const std::uint8_t> bytes);

} // namespace wavelory
