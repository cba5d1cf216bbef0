#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelory::test {

// An MPEG audio layer III frame header.
struct Mp3FrameHeader {
    int version = 0; // 1, 2, or 25 for MPEG 2.5
    int bitrate = 0; // kbit/s
    int sampleRate = 0;
    int channelMode = 0; // 0 stereo, 1 joint stereo, 2 dual, 3 mono
    std::size_t length = 0; // bytes, header included
};

// The header at `at`, when it is a valid layer III header.
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(
    const std::vector<std::uint8_t>& bytes, std::size_t at);

// Walks the whole file as back-to-back layer III frames. Empty when any
// byte is not part of a valid frame: a tag or junk anywhere, a cut last
// frame, or an Info/Xing frame (caught by its marker in the first frame).
struct Mp3Walk {
    std::vector<Mp3FrameHeader> frames;
    std::string error; // empty when the walk covered every byte
};
Mp3Walk WalkMp3Frames(const std::vector<std::uint8_t>& bytes);

// An ID3v2.4 tag around `body`; the footer repeats the header.
std::vector<std::uint8_t> Id3v2Tag(const std::vector<std::uint8_t>& body, bool footer = false);

} // namespace wavelory::test
