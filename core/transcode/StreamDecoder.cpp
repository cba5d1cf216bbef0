/*
 * Keeps the base decoder's bookkeeping: Deliver begins the sink with the first format and forwards
 * frames, latching any sink failure. Finish flushes the subclass, finishes the sink once and
 * caches the result.
 */
#include "core/transcode/StreamDecoder.h"

namespace wavelory {

StreamDecoder::StreamDecoder(PcmSink& sink)
    : sink_(sink)
{
}

bool StreamDecoder::Deliver(const PcmFormat& format, std::span<const std::uint8_t> frames)
{
    if (failed_ || finished_)
        return false;
    if (!begun_) {
        begun_ = true;
        format_ = format;
        if (!sink_.Begin(format)) {
            failed_ = true;
            return false;
        }
    }
    // An empty first delivery still begins the sink, so a format alone counts as decoded.
    if (frames.empty())
        return true;
    if (!sink_.Write(frames)) {
        failed_ = true;
        return false;
    }
    frames_ += frames.size() / format_.FrameBytes();
    return true;
}

StreamResult StreamDecoder::Finish()
{
    if (finished_)
        return result_;
    Flush();
    finished_ = true;
    if (!begun_)
        return result_ = StreamResult::NoAudio;
    // A failed sink is finished too, so that it lets go of what it holds.
    const bool finished = sink_.Finish();
    result_ = failed_ || !finished ? StreamResult::Failed : StreamResult::Finished;
    return result_;
}

} // namespace wavelory
