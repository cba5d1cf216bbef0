#pragma once

#include "cli/Manifest.h"
#include "core/convert/ConversionResult.h"

#include <optional>
#include <string>
#include <vector>

namespace wavelory::cli {

// What holds a source, for its lines: a projector, or an archive and the
// entry's inner path.
struct SourcePlace {
    SourceContainer container = SourceContainer::None;
    std::string entry;
};

// One source's line of convert --json (and of the manifest): every status
// has the same members. The source's size and modification time, as they
// were when the batch began, and the options that shaped the outputs
// (`optionsJson`, see OptionsJson) let a later --resume tell whether it
// would make the same files. `kind` is "swf", "flv", or none for a refused
// file that is neither by name. A source in a container says so:
// "container" "projector" or "archive", and an archive's "entry".
std::string JsonLine(const std::string& path, std::optional<const char*> kind,
    const ConversionResult& result, const std::optional<FileStamp>& stamp,
    const std::string& optionsJson, const SourcePlace& place = {});

// The manifest's line about a source whose outputs are about to be linked
// at `paths`: a run killed before its result line leaves the names, which
// the next run replaces rather than numbering past them.
std::string LinkingLine(const std::string& path, const std::optional<FileStamp>& stamp,
    const std::string& optionsJson, const std::vector<std::string>& paths,
    const SourcePlace& place = {});

// The ids of the binary data a sound is nested in, as JSON: "[12,3]".
std::string NestedJson(const std::vector<std::uint16_t>& ids);

// The word of a container in JSON lines; none for a file of its own.
std::optional<const char*> ContainerWord(SourceContainer container);

} // namespace wavelory::cli
