#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelory {

enum class OutputFormat : std::uint32_t {
    Wav = 0,
    Mp3 = 1,
    Flac = 2,
    Aac = 3, // ADTS frames, as a video's AAC packets came
};

// What the sounds of a batch are to become, chosen once by a front end and
// carried as one value to the sinks: MP3 (at a bitrate, or at the table's),
// WAV, FLAC, or each sound in its original format (MP3 copied, AAC as ADTS,
// the rest WAV: nothing lossy encoded again).
struct OutputChoice {
    OutputFormat format = OutputFormat::Mp3; // MP3, WAV or FLAC; unused when original
    bool original = false;
    // MP3 only: the bitrate in kbit/s instead of the table's; 0 for the table's.
    int mp3Kbps = 0;

    OutputChoice() = default;
    // A format, at the table's bitrate for MP3.
    OutputChoice(OutputFormat to)
        : format(to)
    {
    }
    static OutputChoice Mp3At(int kbps)
    {
        OutputChoice choice(OutputFormat::Mp3);
        choice.mp3Kbps = kbps;
        return choice;
    }
    static OutputChoice Original()
    {
        OutputChoice choice;
        choice.original = true;
        return choice;
    }

    bool operator==(const OutputChoice&) const = default;
};

enum class SourceKind : std::uint32_t {
    Swf = 0,
    Flv = 1,
};

// What holds a source's movie or video, when it is no file of its own.
enum class SourceContainer : std::uint32_t {
    None = 0,
    Projector = 1, // appended to a player executable
    Archive = 2, // an entry of an archive, read into memory
};

// What in its source an output's sound was.
enum class SoundType : std::uint32_t {
    Event = 0, // a movie's DefineSound
    Stream = 1, // the sound stream of a movie's timeline
    Video = 2, // a video's audio track
    Binary = 3, // an MP3 or WAVE file a movie holds as DefineBinaryData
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
    // Names the output in the window's lists, together with its source's id;
    // given by the application when it stores a conversion's outputs, 0 until
    // then.
    std::uint64_t id = 0;

    // Where the sound came from, set by the conversion that found it.
    SoundType type = SoundType::Event;
    // An event sound's character id; none for streams and videos.
    std::optional<std::uint16_t> soundId;
    // The name the movie links the event sound under (SymbolClass, else
    // ExportAssets), as the movie spells it; empty without one.
    std::string linkName;
    // The sprite whose timeline the sound is on; none for the main timeline
    // and for videos.
    std::optional<std::uint16_t> timeline;
    // The DefineBinaryData ids the sound is nested in, outermost first: of
    // the movie it is in, or of the MP3 or WAVE file it is; empty for the
    // source's own sounds.
    std::vector<std::uint16_t> nested;
    // The SHA-256 of the file as linked into place, 64 lower-case hex
    // digits; empty unless the conversion was asked for checksums.
    std::string sha256;

    // Two records of the same file with the same facts are equal whatever
    // ids the lists gave them.
    bool operator==(const ExtractedSound& other) const
    {
        return channels == other.channels && bitsPerSample == other.bitsPerSample &&
            sampleRate == other.sampleRate && sampleCount == other.sampleCount &&
            format == other.format && path == other.path && onDisk == other.onDisk &&
            type == other.type && soundId == other.soundId && linkName == other.linkName &&
            timeline == other.timeline && nested == other.nested && sha256 == other.sha256;
    }
};

// A movie or video inside an archive, as the archive's listing found it.
struct ArchiveEntry {
    std::string path; // the inner path, as the archive stores it
    std::uint64_t index = 0; // among the archive's headers, from 0
    std::optional<std::uint64_t> size; // the size the archive states, when it does
    SourceKind kind = SourceKind::Swf; // by its name's extension, else by its signature
    std::string refusal; // why it is not read; empty when it is

    bool operator==(const ArchiveEntry&) const = default;
};

// One entry of the source list.
struct SourceFile {
    // Unique in the run, given when the source joins the collection; the
    // lists name the source by it.
    std::uint64_t id = 0;
    SourceKind kind = SourceKind::Swf;
    std::string path;
    // A movie or video inside the archive at `path`.
    std::optional<ArchiveEntry> entry;
    std::vector<ExtractedSound> outputs; // files of the last conversion
};

} // namespace wavelory
