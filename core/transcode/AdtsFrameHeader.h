#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wavelory {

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

} // namespace wavelory
