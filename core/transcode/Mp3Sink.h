#pragma once

#include "core/common/File.h"
#include "core/transcode/Mp3Encoder.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>

namespace wavelory {

// The MP3 made from a source: up to 11025 Hz -> 11025 Hz at 24 (mono) or 48
// (stereo) kbit/s; up to 22050 Hz -> 22050 Hz at 48 or 64; above -> 44100 Hz
// at 96 or 128.
struct Mp3Settings {
    int rate;
    int kbps;
};
Mp3Settings ChooseMp3Settings(std::int32_t sourceRate, bool stereo);

// Encodes one sound's PCM to MP3 through LAME into an open file: constant
// bitrate by ChooseMp3Settings, joint stereo for two channels or more (the
// first two are encoded), else mono; MPEG audio frames only, no Info frame,
// no tag. LAME is given blocks of 1152 frames, as the program has always
// given it, so that its outputs stay the same byte for byte.
class Mp3Sink final : public PcmSink {
public:
    static constexpr std::size_t kBlockFrames = 1152;

    // Writes from the current offset of `output`, which must outlive the
    // sink and is never closed by it.
    explicit Mp3Sink(File& output);

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;

    // The rate of the MP3's frames as LAME settled it; 0 until Begin has
    // succeeded.
    std::int32_t OutputRate() const { return outputRate_; }
    // Samples per channel of the MP3 frames written, kept after Finish.
    std::uint64_t EncodedSamples() const { return encodedSamples_; }
    // Channels of the MP3 frames: 1, or 2 for two channels or more; 0 until
    // Begin.
    unsigned Channels() const { return blocks_.Channels(); }

private:
    enum class State { Idle, Running, Finished, Failed };

    // Encodes one block of interleaved 16-bit frames.
    bool Encode(const std::int16_t* samples, std::size_t frames);

    File& output_;
    Mp3Encoder encoder_;
    Pcm16Blocks blocks_;
    std::int32_t outputRate_ = 0;
    std::uint64_t encodedSamples_ = 0;
    State state_ = State::Idle;
};

} // namespace wavelory
