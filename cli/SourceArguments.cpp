/*
 * Turns the PATH arguments into a flat list of sources. Each argument is made absolute and then
 * expanded as a folder, a shortcut or a plain path. Every path that comes out passes through one
 * adding step, which drops repeats and opens archives into their entries. Refusals travel with the
 * sources instead of stopping the walk, so a bad path keeps its place in the list.
 */
#include "cli/SourceArguments.h"

#include "app/FolderSearch.h"
#include "app/shortcuts/Shortcut.h"
#include "cli/Messages.h"
#include "core/archive/ArchiveReader.h"
#include "core/common/FileSystem.h"

#include <filesystem>
#include <unordered_set>
#include <utility>

namespace wavelory::cli {
std::string AbsolutePath(const std::string& path)
{
    // When the path cannot be made absolute, the argument is kept as typed rather than dropped.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::vector<SourceArgument> ExpandSourceArguments(const std::vector<std::string>& arguments)
{
    std::vector<SourceArgument> sources;
    std::unordered_set<std::string> listed;
    // Repeats are caught by path before any expansion: a file both given and found under a folder,
    // or an archive reached twice, stays where it first appeared.
    const auto add = [&](std::string path, std::string refusal, const std::string& root) {
        if (!listed.insert(path).second)
            return;
        // An archive stands for the movies and videos inside it, as a
        // folder for its files.
        if (refusal.empty() && IsArchiveFile(path)) {
            // A refused path never reaches this point, so it is not opened as an archive. Every
            // entry shares the archive's path, and its entry and refusal set it apart.
            ArchiveListing listing = ListArchive(path);
            for (ArchiveEntry& entry : listing.entries) {
                std::string why = entry.refusal;
                sources.push_back({path, std::move(why), root, std::move(entry)});
            }
            // A failure to read adds one refused source after whatever entries were listed before
            // it.
            if (!listing.failure.empty())
                sources.push_back({path, "cannot read the archive: " + listing.failure, root, {}});
            return;
        }
        sources.push_back({std::move(path), std::move(refusal), root, {}});
    };
    for (const std::string& argument : arguments) {
        const std::string path = AbsolutePath(argument);
        std::vector<std::string> found;
        std::vector<std::pair<std::string, std::string>> unreadable;
        if (files::IsFolder(path)) {
            searchFolder(found, path, [&](const std::string& folder, const std::string& reason) {
                unreadable.emplace_back(folder, reason);
            });
            // An unreadable folder given itself holds nothing to count.
            if (unreadable.empty() || unreadable.front().first != path)
                PrintDetail("'" + path + "' holds " + std::to_string(found.size()) +
                    (found.size() == 1 ? " SWF or FLV file" : " SWF and FLV files"));
        } else if (IsShortcutPath(path) && files::Exists(path)) {
            // A shortcut's targets are found by the same routine that handles dropped files; when
            // it finds none, the shortcut itself is refused.
            collectDroppedPaths(found, {path});
            if (found.empty())
                add(path, "a shortcut to no SWF or FLV file", {});
        } else {
            found.push_back(path);
        }
        // Files found under a folder carry that folder as their root; a shortcut's targets and
        // plain paths carry none.
        const std::string root = files::IsFolder(path) ? path : std::string();
        for (std::string& each : found)
            add(std::move(each), {}, root);
        // Unreadable folders are added after the files that were found, each refused with the
        // search's reason.
        for (auto& [folder, reason] : unreadable)
            add(std::move(folder), std::move(reason), root);
    }
    return sources;
}

} // namespace wavelory::cli
