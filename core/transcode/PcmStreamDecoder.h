#pragma once

#include "core/transcode/StreamDecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace wavelory {

// Uncompressed samples passed on as they come, in packets of any size: a
// frame cut between two packets is put together again, and a trailing
// partial frame is never passed on.
class PcmStreamDecoder final : public StreamDecoder {
public:
    // `format`: 1 or 2 channels of 8 or 16 bits at a rate above 0; with any
    // other format nothing is passed on.
    PcmStreamDecoder(PcmSink& sink, const PcmFormat& format);

    bool FeedPacket(const SoundPacket& packet) override;

private:
    PcmFormat format_;
    std::size_t frameBytes_ = 0; // 0 for a format that is refused
    std::array<std::uint8_t, 4> partial_{};
    std::size_t partialBytes_ = 0;
};

} // namespace wavelory
