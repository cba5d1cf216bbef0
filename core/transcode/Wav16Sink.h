#pragma once

#include "core/codecs/WavFile.h"
#include "core/common/File.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>

namespace wavelory {

// Writes one sound's PCM as a 16-bit PCM WAV file (core/codecs/WavFile.h)
// into an open file: the source's rate, stereo from two channels or more
// (the first two), else mono; 8-bit samples widened. Samples go out in large
// writes. Data past the WAV size limit is a failure, as a failed write is:
// the file would silently miss the rest.
class Wav16Sink final : public PcmSink {
public:
    // Frames gathered before each write: 256 KiB of stereo.
    static constexpr std::size_t kBlockFrames = 65536;

    // `output` must be empty, must outlive the sink and is never closed by
    // it: the header goes at offset 0 and its sizes are written there at
    // Finish. `maxDataBytes` lowers the data limit below WavDataLimit(), as
    // WavWriter's does.
    explicit Wav16Sink(File& output, std::uint64_t maxDataBytes = kWavMaxDataSize);

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;

    // Sample bytes written.
    std::uint64_t DataSize() const { return dataSize_; }
    // Channels of the file: 1, or 2 for two channels or more; 0 until Begin.
    unsigned Channels() const { return blocks_.Channels(); }

private:
    enum class State { Idle, Running, Finished, Failed };

    bool WriteBlock(const std::int16_t* samples, std::size_t frames);

    File& output_;
    std::uint64_t maxDataBytes_;
    std::uint64_t dataLimit_ = 0;
    std::uint64_t dataSize_ = 0;
    Pcm16Blocks blocks_;
    State state_ = State::Idle;
};

} // namespace wavelory
