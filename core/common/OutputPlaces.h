#pragma once

#include "core/common/FileSystem.h"

#include <functional>
#include <string>

namespace wavelory {

// The folders a source's outputs fall back to, in order, when the source's
// own folder takes no new file. Replaceable so that tests can point them at
// temporary folders, or at places that refuse files even to root.
struct OutputPlaces {
    std::function<std::string()> documentsFolder = files::DocumentsFolder;
    std::function<std::string()> programFolder = files::ProgramFolder;
};

} // namespace wavelory
