#pragma once

#include "core/common/OutputPlaces.h"
#include "core/common/PendingFile.h"
#include "core/convert/OutputNames.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

// Where one source's outputs are named from (a folder and the source's name
// without its extension) and which earlier outputs they replace.
class OutputBase {
public:
    // The source's own folder, else `fallbackFolder` in the documents folder,
    // else in the program's folder; a place counts when a file can be made
    // there (no name is used up finding out).
    OutputBase(const std::string& sourcePath, const OutputPlaces& places,
        std::string_view fallbackFolder, std::vector<std::string> replacing);

    const std::string& base() const { return base_; }
    const std::string& folder() const { return folder_; }
    // The folder took a file when it was chosen; when no place did, every
    // output fails to be made, and the sounds are listed without files.
    bool takesFiles() const { return takesFiles_; }
    // A name is taken when anything has it, unless it is an output being
    // replaced.
    bool Taken(const std::string& path) const;
    NameTakenTest TakenTest() const
    {
        return [this](const std::string& path) {
            return Taken(path);
        };
    }

    // Deletes the outputs being replaced, once every new one is complete.
    void RemoveReplaced() const;

private:
    std::string base_;
    std::string folder_;
    std::vector<std::string> replacing_;
    bool takesFiles_ = false;
};

// Links `file` at `path`, or when something took that name meanwhile at the
// first free name `alternative` gives for 1, 2, ... The name it got, or
// nothing when linking failed (the file's LinkError() tells why).
std::optional<std::string> LinkOutput(PendingFile& file, const std::string& path,
    const std::function<std::string(std::uint64_t)>& alternative);

} // namespace wavelory
