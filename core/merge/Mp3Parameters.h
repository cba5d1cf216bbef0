#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wavelory {

struct Mp3Parameters {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 16; // what the decoder gives

    bool operator==(const Mp3Parameters&) const = default;
};

// The parameters of the first MPEG audio frame of the file (after any ID3v2
// tag), nothing when none is found in the first bytes. A frame counts only
// when the next one, where the file has it, follows it and agrees.
std::optional<Mp3Parameters> ReadMp3Parameters(const std::string& path);

} // namespace wavelory
