#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace wavelory::test {

// A FLAC file read back with libFLAC's own decoder: what its STREAMINFO
// says, and every sample it decodes to.
struct DecodedFlac {
    std::uint32_t sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    std::uint64_t totalSamples = 0; // per channel, as the STREAMINFO claims
    unsigned minBlockSize = 0;
    unsigned maxBlockSize = 0;
    unsigned minFrameSize = 0;
    unsigned maxFrameSize = 0;
    std::array<std::uint8_t, 16> md5{};
    std::vector<std::int16_t> samples; // interleaved
    // Where each frame starts in the file, and its length in bytes.
    std::vector<std::uint64_t> frameOffsets;
    std::vector<std::uint64_t> frameBytes;
};

// Nothing when the decoder reports an error or finds no STREAMINFO, or when
// the MD5 of the samples disagrees with the one the file holds.
std::optional<DecodedFlac> DecodeFlac(const std::vector<std::uint8_t>& file);

// What libFLAC itself makes of `interleaved` 16-bit samples with one stream
// encoder at level 5, seeking back to complete the STREAMINFO: the file a
// FLAC output must equal. Empty when libFLAC fails.
std::vector<std::uint8_t> EncodeFlacWhole(
    const std::vector<std::int16_t>& interleaved, unsigned channels, std::uint32_t sampleRate);

} // namespace wavelory::test
