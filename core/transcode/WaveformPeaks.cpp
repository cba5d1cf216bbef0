#include "core/transcode/WaveformPeaks.h"

#include <algorithm>
#include <limits>

namespace wavelory {

namespace {

// Beyond this a frame's column could not be worked out in 64 bits; no
// sound the program writes comes near it.
constexpr std::uint64_t kMostExpectedFrames = std::uint64_t{1} << 40;

} // namespace

WaveformPeaks::WaveformPeaks(std::uint64_t expectedFrames, std::size_t columns)
    : expected_(std::min(expectedFrames, kMostExpectedFrames))
    , peaks_(std::clamp<std::size_t>(columns, 1, kMostColumns))
{
    nextColumnAt_ = FirstFrameOf(1);
}

std::size_t WaveformPeaks::ColumnOf(std::uint64_t frame) const
{
    if (frame >= expected_)
        return peaks_.size() - 1;
    return static_cast<std::size_t>(frame * peaks_.size() / expected_);
}

std::uint64_t WaveformPeaks::FirstFrameOf(std::size_t column) const
{
    if (column >= peaks_.size())
        return std::numeric_limits<std::uint64_t>::max();
    // The least frame whose column is `column`: ceil(column * expected / columns).
    return (column * expected_ + peaks_.size() - 1) / peaks_.size();
}

bool WaveformPeaks::Begin(const PcmFormat& format)
{
    if (begun_ || format.channels == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return false;
    format_ = format;
    begun_ = true;
    return true;
}

void WaveformPeaks::EnterColumnOf(std::uint64_t frame)
{
    const std::size_t column = ColumnOf(frame);
    // Columns that no frame starts in, where there are fewer frames than
    // columns, show the frame before them.
    if (columnTaken_) {
        for (std::size_t between = column_ + 1; between < column; ++between)
            peaks_[between] = peaks_[column_];
    }
    column_ = column;
    columnTaken_ = false;
    nextColumnAt_ = FirstFrameOf(column + 1);
}

void WaveformPeaks::Take(std::int16_t sample)
{
    WaveformPeak& peak = peaks_[column_];
    if (!columnTaken_) {
        peak = {sample, sample};
        columnTaken_ = true;
        return;
    }
    peak.low = std::min(peak.low, sample);
    peak.high = std::max(peak.high, sample);
}

bool WaveformPeaks::Write(std::span<const std::uint8_t> frames)
{
    if (!begun_)
        return false;
    const std::size_t frameBytes = format_.FrameBytes();
    const std::size_t count = frames.size() / frameBytes;
    const std::uint8_t* in = frames.data();
    const unsigned samples = format_.channels;
    for (std::size_t i = 0; i < count; ++i, ++frames_) {
        if (frames_ >= nextColumnAt_)
            EnterColumnOf(frames_);
        if (format_.bitsPerSample == 16) {
            for (unsigned s = 0; s < samples; ++s, in += 2)
                Take(static_cast<std::int16_t>(in[0] | in[1] << 8));
        } else {
            for (unsigned s = 0; s < samples; ++s, ++in)
                Take(static_cast<std::int16_t>((in[0] - 128) * 256));
        }
    }
    return true;
}

bool WaveformPeaks::Finish()
{
    // The last frame shows up to where the next would start: to the end
    // when the sound is whole.
    const std::size_t end = frames_ >= expected_ ? peaks_.size() : ColumnOf(frames_);
    if (columnTaken_) {
        for (std::size_t after = column_ + 1; after < end; ++after)
            peaks_[after] = peaks_[column_];
    }
    return begun_;
}

WrittenSound WaveformPeaks::Written() const
{
    WrittenSound written;
    written.sampleRate = format_.sampleRate;
    written.channels = static_cast<std::uint16_t>(format_.channels);
    written.bitsPerSample = static_cast<std::uint16_t>(format_.bitsPerSample);
    written.frames = frames_;
    return written;
}

} // namespace wavelory
