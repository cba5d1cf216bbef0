#pragma once

#include "core/codecs/WavFile.h"
#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace wavelory {

// Reads the samples of a PCM WAV file. The file may hold any bytes at all:
// every offset is checked against the real file length, the data chunk is cut
// to what the file really holds (an unfinished file with size placeholders
// reads as the samples it has, up to the placeholder), and the chunk walk
// stops after kMaxChunks chunks.
//
// Accepted: format tag 1 (PCM), or WAVE_FORMAT_EXTENSIBLE with the PCM
// sub-format; 1 or 2 channels; 8 or 16 bits; a non-zero rate; a block align
// of channels * bits / 8. Chunks other than "fmt " and "data" are skipped
// (odd sizes followed by a pad byte); the first of each counts.
class WavReader {
public:
    static constexpr unsigned kMaxChunks = 1024;
    static constexpr std::uint16_t kFormatExtensible = 0xFFFE;

    // False, with the reader closed, when the file cannot be read or is not
    // an accepted WAV file. An open file is closed first.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // The "fmt " chunk as found (the tag stays 0xFFFE for an extensible file).
    const WavFormat& Format() const { return format_; }
    // Offset of the first sample byte in the file.
    std::uint64_t DataOffset() const { return dataOffset_; }
    // Bytes of the data chunk that the file really holds.
    std::uint64_t DataSize() const { return dataSize_; }
    // Whole frames in the data; a trailing partial frame is never read.
    std::uint64_t FrameCount() const { return frameCount_; }
    // The frame the next Read starts at.
    std::uint64_t FramePosition() const;

    // Reads whole frames, as many as fit in `size` bytes and remain, and
    // returns the bytes read: 0 at the end of the data or when `size` is
    // below one frame, nothing on a read error or when closed.
    std::optional<std::size_t> Read(void* data, std::size_t size);
    // Moves to `frame`, at most FrameCount(); false (nothing moved) beyond it.
    bool SeekToFrame(std::uint64_t frame);

private:
    bool Parse();

    File file_;
    WavFormat format_;
    std::uint64_t dataOffset_ = 0;
    std::uint64_t dataSize_ = 0;
    std::uint64_t frameCount_ = 0;
    std::uint64_t position_ = 0; // bytes from the start of the data
};

} // namespace wavelory
