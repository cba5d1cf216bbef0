#pragma once

#include "core/common/File.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wavelory {

// Encodes one sound's PCM as a 16-bit FLAC file through libFLAC into an
// open file: the source's rate, stereo from two channels or more (the first
// two), else mono; 8-bit samples widened. libFLAC writes through this sink
// and seeks back at Finish to complete the STREAMINFO (length and MD5), so
// the file is whole when Finish succeeds.
class FlacSink final : public PcmSink {
public:
    // Frames handed to libFLAC at a time.
    static constexpr std::size_t kBlockFrames = 4096;

    // `output` must be empty, must outlive the sink and is never closed by it.
    explicit FlacSink(File& output);
    ~FlacSink() override;
    FlacSink(const FlacSink&) = delete;
    FlacSink& operator=(const FlacSink&) = delete;

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;
    WrittenSound Written() const override;

    // Channels of the file: 1, or 2 for two channels or more; 0 until Begin.
    unsigned Channels() const { return blocks_.Channels(); }
    // Frames encoded so far.
    std::uint64_t Frames() const { return frames_; }

private:
    enum class State { Idle, Running, Finished, Failed };

    bool Encode(const std::int16_t* samples, std::size_t frames);

    // libFLAC's write, seek and tell callbacks, with the sink as client data.
    friend struct FlacCallbacks;

    File& output_;
    class Encoder; // libFLAC's stream encoder, deleted with the sink
    std::unique_ptr<Encoder> encoder_;
    Pcm16Blocks blocks_;
    std::vector<std::int32_t> wide_; // one block as libFLAC takes it
    std::uint64_t position_ = 0; // of the file, as libFLAC sees it
    std::uint64_t frames_ = 0;
    std::uint32_t sampleRate_ = 0;
    State state_ = State::Idle;
};

} // namespace wavelory
