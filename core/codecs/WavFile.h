#pragma once

#include "core/common/File.h"

#include <cstdint>
#include <optional>
#include <span>

// Every WAV file the program writes has the same 44-byte header: "RIFF", the
// RIFF size, "WAVEfmt ", a 16-byte PCM "fmt " chunk, "data" and the data size,
// all little-endian, then the interleaved samples with no pad byte after an
// odd-sized data chunk.
//
// Both size fields are 32-bit. A header is written with 4 in both (so a file
// left unfinished by a crash is recognisable), and WriteWavSizes later writes
// the sizes its writer counted. A data chunk that would make the RIFF size
// pass 0xFFFFFFFF cannot be described: writers stop at WavDataLimit(), the
// largest whole number of blocks whose RIFF size still fits.
namespace wavelory {

inline constexpr std::uint16_t kWavFormatPcm = 1;
inline constexpr std::uint64_t kWavHeaderSize = 44;
// Written in both size fields when the file is created.
inline constexpr std::uint32_t kWavSizePlaceholder = 4;
// Largest data size before rounding to whole blocks: RIFF size (data + 36)
// must fit in 32 bits.
inline constexpr std::uint64_t kWavMaxDataSize = 0xFFFFFFFFull - (kWavHeaderSize - 8);

// The fields of the "fmt " chunk.
struct WavFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t avgBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;

    bool operator==(const WavFormat&) const = default;
};

// PCM with 1 or 2 channels. Average bytes per second and block align drop
// any remainder, and the average is computed in 32 bits, as players have
// always seen it from this program.
WavFormat MakeWavFormat(bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate);

// Largest data size that is a whole number of `blockAlign` blocks and keeps
// the RIFF size within 32 bits. A block align of 0 counts as 1.
std::uint64_t WavDataLimit(std::uint16_t blockAlign);

// Writes the header of a new file, with both size placeholders, into an open
// empty file; false when the write fails.
bool WriteWavHeader(File& file, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate);

// Writes the header, both size placeholders included, at the current offset
// of `file`.
bool WriteWavHeader(File& file, const WavFormat& format);

// Writes the real sizes into the header at the start of `file` for a data
// chunk of `dataSize` bytes, at most WavDataLimit() of its block align; the
// file stays open.
bool WriteWavSizes(File& file, std::uint64_t dataSize);

// What the header of a file in this layout states: PCM of 1 or 2 channels
// of 8 or 16 bits at a rate above 0, its block align that of the channels
// and bits, and the data size as written (the placeholder in a file left
// unfinished).
struct WavHeader {
    WavFormat format;
    std::uint32_t dataSize = 0;

    bool operator==(const WavHeader&) const = default;
};

// Nothing for bytes that are no header of this layout, or of PCM of
// another shape.
std::optional<WavHeader> ReadWavHeader(std::span<const std::uint8_t, kWavHeaderSize> bytes);

} // namespace wavelory
