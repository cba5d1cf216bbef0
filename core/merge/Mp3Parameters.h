#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wavelory {

class File;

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

// Where the ID3v2 tags at the start of `file` end, 0 when it starts with
// none. A few stacked tags are passed, each by the length its header
// declares, which may reach past the end of the file. Nothing on a read
// error.
std::optional<std::uint64_t> EndOfLeadingId3v2Tags(File& file);

} // namespace wavelory
