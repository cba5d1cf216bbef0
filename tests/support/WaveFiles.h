#pragma once

#include "tests/support/LittleEndian.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// RIFF WAVE files of any shape, as other programs write them, built in
// memory for the readers of embedded files.
namespace wavelory::test {

// The fields of a "fmt " chunk.
struct WaveFields {
    std::uint16_t tag = 1; // PCM
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
    // Channels times bytes per sample unless given.
    std::optional<std::uint16_t> blockAlign = std::nullopt;
    // When given, the chunk is WAVE_FORMAT_EXTENSIBLE's (the tag field is
    // 0xFFFE) with the subformat GUID that stands for this tag.
    std::optional<std::uint16_t> subformat = std::nullopt;
};

// A chunk: its id, its size and its body, with a pad byte after an odd one.
Bytes WaveChunk(std::string_view id, const Bytes& body);
Bytes WaveFormatChunk(const WaveFields& fields);
// "RIFF", the size of what follows, "WAVE", then the chunks.
Bytes WaveFile(const std::vector<Bytes>& chunks);
// A format chunk and a data chunk of `samples`.
Bytes PcmWave(const WaveFields& fields, const Bytes& samples);

} // namespace wavelory::test
