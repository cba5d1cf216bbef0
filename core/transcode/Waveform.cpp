#include "core/transcode/Waveform.h"

#include "core/transcode/OutputFileDecoder.h"

namespace wavelory {

Waveform ComputeWaveform(const std::string& path, OutputFormat format, std::uint64_t expectedFrames,
    std::size_t columns, const std::atomic<bool>& cancel)
{
    WaveformPeaks peaks(expectedFrames, columns);
    const FileDecoding decoding = DecodeOutputFile(path, format, peaks, cancel);
    Waveform waveform;
    waveform.peaks = peaks.Peaks();
    waveform.frames = peaks.Frames();
    switch (decoding) {
    case FileDecoding::Complete:
        // An MP3 decodes to whole frames, a little more than its record
        // counts; fewer than that and the file was cut.
        waveform.status =
            peaks.Frames() >= expectedFrames ? WaveformStatus::Drawn : WaveformStatus::Unreadable;
        break;
    case FileDecoding::Missing:
        waveform.status = WaveformStatus::Missing;
        break;
    case FileDecoding::Unreadable:
        waveform.status = WaveformStatus::Unreadable;
        break;
    case FileDecoding::Cancelled:
        waveform.status = WaveformStatus::Cancelled;
        break;
    }
    return waveform;
}

} // namespace wavelory
