/*
 * Splits incoming packets into whole frames for the sink, holding up to one frame's bytes between
 * packets in partial_. Four bytes are enough there because the constructor accepts at most two
 * 16-bit channels.
 */
#include "core/transcode/PcmStreamDecoder.h"

#include <algorithm>
#include <cstring>

namespace wavelory {

PcmStreamDecoder::PcmStreamDecoder(PcmSink& sink, const PcmFormat& format)
    : StreamDecoder(sink)
    , format_(format)
{
    if (format.sampleRate == 0 || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return;
    frameBytes_ = format.FrameBytes();
}

bool PcmStreamDecoder::FeedPacket(const SoundPacket& packet)
{
    if (SinkFailed())
        return false;
    // A refused format leaves frameBytes_ at 0, so packets are accepted and dropped.
    if (frameBytes_ == 0)
        return true;
    std::span<const std::uint8_t> bytes = packet.data;
    // Completes a frame begun in an earlier packet first. With 4-byte frames, 2 held bytes and a
    // 3-byte packet, 2 bytes finish the frame, that frame is delivered, and 1 byte stays partial.
    if (partialBytes_ > 0) {
        const std::size_t take = std::min(frameBytes_ - partialBytes_, bytes.size());
        if (take > 0)
            std::memcpy(partial_.data() + partialBytes_, bytes.data(), take);
        partialBytes_ += take;
        bytes = bytes.subspan(take);
        if (partialBytes_ < frameBytes_)
            return true;
        partialBytes_ = 0;
        if (!Deliver(format_, std::span(partial_.data(), frameBytes_)))
            return false;
    }
    const std::size_t wholeBytes = bytes.size() - bytes.size() % frameBytes_;
    if (wholeBytes > 0 && !Deliver(format_, bytes.first(wholeBytes)))
        return false;
    partialBytes_ = bytes.size() - wholeBytes;
    if (partialBytes_ > 0)
        std::memcpy(partial_.data(), bytes.data() + wholeBytes, partialBytes_);
    return true;
}

} // namespace wavelory
