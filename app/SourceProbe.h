#pragma once

#include "core/common/SoundRecords.h"
#include "core/flv/FlvDescription.h"
#include "core/swf/SwfHeader.h"

#include <optional>
#include <string>

namespace wavelory {

// What the header probe learnt of a source file.
struct SourceDetails {
    SourceKind kind = SourceKind::Swf;
    std::uint16_t version = 0;
    SwfMovieInfo movie; // zero for a video
    FlvGlance video; // empty for a movie
};

// The probe's verdict on a path: its details, or why it cannot be a source.
struct ProbeOutcome {
    std::optional<SourceDetails> details;
    std::string reason; // empty when accepted
};

// A path becomes a source only with the extension ".swf" or ".flv" and a
// header that the matching reader accepts.
ProbeOutcome ProbeSource(const std::string& path);

bool HasSourceExtension(std::string_view path);

} // namespace wavelory
