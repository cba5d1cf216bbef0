/*
 * Counts a sound's decoded frames by running the decoder MakeStreamDecoder picks into a sink that
 * keeps only the format and a frame tally. Add and Finish pass packets and the end of the sound on
 * to the decoder. Total, SampleRate and Channels read the sink once the decoder has delivered PCM,
 * and otherwise fall back to zero frames and the description's own rate and channels. Members are
 * built in declaration order, so noise_ and sink_ exist before decoder_ takes references to them.
 */
#include "core/transcode/SoundSampleCount.h"

#include "core/transcode/StreamDecoders.h"

#include <algorithm>

namespace wavelory {

// Counts the frames it is given, as a WAV sink would keep them: one or two
// channels, the first two of more.
class SoundSampleCount::CountingSink final : public PcmSink {
public:
    bool Begin(const PcmFormat& format) override
    {
        format_ = format;
        // A zero frame size would make Write divide by zero; returning false makes the decoder
        // treat the sink as failed, so Write is never reached.
        return format.FrameBytes() != 0;
    }
    bool Write(std::span<const std::uint8_t> frames) override
    {
        // Deliver hands whole frames only, so the division leaves no remainder and the tally is
        // per channel, not per sample.
        frames_ += frames.size() / format_.FrameBytes();
        return true;
    }
    bool Finish() override { return true; }
    WrittenSound Written() const override
    {
        WrittenSound written;
        written.sampleRate = format_.sampleRate;
        written.channels = static_cast<std::uint16_t>(std::min(format_.channels, 2u));
        written.frames = frames_;
        return written;
    }

private:
    PcmFormat format_;
    std::uint64_t frames_ = 0;
};

SoundSampleCount::SoundSampleCount(const SoundDescription& sound)
    : sound_(sound)
    , noise_(std::make_unique<NellymoserNoise>())
    , sink_(std::make_unique<CountingSink>())
    , decoder_(MakeStreamDecoder(sound, *sink_, *noise_))
{
}

SoundSampleCount::~SoundSampleCount() = default;
SoundSampleCount::SoundSampleCount(SoundSampleCount&&) noexcept = default;
SoundSampleCount& SoundSampleCount::operator=(SoundSampleCount&&) noexcept = default;

void SoundSampleCount::Add(const SoundPacket& packet)
{
    if (decoder_)
        decoder_->FeedPacket(packet);
}

void SoundSampleCount::Finish()
{
    if (decoder_)
        decoder_->Finish();
}

std::uint64_t SoundSampleCount::Total() const
{
    // Decoded() means the sink was begun, so format_ is set; before that the count is zero, as for
    // a codec with no decoder.
    return decoder_ && decoder_->Decoded() ? sink_->Written().frames : 0;
}

std::uint32_t SoundSampleCount::SampleRate() const
{
    return decoder_ && decoder_->Decoded() ? sink_->Written().sampleRate : sound_.SampleRate();
}

std::uint16_t SoundSampleCount::Channels() const
{
    return decoder_ && decoder_->Decoded() ? sink_->Written().channels
                                           : sound_.format.OutputChannels();
}

} // namespace wavelory
