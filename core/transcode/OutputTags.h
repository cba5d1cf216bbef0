#pragma once

#include "core/common/File.h"
#include "core/common/SoundRecords.h"

#include <cstddef>
#include <string>

namespace wavelory {

// Where an output came from, as its tags say it. Texts are UTF-8; bytes
// that are not are written as U+FFFD, and each text is cut to
// kMaxOutputTagText bytes.
struct OutputTags {
    std::string title; // the name the movie links the sound under; none when empty
    std::string source; // the source file's name
    std::string sound; // which sound of the source: "event 12", "stream", "video"...
};

inline constexpr std::size_t kMaxOutputTagText = 4096;
// What a WAV file's tag takes at most (LIST chunk and its pad byte, a pad
// byte after the data): a WAV sink leaves this much room under the 32-bit
// RIFF size for a file that is to be tagged.
inline constexpr std::uint64_t kWavTagRoom = 16384;

// Writes `tags` into a finished output of `format`, through its open file,
// with TagLib:
// - MP3: an ID3v2.4 tag before the frames (put there even before a copied
//   MP3's frames, whose bytes then change): TIT2 the title, and UTF-8 TXXX
//   frames WAVELORY_SOURCE and WAVELORY_SOUND. A tag the MP3 brought with it
//   is kept and added to.
// - FLAC: Vorbis comments TITLE, WAVELORY_SOURCE and WAVELORY_SOUND.
// - WAV: a LIST INFO chunk after the data chunk: INAM the title, ISRC (the
//   RIFF "source" field) the source's name, ICMT the sound. The 44-byte
//   header stays first with its data size; the RIFF size covers the chunk.
// - AAC: nothing; ADTS frames have no place for a tag.
// False when the file could not be read or written (the file's Error()
// says why when the system gave a reason), or TagLib could not make sense
// of it.
bool WriteOutputTags(File& file, OutputFormat format, const OutputTags& tags);

} // namespace wavelory
