/*
 * Writes PCM as a WAV file into a file the caller owns, through an OutputBuffer. Begin checks the
 * format and writes the header. Write copies one or two channels as they come, or has blocks_ cut
 * more channels to 16-bit stereo. Finish flushes both and writes the sizes. Data past the limit is
 * dropped rather than failed, and Written reports it as a warning.
 */
#include "core/transcode/WavSink.h"

#include <algorithm>

namespace wavelory {
namespace {

// Frames gathered before each write when they must be converted: 256 KiB of
// stereo.
constexpr std::size_t kBlockFrames = 65536;

} // namespace

WavSink::WavSink(File& output, std::uint64_t maxDataBytes)
    : output_(output)
    , buffer_(output)
    , maxDataBytes_(maxDataBytes)
{
}

bool WavSink::Begin(const PcmFormat& format)
{
    if (state_ != State::Idle)
        return false;
    // The sink is marked Failed first so that any early return below leaves it unusable.
    state_ = State::Failed;
    if (format.sampleRate == 0 || format.channels == 0 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return false;
    // One or two channels are written as they come; more are cut to two
    // 16-bit channels.
    copies_ = format.channels <= 2;
    if (!copies_ && !blocks_.Configure(format, kBlockFrames))
        return false;
    const std::uint16_t bits = copies_ ? static_cast<std::uint16_t>(format.bitsPerSample) : 16;
    wav_ = MakeWavFormat(copies_ ? format.channels == 2 : true, bits, format.sampleRate);
    dataLimit_ = std::min(maxDataBytes_, WavDataLimit(wav_.blockAlign));
    // The limit is rounded down to whole frames so a cut never ends mid-frame: a limit of 10 with
    // blockAlign 4 becomes 8.
    dataLimit_ -= dataLimit_ % wav_.blockAlign;
    if (!WriteWavHeader(output_, wav_))
        return false;
    state_ = State::Running;
    return true;
}

bool WavSink::WriteData(const std::uint8_t* bytes, std::size_t size)
{
    const std::size_t kept =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, dataLimit_ - dataSize_));
    // Once the limit is reached, kept is 0 and later data is dropped while the call still
    // succeeds. Only a buffer failure stops the sink.
    cut_ = cut_ || kept < size;
    buffer_.Append(bytes, kept);
    dataSize_ += kept;
    return !buffer_.Failed();
}

bool WavSink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ != State::Running)
        return false;
    const bool written = copies_
        ? WriteData(frames.data(), frames.size())
        : blocks_.Add(frames, [this](const std::int16_t* samples, std::size_t count) {
              // Without copies_ the file is 16-bit stereo, so count frames take count * blockAlign
              // bytes.
              return WriteData(
                  reinterpret_cast<const std::uint8_t*>(samples), count * wav_.blockAlign);
          });
    if (!written)
        state_ = State::Failed;
    return written;
}

bool WavSink::Finish()
{
    if (state_ != State::Running)
        return false;
    // In copy mode blocks_ holds nothing, so there is nothing to flush.
    const bool flushed =
        copies_ || blocks_.Flush([this](const std::int16_t* samples, std::size_t count) {
            return WriteData(
                reinterpret_cast<const std::uint8_t*>(samples), count * wav_.blockAlign);
        });
    // The buffered data reaches the file before the sizes are written, and the buffer's failure
    // flag is checked after this flush.
    buffer_.Flush();
    const bool ok = flushed && !buffer_.Failed() && WriteWavSizes(output_, dataSize_);
    state_ = ok ? State::Finished : State::Failed;
    return ok;
}

WrittenSound WavSink::Written() const
{
    WrittenSound written;
    written.format = OutputFormat::Wav;
    written.sampleRate = wav_.sampleRate;
    written.channels = wav_.channels;
    written.bitsPerSample = wav_.bitsPerSample;
    // The guard keeps a zero frame size from dividing by zero.
    written.frames = wav_.blockAlign == 0 ? 0 : dataSize_ / wav_.blockAlign;
    if (cut_)
        written.warning = "a sound is longer than a WAV file can hold: the rest of it is left out";
    return written;
}

} // namespace wavelory
