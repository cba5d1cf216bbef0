#pragma once

#include "core/transcode/PcmSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wavelory {

// Gathers a sink's frames into blocks of interleaved 16-bit frames of one or
// two channels, which is what the WAV and MP3 outputs are made of: of more
// than two channels the first two are kept, and 8-bit samples are widened
// to (value - 128) * 256.
class Pcm16Blocks {
public:
    // False, taking nothing, for a format that is not 8 or 16 bits of at
    // least one channel at a rate above 0. `blockFrames` is at least 1.
    bool Configure(const PcmFormat& format, std::size_t blockFrames);

    // Channels of the blocks: 1, or 2 for two channels or more.
    unsigned Channels() const { return channels_; }

    // Adds whole frames of the configured format; `full(samples, frames)`
    // is called for each block that fills and stops the adding when it
    // returns false (so does this).
    template <typename Full> bool Add(std::span<const std::uint8_t> frames, Full full)
    {
        const std::size_t inBytes = format_.FrameBytes();
        std::size_t count = frames.size() / inBytes;
        const std::uint8_t* in = frames.data();
        while (count > 0) {
            const std::size_t take = std::min(count, blockFrames_ - filled_);
            Convert(in, take);
            in += take * inBytes;
            count -= take;
            filled_ += take;
            if (filled_ == blockFrames_) {
                filled_ = 0;
                if (!full(block_.data(), blockFrames_))
                    return false;
            }
        }
        return true;
    }

    // Hands on the last, partly filled block, if any.
    template <typename Full> bool Flush(Full full)
    {
        const std::size_t frames = filled_;
        filled_ = 0;
        return frames == 0 || full(block_.data(), frames);
    }

private:
    // Converts `count` frames into the block after the filled part.
    void Convert(const std::uint8_t* in, std::size_t count);

    PcmFormat format_;
    unsigned channels_ = 0;
    std::size_t blockFrames_ = 0;
    std::size_t filled_ = 0;
    std::vector<std::int16_t> block_;
};

} // namespace wavelory
