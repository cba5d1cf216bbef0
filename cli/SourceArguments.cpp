#include "cli/SourceArguments.h"

#include "app/FolderSearch.h"
#include "app/shortcuts/Shortcut.h"
#include "core/common/FileSystem.h"

#include <filesystem>

namespace wavelory::cli {
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::vector<std::string> ExpandSourceArguments(const std::vector<std::string>& arguments,
    const std::function<void(const std::string& path, const std::string& reason)>& refused,
    std::vector<std::string>* roots)
{
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        const std::string path = AbsolutePath(argument);
        if (files::IsFolder(path)) {
            searchFolder(paths, path);
        } else if (IsShortcutPath(path) && files::Exists(path)) {
            const std::size_t before = paths.size();
            collectDroppedPaths(paths, {path});
            if (paths.size() == before)
                refused(path, "a shortcut to no SWF or FLV file");
        } else {
            paths.push_back(path);
        }
        if (roots)
            roots->resize(paths.size(), files::IsFolder(path) ? path : std::string());
    }
    return paths;
}

} // namespace wavelory::cli
