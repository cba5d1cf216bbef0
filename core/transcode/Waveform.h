#pragma once

#include "core/common/SoundRecords.h"
#include "core/transcode/WaveformPeaks.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wavelory {

enum class WaveformStatus {
    Drawn, // the whole sound is in the peaks
    Missing, // nothing has the path
    // The file could not be read, is no file of its format, is damaged, or
    // holds fewer frames than its record says: cut short
    Unreadable,
    Cancelled,
};

// A sound's peaks in a fixed number of columns, from its first frame on
// the left to its last on the right.
struct Waveform {
    WaveformStatus status = WaveformStatus::Unreadable;
    // As many as asked for whatever the status; those that nothing decoded
    // into are zero.
    std::vector<WaveformPeak> peaks;
    std::uint64_t frames = 0; // decoded
};

// The waveform of an output file: `format` as its record says, its
// `expectedFrames` (the record's sampleCount) shared out over `columns`
// columns (1 to WaveformPeaks::kMostColumns). The file is decoded as it is
// read, so memory stays the same whatever its length (OutputFileDecoder.h).
// `cancel` may be set from any thread to stop early. For MP3, mpg123 must
// have been started (StartAudioLibraries).
Waveform ComputeWaveform(const std::string& path, OutputFormat format, std::uint64_t expectedFrames,
    std::size_t columns, const std::atomic<bool>& cancel);

} // namespace wavelory
