#pragma once

#include "core/codecs/WavFile.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>

namespace wavelory {

// Writes one sound's PCM as a PCM WAV file (core/codecs/WavFile.h) into an
// open file: the source's rate and bits (8-bit samples stay 8-bit), stereo
// from two channels or more (the first two, widened to 16 bits), else mono.
// A WAV file's sizes are 32-bit: frames past WavDataLimit() are left out,
// with a warning, and the file holds what fits.
class WavSink final : public PcmSink {
public:
    // `output` must be empty, must outlive the sink and is never closed by
    // it: the header goes at offset 0 and its sizes are written there at
    // Finish. `maxDataBytes` lowers the data limit below WavDataLimit().
    explicit WavSink(File& output, std::uint64_t maxDataBytes = kWavMaxDataSize);

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;
    WrittenSound Written() const override;

    // Sample bytes written.
    std::uint64_t DataSize() const { return dataSize_; }

private:
    enum class State { Idle, Running, Finished, Failed };

    // Keeps what of `bytes` fits under the limit, in whole frames.
    bool WriteData(const std::uint8_t* bytes, std::size_t size);

    File& output_;
    OutputBuffer buffer_;
    std::uint64_t maxDataBytes_;
    std::uint64_t dataLimit_ = 0;
    std::uint64_t dataSize_ = 0;
    WavFormat wav_;
    bool copies_ = false; // frames go out as they come, else through blocks_
    bool cut_ = false; // frames were left out at the limit
    Pcm16Blocks blocks_;
    State state_ = State::Idle;
};

} // namespace wavelory
