#pragma once

#include "core/archive/ArchiveHandles.h"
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

// The probe of an archive's entry, read into memory (through `handles`
// when given), as the kind its listing found; the entry's file is left in
// `opened`, when given, for a walk that follows.
ProbeOutcome ProbeEntry(const std::string& archive, const ArchiveEntry& entry,
    ArchiveHandles* handles = nullptr, std::optional<File>* opened = nullptr);

bool HasSourceExtension(std::string_view path);

// A file the folder search takes beyond SWF and FLV files: an archive by
// its name (IsArchiveName), or a file named ".exe" or without an extension
// that ends in a projector's trailer.
bool IsContainerCandidate(const std::string& path);

} // namespace wavelory
