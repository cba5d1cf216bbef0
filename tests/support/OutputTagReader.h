#pragma once

#include "core/common/SoundRecords.h"

#include <optional>
#include <string>

namespace wavelory::test {

// An output's provenance tags as TagLib reads them back from the file, each
// from the frame or field it is meant to be in: MP3 TIT2 and the TXXX
// frames WAVELORY_SOURCE and WAVELORY_SOUND of an ID3v2 tag; FLAC Vorbis
// comments TITLE, WAVELORY_SOURCE, WAVELORY_SOUND; WAV INFO INAM, ISRC,
// ICMT. A field that is missing is nothing.
struct ReadBackTags {
    std::optional<std::string> title;
    std::optional<std::string> source;
    std::optional<std::string> sound;
    unsigned id3v2Version = 0; // an MP3's tag's major version
    std::optional<std::string> artist; // an MP3's TPE1, of a tag it came with

    bool operator==(const ReadBackTags&) const = default;
};

// Nothing when TagLib cannot open the file or it holds no such tag at all.
std::optional<ReadBackTags> ReadOutputTags(const std::string& path, OutputFormat format);

} // namespace wavelory::test
