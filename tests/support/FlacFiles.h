#pragma once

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
    std::vector<std::int16_t> samples; // interleaved
};

// Nothing when the decoder reports an error or finds no STREAMINFO, or when
// the MD5 of the samples disagrees with the one the file holds.
std::optional<DecodedFlac> DecodeFlac(const std::vector<std::uint8_t>& file);

} // namespace wavelory::test
