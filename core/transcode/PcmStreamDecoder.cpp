#include "core/transcode/PcmStreamDecoder.h"

#include "core/codecs/WavFile.h"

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
    roomFrames_ = WavDataLimit(static_cast<std::uint16_t>(frameBytes_)) / frameBytes_;
}

bool PcmStreamDecoder::Feed(std::span<const std::uint8_t> bytes)
{
    if (SinkFailed())
        return false;
    if (partialBytes_ > 0 && roomFrames_ > 0) {
        const std::size_t take = std::min(frameBytes_ - partialBytes_, bytes.size());
        if (take > 0)
            std::memcpy(partial_.data() + partialBytes_, bytes.data(), take);
        partialBytes_ += take;
        bytes = bytes.subspan(take);
        if (partialBytes_ < frameBytes_)
            return true;
        partialBytes_ = 0;
        --roomFrames_;
        if (!Deliver(format_, std::span(partial_.data(), frameBytes_)))
            return false;
    }
    if (roomFrames_ == 0)
        return true;
    const std::uint64_t whole = std::min<std::uint64_t>(bytes.size() / frameBytes_, roomFrames_);
    const auto wholeBytes = static_cast<std::size_t>(whole) * frameBytes_;
    if (whole > 0) {
        roomFrames_ -= whole;
        if (!Deliver(format_, bytes.first(wholeBytes)))
            return false;
    }
    if (roomFrames_ > 0) {
        partialBytes_ = bytes.size() - wholeBytes;
        if (partialBytes_ > 0)
            std::memcpy(partial_.data(), bytes.data() + wholeBytes, partialBytes_);
    }
    return true;
}

} // namespace wavelory
