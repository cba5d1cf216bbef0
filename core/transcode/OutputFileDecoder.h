#pragma once

#include "core/common/FileWindow.h"
#include "core/common/SoundRecords.h"
#include "core/transcode/PcmSink.h"

#include <atomic>
#include <cstddef>
#include <string>

// Decoding an output file the program wrote back to PCM, to look at it (a
// waveform). The file is read front to back in pieces of kOutputReadBytes
// (a FLAC or ADTS frame may ask for a little more), so memory stays the
// same whatever its length, and every read is checked against the file's
// size: a damaged or cut file is an error, never a read past its end.
namespace wavelory {

inline constexpr std::size_t kOutputReadBytes = std::size_t{64} << 10;

// How the decoding of a file ended.
enum class FileDecoding {
    Complete, // decoded to its end; the sink finished
    Missing, // nothing has the path
    // Could not be opened or read, is no file of the format, is damaged or
    // cut short, or the sink refused what it decodes to
    Unreadable,
    Cancelled, // `cancel` was set
};

// Decodes the file at `path` as `format` into `sink`, which is begun with
// the first PCM. `cancel` is looked at between reads, from any thread.
FileDecoding DecodeOutputFile(
    const std::string& path, OutputFormat format, PcmSink& sink, const std::atomic<bool>& cancel);

// Each format's decoding of a file attached to `window`. WAV takes the one
// layout the program writes (core/codecs/WavFile.h); MP3 goes through
// mpg123 (which must have been started: StartAudioLibraries), FLAC through
// libFLAC's stream decoder and ADTS AAC through libavcodec, each frame of
// it as a video's AAC packet is fed.
FileDecoding DecodeWavFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel);
FileDecoding DecodeMp3File(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel);
FileDecoding DecodeFlacFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel);
FileDecoding DecodeAdtsFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel);

} // namespace wavelory
