// An output file as the window draws its waveform: the first byte chooses
// the format (WAV, MP3, FLAC, AAC), the next four give the frames its
// record counts (little-endian), the rest is the file. Whatever the bytes,
// the columns are those asked for, and a waveform called whole holds at
// least the frames counted.
#include "core/transcode/AudioLibraries.h"
#include "core/transcode/Waveform.h"
#include "fuzz/FuzzFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    static const bool started = StartAudioLibraries();
    (void)started;
    constexpr std::size_t kHead = 5;
    constexpr std::size_t kColumns = 64;
    if (size < kHead)
        return 0;
    const auto format = static_cast<OutputFormat>(data[0] % 4);
    const std::uint64_t expected = std::uint64_t{data[1]} | std::uint64_t{data[2]} << 8 |
        std::uint64_t{data[3]} << 16 | std::uint64_t{data[4]} << 24;
    const std::string path = fuzz::WriteInput("output", data + kHead, size - kHead);
    const std::atomic<bool> cancel{false};
    const Waveform waveform = ComputeWaveform(path, format, expected, kColumns, cancel);
    if (waveform.peaks.size() != kColumns || waveform.status == WaveformStatus::Cancelled ||
        waveform.status == WaveformStatus::Missing)
        std::abort();
    if (waveform.status == WaveformStatus::Drawn && waveform.frames < expected)
        std::abort();
    for (const WaveformPeak& peak : waveform.peaks) {
        if (peak.low > peak.high)
            std::abort();
    }
    fuzz::ClearWorkFolder();
    return 0;
}
