#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavelory {

enum class OutputFormat : std::uint32_t {
    Wav = 0,
    Mp3 = 1,
};

enum class SourceKind : std::uint32_t {
    Swf = 0,
    Flv = 1,
};

// One audio file produced by a conversion.
struct ExtractedSound {
    std::uint16_t channels = 0; // 1 is mono, anything else is shown as stereo
    std::uint16_t bitsPerSample = 0;
    std::uint32_t sampleRate = 0; // Hz
    std::uint32_t sampleCount = 0; // samples per channel
    OutputFormat format = OutputFormat::Wav;
    std::string path;
    // The file was written and belongs to the program: only such files are
    // deleted before a reconversion or offered to play, show, save or delete.
    bool onDisk = false;

    bool operator==(const ExtractedSound&) const = default;
};

// One entry of the source list.
struct SourceFile {
    std::int32_t row = 0; // rewritten before each batch
    SourceKind kind = SourceKind::Swf;
    std::string path;
    std::vector<ExtractedSound> outputs; // files of the last conversion
};

} // namespace wavelory
