#pragma once

#include "core/common/File.h"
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
    SourceContainer container = SourceContainer::None;
};

// The probe's verdict on a path: its details, or why it cannot be a source.
struct ProbeOutcome {
    std::optional<SourceDetails> details;
    std::string reason; // empty when accepted
};

// A path becomes a source with the extension ".swf" or ".flv" and a header
// that the matching reader accepts, or, named otherwise, as a projector
// whose trailer points at a movie the reader accepts. Archives are no
// source themselves: their entries are (see ListArchive).
ProbeOutcome ProbeSource(const std::string& path);

// The probe of a movie or video in an open file (an archive's entry in
// memory) of the kind its listing found.
ProbeOutcome ProbeOpened(File file, SourceKind kind);

bool HasSourceExtension(std::string_view path);

// A file the folder search takes beyond SWF and FLV files: an archive by
// its name (IsArchiveName), or a file named ".exe" or without an extension
// that ends in a projector's trailer.
bool IsContainerCandidate(const std::string& path);

} // namespace wavelory
