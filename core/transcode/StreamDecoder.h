#pragma once

#include "core/codecs/SoundPacket.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <span>
#include <string>

namespace wavelory {

// How one sound's trip through the pipeline ended.
enum class StreamResult {
    Finished, // PCM reached the sink and the sink finished its output
    NoAudio, // nothing decoded: the sink was never begun, its file untouched
    Failed, // the sink failed: a write error, LAME refusing
};

// The front of the pipeline for one sound: takes the sound's packets as the
// container gives them, in memory, and pushes PCM into a sink. It works on
// what it is given and never waits for more. The sink is begun with the
// first PCM, so a sound that never decodes leaves it untouched. Made for a
// sound's description by MakeStreamDecoder (StreamDecoders.h).
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Takes the next packet of the sound. False once the sink has failed;
    // there is no point in feeding more then. Bytes that cannot be decoded
    // are not an error.
    virtual bool FeedPacket(const SoundPacket& packet) = 0;
    // An audio packet of `bytes` that declares nothing.
    bool Feed(std::span<const std::uint8_t> bytes)
    {
        SoundPacket packet;
        packet.data = bytes;
        return FeedPacket(packet);
    }

    // Ends the sound: finishes the sink when it was begun. Once; later calls
    // give the same result.
    StreamResult Finish();

    // Some PCM has reached the sink.
    bool Decoded() const { return begun_; }
    // The format the sink was begun with; meaningful once Decoded().
    const PcmFormat& Format() const { return format_; }
    // Frames handed to the sink so far.
    std::uint64_t Frames() const { return frames_; }
    // What was decoded otherwise than a player would have it, in one
    // sentence; empty when nothing was.
    const std::string& Warning() const { return warning_; }

protected:
    explicit StreamDecoder(PcmSink& sink);

    bool SinkFailed() const { return failed_; }
    // Hands whole frames to the sink, beginning it with `format` on the
    // first call (the format is fixed from then on). False when the sink
    // fails.
    bool Deliver(const PcmFormat& format, std::span<const std::uint8_t> frames);
    // Hands on what the decoder still holds; Finish calls it first.
    virtual void Flush() { }
    void Warn(std::string warning) { warning_ = std::move(warning); }

private:
    PcmSink& sink_;
    PcmFormat format_;
    std::uint64_t frames_ = 0;
    bool begun_ = false;
    bool failed_ = false;
    bool finished_ = false;
    StreamResult result_ = StreamResult::NoAudio;
    std::string warning_;
};

} // namespace wavelory
