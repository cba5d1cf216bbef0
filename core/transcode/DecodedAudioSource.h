#pragma once

#include "core/transcode/AudioDecoder.h"
#include "core/transcode/AudioLibraries.h" // where StartAudioLibraries was declared before
#include "core/transcode/AudioReader.h"

#include <memory>
#include <string>
#include <vector>

namespace wavelory {

// Decodes one intermediate audio file of the extractors: MP3 (through
// libmpg123), ADTS AAC (through libavcodec) or PCM WAV. The decoder is chosen
// by the file's first bytes, and by its extension only when those say
// nothing. Decoders deliver the stream at its own rate and channel count;
// Read passes on the first two channels.
class DecodedAudioSource final : public AudioReader {
public:
    DecodedAudioSource() = default;
    ~DecodedAudioSource() override;
    DecodedAudioSource(const DecodedAudioSource&) = delete;
    DecodedAudioSource& operator=(const DecodedAudioSource&) = delete;

    void Close() override;
    bool Open(const std::string& path) override;
    // With more than two channels a block is smaller: the interleave buffer
    // holds kBlockFrames frames of two channels, so six channels come in
    // blocks of 384 frames.
    std::size_t Read(void* left, void* right) override;
    // Bytes delivered so far, at most GetLength().
    std::uint64_t GetPosition() const override;

    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<AudioDecoder> decoder_;
    std::vector<std::uint8_t> interleaved_;
    std::string path_;
};

} // namespace wavelory
