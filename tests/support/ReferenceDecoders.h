#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace wavelory::test {

// What a decoder other than the program's own makes of a file: the rate and
// channels it decodes to, and the samples per channel it gives.
struct ReferenceDecoding {
    std::uint32_t sampleRate = 0;
    unsigned channels = 0;
    std::uint64_t sampleCount = 0;
    std::vector<std::int16_t> samples; // interleaved, when asked for
};

// How much of an MP3 file libmpg123 gives back: every frame whole, or less
// what an Info frame says the encoder put before and after the sound
// (MPG123_GAPLESS).
enum class Mp3Trim { Whole, Gapless };

// An MP3 file by libmpg123: by default every frame decoded whole, no
// gapless trimming, so that the count is that of the frames the file holds.
// Nothing when no frame decodes, on a decoding error, or when the format
// changes midway.
// `keepSamples`: the samples too. `quiet`: mpg123 keeps its complaints
// about the stream (a damaged frame, a reservoir it cannot reach) to
// itself; otherwise it writes them to standard error.
std::optional<ReferenceDecoding> DecodeMp3WithMpg123(const std::vector<std::uint8_t>& file,
    Mp3Trim trim = Mp3Trim::Whole, bool keepSamples = false, bool quiet = true);

// An ADTS file by libavcodec's AAC decoder, frame after frame as the
// headers delimit them. Nothing for bytes that are no ADTS frame, on a
// decoding error, when nothing decodes, or when the format changes midway.
std::optional<ReferenceDecoding> DecodeAdtsWithLibavcodec(const std::vector<std::uint8_t>& file);

} // namespace wavelory::test
