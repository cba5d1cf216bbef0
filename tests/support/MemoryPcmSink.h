#pragma once

#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace wavelory::test {

// A sink that keeps everything it is given in memory, for tests and
// benchmarks that look at the PCM a decoder delivers.
class MemoryPcmSink final : public PcmSink {
public:
    bool Begin(const PcmFormat& format) override
    {
        format_ = format;
        ++begun_;
        return true;
    }
    bool Write(std::span<const std::uint8_t> frames) override
    {
        bytes_.insert(bytes_.end(), frames.begin(), frames.end());
        return true;
    }
    bool Finish() override { return true; }
    WrittenSound Written() const override
    {
        WrittenSound written;
        written.sampleRate = format_.sampleRate;
        written.channels = static_cast<std::uint16_t>(format_.channels);
        written.bitsPerSample = static_cast<std::uint16_t>(format_.bitsPerSample);
        written.frames = format_.FrameBytes() == 0 ? 0 : bytes_.size() / format_.FrameBytes();
        return written;
    }

    const PcmFormat& format() const { return format_; }
    int begun() const { return begun_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The bytes as 16-bit samples, every channel interleaved.
    std::vector<std::int16_t> Samples() const
    {
        std::vector<std::int16_t> samples(bytes_.size() / 2);
        std::memcpy(samples.data(), bytes_.data(), samples.size() * 2);
        return samples;
    }
    // Samples of one channel of 16-bit PCM.
    std::vector<std::int16_t> Channel(unsigned channel) const
    {
        std::vector<std::int16_t> samples;
        const std::vector<std::int16_t> all = Samples();
        for (std::size_t i = channel; i < all.size(); i += format_.channels)
            samples.push_back(all[i]);
        return samples;
    }

private:
    PcmFormat format_;
    int begun_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace wavelory::test
