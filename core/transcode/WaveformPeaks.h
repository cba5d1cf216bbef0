#pragma once

#include "core/transcode/PcmSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavelory {

// The lowest and highest sample of a stretch of a sound, of all its channels
// together, at 16-bit scale.
struct WaveformPeak {
    std::int16_t low = 0;
    std::int16_t high = 0;

    bool operator==(const WaveformPeak&) const = default;
};

// A sink that keeps the peaks of a sound in a fixed number of columns, so
// that its memory is the columns' whatever the sound's length. The frames
// are shared out over the columns as `expectedFrames` of them would be,
// each to the column its start falls in: frames past those go to the last
// column, and columns after a sound cut short stay at zero. Where the
// sound has fewer frames than columns, a column that no frame starts in
// repeats the one before it.
class WaveformPeaks final : public PcmSink {
public:
    static constexpr std::size_t kMostColumns = std::size_t{1} << 16;

    // 1 to kMostColumns columns (a count outside is brought to the nearest
    // end); the expected frames count up to 2^40.
    WaveformPeaks(std::uint64_t expectedFrames, std::size_t columns);

    // 8 or 16 bits of any number of channels.
    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;
    WrittenSound Written() const override;

    const std::vector<WaveformPeak>& Peaks() const { return peaks_; }
    // The frames written so far.
    std::uint64_t Frames() const { return frames_; }

private:
    // The column frame `frame` belongs to, and the first frame of a column.
    std::size_t ColumnOf(std::uint64_t frame) const;
    std::uint64_t FirstFrameOf(std::size_t column) const;
    // Moves on to the column of frame `frame`.
    void EnterColumnOf(std::uint64_t frame);
    void Take(std::int16_t sample);

    std::uint64_t expected_;
    std::vector<WaveformPeak> peaks_;
    PcmFormat format_;
    bool begun_ = false;
    std::uint64_t frames_ = 0;
    std::size_t column_ = 0;
    bool columnTaken_ = false; // a sample went into the current column
    std::uint64_t nextColumnAt_ = 0; // the first frame of the next column
};

} // namespace wavelory
