#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace wavelory {

// How every FLAC output is encoded, so that a stream encoded in pieces is
// the stream libFLAC would make of the whole: 16 bits, libFLAC's level 5
// (the flac tool's default: a good size for little time), fixed blocks.
struct FlacStreamSettings {
    static constexpr std::uint32_t kBlockFrames = 4096;

    unsigned channels = 0; // 1 or 2
    std::uint32_t sampleRate = 0;
};

// What libFLAC writes before the first frame: "fLaC", the STREAMINFO as far
// as it is known before any sample (block sizes, rate, channels, bits),
// and the VORBIS_COMMENT with libFLAC's vendor string. Nothing when libFLAC
// refuses the settings.
std::optional<std::vector<std::uint8_t>> FlacStreamHeader(const FlacStreamSettings& settings);

// A run of whole blocks of a sound encoded by its own libFLAC encoder,
// whose frames are then numbered as in the whole stream. libFLAC codes each
// frame from its own block alone, so the frames are those of the whole.
struct FlacSegment {
    std::uint64_t firstFrame = 0; // the number of its first frame in the stream
    std::vector<std::int16_t> pcm; // interleaved; freed once encoded
    std::vector<std::uint8_t> frames; // the encoded frames, in order
    std::uint32_t minFrameBytes = UINT32_MAX;
    std::uint32_t maxFrameBytes = 0;
    bool encoded = false; // false when libFLAC failed
};

// Encodes `segment.pcm` into `segment.frames`, freeing the PCM.
void EncodeFlacSegment(const FlacStreamSettings& settings, FlacSegment& segment);

} // namespace wavelory
