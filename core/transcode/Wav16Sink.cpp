/*
 * Writes PCM as a 16-bit WAV file into a file the caller owns. Begin writes the header. Each Write
 * hands frames to blocks_, which passes each gathered 16-bit block to WriteBlock. Finish flushes
 * what is left and then writes the sizes. The calls must come in the order Begin, Write...,
 * Finish. Any failure leaves the sink Failed, and every later call is refused.
 */
#include "core/transcode/Wav16Sink.h"

#include <algorithm>

namespace wavelory {

Wav16Sink::Wav16Sink(File& output, std::uint64_t maxDataBytes)
    : output_(output)
    , maxDataBytes_(maxDataBytes)
{
}

bool Wav16Sink::Begin(const PcmFormat& format)
{
    if (state_ != State::Idle)
        return false;
    // The sink is marked Failed first so that any early return below leaves it unusable. A second
    // Begin is refused either way.
    state_ = State::Failed;
    if (!blocks_.Configure(format, kBlockFrames))
        return false;
    const WavFormat wav = MakeWavFormat(blocks_.Channels() == 2, 16, format.sampleRate);
    dataLimit_ = std::min(maxDataBytes_, WavDataLimit(wav.blockAlign));
    if (!WriteWavHeader(output_, wav))
        return false;
    state_ = State::Running;
    return true;
}

bool Wav16Sink::WriteBlock(const std::int16_t* samples, std::size_t frames)
{
    const std::size_t bytes = frames * blocks_.Channels() * sizeof(std::int16_t);
    // Comparing against the room left, not dataSize_ + bytes, keeps the sum from overflowing.
    // dataSize_ only grows when bytes fit, so it never passes dataLimit_ and the subtraction
    // cannot wrap.
    if (bytes > dataLimit_ - dataSize_ || !output_.Write(samples, bytes))
        return false;
    dataSize_ += bytes;
    return true;
}

bool Wav16Sink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ != State::Running)
        return false;
    if (!blocks_.Add(frames, [this](const std::int16_t* samples, std::size_t count) {
            return WriteBlock(samples, count);
        })) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool Wav16Sink::Finish()
{
    if (state_ != State::Running)
        return false;
    const bool ok = blocks_.Flush([this](const std::int16_t* samples, std::size_t count) {
        return WriteBlock(samples, count);
    }) &&
        WriteWavSizes(output_, dataSize_);
    state_ = ok ? State::Finished : State::Failed;
    return ok;
}

} // namespace wavelory
