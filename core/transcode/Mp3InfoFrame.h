#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wavelory {

// What the Info frame of an encoded constant-bitrate MP3 tells a decoder:
// how many frames follow, and how many samples the encoder put before the
// sound (delay) and after it (padding), which gapless decoders trim.
struct Mp3InfoFacts {
    std::uint32_t sampleRate = 0; // of the MPEG frames: 8000 to 48000 Hz
    bool mono = false; // else joint stereo
    int kbps = 0; // of the audio frames
    int lowpassHz = 0; // the encoder's lowpass filter; 0 for none
    std::uint32_t frames = 0; // audio frames after the Info frame
    std::uint64_t bytes = 0; // of the whole stream, the Info frame included
    unsigned delay = 0; // samples, at most 4095
    unsigned padding = 0; // samples, at most 4095
    std::uint16_t musicCrc = 0; // CRC-16 of the audio frames
};

// The length of the Info frame of a stream of `sampleRate` (the smallest
// frame of its MPEG version that holds the whole tag): what an encoder
// reserves at the start before the audio frames. 0 for a rate MPEG audio
// does not have.
std::size_t Mp3InfoFrameSize(std::uint32_t sampleRate, bool mono);

// The frame, of Mp3InfoFrameSize() bytes: a layer III header with no audio,
// the Xing "Info" header (frames, bytes, an even table of contents, the
// quality), and the LAME extension (encoder "LAME" and its version,
// constant bitrate, lowpass, delay and padding, the stream's length, the
// music CRC and the CRC of the tag itself), as the LAME tag's layout has
// them. Empty for a rate MPEG audio does not have.
std::vector<std::uint8_t> MakeMp3InfoFrame(const Mp3InfoFacts& facts);

// The CRC-16 that LAME tags use (polynomial 0x8005, reflected, start 0),
// carried on from `crc` over `bytes`.
std::uint16_t LameCrc16(std::uint16_t crc, std::span<const std::uint8_t> bytes);

} // namespace wavelory
