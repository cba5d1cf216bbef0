#include "app/FolderSearch.h"

#include "app/SourceProbe.h"
#include "app/shortcuts/Shortcut.h"
#include "core/common/FileSystem.h"

#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace wavelory {
namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

std::optional<FolderIdentity> IdentityOf(const std::string& folder)
{
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
}

// The folders of the tree, depth first, each once. An explicit stack keeps
// deep trees off the call stack.
std::vector<std::string> FoldersOfTree(const std::string& root)
{
    std::vector<std::string> folders;
    std::set<FolderIdentity> seen;
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        const std::optional<FolderIdentity> identity = IdentityOf(folder);
        if (!identity || !seen.insert(*identity).second)
            continue;
        std::vector<std::string> subfolders;
        for (files::FolderEntry& entry : files::ListFolder(folder, "*")) {
            if (entry.isFolder)
                subfolders.push_back(std::move(entry.path));
        }
        // Reversed onto the stack, so the first listed is searched first.
        pending.insert(pending.end(), std::make_move_iterator(subfolders.rbegin()),
            std::make_move_iterator(subfolders.rend()));
        folders.push_back(std::move(folder));
    }
    return folders;
}

void AppendFiles(std::vector<std::string>& paths, const std::string& folder, const char* pattern)
{
    for (files::FolderEntry& entry : files::ListFolder(folder, pattern)) {
        if (!entry.isFolder)
            paths.push_back(std::move(entry.path));
    }
}

void AppendShortcutTargets(
    std::vector<std::string>& paths, const std::string& folder, const char* pattern)
{
    for (const files::FolderEntry& entry : files::ListFolder(folder, pattern)) {
        if (entry.isFolder)
            continue;
        if (std::optional<std::string> target = resolveShortcut(entry.path);
            target && HasSourceExtension(*target))
            paths.push_back(std::move(*target));
    }
}

} // namespace

void searchFolder(std::vector<std::string>& paths, const std::string& folder)
{
    for (const std::string& each : FoldersOfTree(folder)) {
        AppendFiles(paths, each, "*.swf");
        AppendFiles(paths, each, "*.flv");
        AppendShortcutTargets(paths, each, "*.lnk");
        AppendShortcutTargets(paths, each, "*.desktop");
    }
}

void collectDroppedPaths(std::vector<std::string>& paths, const std::vector<std::string>& items)
{
    for (const std::string& item : items) {
        if (files::IsFolder(item)) {
            searchFolder(paths, item);
            continue;
        }
        std::string path = item;
        // A shortcut that leads back to itself, or a long chain, ends here.
        for (int links = 0; links < kShortcutChainLimit && IsShortcutPath(path); ++links) {
            std::optional<std::string> target = resolveShortcut(path);
            if (!target) {
                path.clear();
                break;
            }
            path = std::move(*target);
        }
        if (HasSourceExtension(path))
            paths.push_back(std::move(path));
    }
}

} // namespace wavelory
