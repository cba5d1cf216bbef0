#pragma once

#include "core/archive/ArchiveReader.h"

#include <optional>
#include <string>
#include <vector>

namespace wavelory::cli {

// The path made absolute and normal ("/a/./b" is "/a/b").
std::string AbsolutePath(const std::string& path);

// One source path that the PATH arguments stand for.
struct SourceArgument {
    std::string path;
    // Why it is refused before the probe sees it; empty when it is not.
    std::string refusal;
    // The folder argument it was found under; empty for a path given itself
    // or by a shortcut.
    std::string root;
    // A movie or video inside the archive at `path`.
    std::optional<ArchiveEntry> entry;

    // The entry's inner path; empty for a file of its own.
    std::string EntryPath() const { return entry ? entry->path : std::string(); }
};

// The source paths that the PATH arguments stand for, in order and each
// once: a folder gives its SWF and FLV files as Add Folder finds them, a
// shortcut the file it leads to, anything else itself (the probe judges
// it). Paths are made absolute, so that outputs and reports name them in
// full. An archive, given or found, stands for its movies and videos, each
// a source of its own (refused ones with their reason; an archive that
// cannot be read, with why). A shortcut that leads to no SWF or FLV file keeps its place, refused;
// so does each folder of a tree that cannot be listed (the folder given
// among them), after the files found.
std::vector<SourceArgument> ExpandSourceArguments(const std::vector<std::string>& arguments);

} // namespace wavelory::cli
