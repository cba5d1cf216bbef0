#pragma once

#include "core/common/File.h"
#include "core/common/ProgressSink.h"
#include "core/common/SourceRefusal.h"
#include "core/flv/FlvDescription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelory {

// What `info` shows of a video: its description, with the audio track as
// decoding gives it rather than as its tags' flags claim.
struct VideoListing {
    FlvDescription description;
    // The audio track's rate and channels as its decoder gives them from
    // its first packets (an AAC track's AudioSpecificConfig's, raised when
    // the decoder finds SBR or parametric stereo); the flags' for a track
    // that does not decode. 0 without audio.
    std::uint32_t audioRate = 0;
    std::uint16_t audioChannels = 0;
    // Where the audio ends: the last audio tag's time plus the length its
    // packet decodes to, in seconds; nothing when no packet decodes.
    std::optional<double> audioEnd;
    std::vector<std::string> warnings;
};

// Describes the video at `path` and walks its audio track. The duration is
// the audio's, with a warning, when the metadata's differs from it by more
// than a second. Nothing on cancel, or when the file cannot be read or is
// no FLV video (`refusal`, when given, then says which).
std::optional<VideoListing> ListVideo(
    const std::string& path, ProgressSink& progress, SourceRefusal* refusal = nullptr);
// The same for a video in an open file (an archive's entry in memory).
std::optional<VideoListing> ListVideo(
    File file, ProgressSink& progress, SourceRefusal* refusal = nullptr);

} // namespace wavelory
