#pragma once

#include "core/common/ProgressSink.h"

#include <cstdint>
#include <string>

namespace wavelory {

// Turn one intermediate audio file (MP3, WAV or ADTS AAC) into one final
// file, block by block: progress in bytes of decoded PCM, the user interface
// pumped between blocks, cancel read before every block. On failure or
// cancel the output file is deleted; the input is never changed. The output
// is always a new file: anything already at its name makes the call fail and
// is left as it is.

// MP3 at a constant bitrate chosen from the source's rate and channels:
// up to 11025 Hz -> 11025 Hz at 24 (mono) or 48 (stereo) kbit/s; up to
// 22050 Hz -> 22050 Hz at 48 or 64; above -> 44100 Hz at 96 or 128. Joint
// stereo for two or more channels, else mono. `outputRate`, when given,
// receives the MP3's rate on success.
bool TranscodeToMp3(const std::string& inputPath, const std::string& outputPath,
    std::int32_t* outputRate, ProgressSink& progress);

// 16-bit PCM WAV at the source's rate, mono or stereo; 8-bit sources are
// widened.
bool TranscodeToWav(
    const std::string& inputPath, const std::string& outputPath, ProgressSink& progress);

} // namespace wavelory
