#pragma once

#include "core/transcode/StreamDecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace wavelory {

// PCM that is already decoded (uncompressed sounds, and ADPCM or Nellymoser
// decoded by core/codecs) passed on as it comes, in pieces of any size: a
// frame cut between two pieces is put together again. What reaches the sink
// is at most WavDataLimit() bytes of whole frames, the rest dropped, and
// never a trailing partial frame.
class PcmStreamDecoder final : public StreamDecoder {
public:
    // `format`: 1 or 2 channels of 8 or 16 bits at a rate above 0; with any
    // other format nothing is passed on.
    PcmStreamDecoder(PcmSink& sink, const PcmFormat& format);

    bool Feed(std::span<const std::uint8_t> bytes) override;

private:
    PcmFormat format_;
    std::size_t frameBytes_ = 0; // 0 for a format that is refused
    std::uint64_t roomFrames_ = 0; // frames that may still be passed on
    std::array<std::uint8_t, 4> partial_{};
    std::size_t partialBytes_ = 0;
};

} // namespace wavelory
