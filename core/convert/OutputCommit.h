#pragma once

#include "core/common/OutputPlaces.h"
#include "core/common/PendingFile.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/ConvertSource.h"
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
    // The request's output folder, created when missing; else the source's
    // own folder, else its fallback folder in the documents folder, else in
    // the program's folder. A place counts when a file can be made there (no
    // name is used up finding out).
    explicit OutputBase(const ConversionRequest& request);

    const std::string& base() const { return base_; }
    const std::string& folder() const { return folder_; }
    // The folder took a file when it was chosen; when no place did, every
    // output fails to be made, and the sounds are listed without files.
    bool takesFiles() const { return takesFiles_; }
    // The fallback folder the outputs go to instead of the source's own;
    // empty when they go where they were meant to.
    const std::string& fallbackFolder() const { return fallbackFolder_; }
    // Why the outputs have no place, when the chosen folder took no file:
    // "the output folder /x takes no new files: " and the system's words.
    std::string NoPlaceReason() const;
    // The chosen folder took no file and is one the sources share (the
    // output folder asked for, or a fallback): the destination refuses.
    bool DestinationRefuses() const { return shared_ && !takesFiles_; }
    // The failure of a source whose outputs have no place, with that reason
    // and flag.
    ConversionResult NoPlaceFailure() const;
    // The failure of a source whose output could not be made, written or
    // linked, from the system's error number; an error that says a shared
    // folder takes no file (RefusesNewFiles) says the destination refuses.
    ConversionResult OutputFailure(int error) const;
    // A name is taken when anything has it, unless it is an output being
    // replaced, or a file that an overwriting batch has not given one of its
    // own outputs.
    bool Taken(const std::string& path) const;
    NameTakenTest TakenTest() const
    {
        return [this](const std::string& path) {
            return Taken(path);
        };
    }

    // Deletes the outputs being replaced, once every new one is complete.
    void RemoveReplaced() const;

    // Links `file` at `path` as LinkOutput does; an overwriting batch puts it
    // over what has that name, and notes the name as one of its own.
    std::optional<std::string> Link(PendingFile& file, const std::string& path,
        const std::function<std::string(std::uint64_t)>& alternative) const;

private:
    std::string base_;
    std::string folder_;
    std::string fallbackFolder_;
    std::vector<std::string> replacing_;
    std::shared_ptr<BatchOutputNames> overwriting_;
    bool takesFiles_ = false;
    int probeError_ = 0; // why the last folder probed took no file
    bool shared_ = false; // the output folder asked for, or a fallback
};

// Links `file` at `path`, or when something took that name meanwhile at the
// first free name `alternative` gives for 1, 2, ... With `replace` it goes
// over a file that has the name, in one step. The name it got, or nothing
// when linking failed (the file's LinkError() tells why).
std::optional<std::string> LinkOutput(PendingFile& file, const std::string& path,
    const std::function<std::string(std::uint64_t)>& alternative, bool replace = false);

} // namespace wavelory
