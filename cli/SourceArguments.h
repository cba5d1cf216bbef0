#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wavelory::cli {

// The source paths that the PATH arguments stand for, in order: a folder
// gives its SWF and FLV files as Add Folder finds them, a shortcut the file
// it leads to, anything else itself (the probe judges it). Paths are made
// absolute, so that outputs and reports name them in full. A shortcut that
// leads to no SWF or FLV file goes to `refused`.
// The path made absolute and normal ("/a/./b" is "/a/b").
std::string AbsolutePath(const std::string& path);

// When `roots` is given, it gets the folder argument each path was found
// under, in the same order; empty for a path given itself or by a shortcut.
std::vector<std::string> ExpandSourceArguments(const std::vector<std::string>& arguments,
    const std::function<void(const std::string& path, const std::string& reason)>& refused,
    std::vector<std::string>* roots = nullptr);

} // namespace wavelory::cli
