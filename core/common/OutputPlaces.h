#pragma once

#include "core/common/FileSystem.h"

#include <functional>
#include <string>
#include <string_view>

namespace wavelory {

// The folders a source's outputs fall back to, in order, when the source's
// own folder takes no new file. Replaceable so that tests can point them at
// temporary folders, or at places that refuse files even to root.
struct OutputPlaces {
    std::function<std::string()> documentsFolder = files::DocumentsFolder;
    std::function<std::string()> programFolder = files::ProgramFolder;
};

// Creates a new file at `path` and deletes it again: whether a file can be
// made there. Nothing that already has the name is touched.
bool TakesNewFile(const std::string& path);

// Chooses the base path (a folder and the source's name without its
// extension) that a source's outputs are named from: the source's own
// folder, else `fallbackFolder` in the documents folder, else
// `fallbackFolder` in the program's folder, each created when missing.
// `takesFiles` probes a base by creating and deleting a file under it. When
// no place takes a file, the program folder's base is used all the same (the
// source's own base when the program's folder is unknown), and later
// creations fail one by one.
std::string ChooseOutputBase(const std::string& sourcePath, const OutputPlaces& places,
    std::string_view fallbackFolder, const std::function<bool(const std::string&)>& takesFiles);

} // namespace wavelory
