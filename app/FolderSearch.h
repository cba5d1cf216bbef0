#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

// Appends the SWF and FLV files of the folder tree to `paths`: folder by
// folder, depth first, the folder itself before its subfolders; within a
// folder its SWF files, then its FLV files, then its projectors and
// archives (IsContainerCandidate), then the targets of its shortcuts that
// are any of these (one level of shortcut only), each group and the
// subfolders in name order (FileNameBefore), whatever order the system
// lists them in. A folder reached twice, as through a link to one of its
// parents, is searched once.
//
// A folder of the tree that cannot be listed, the root among them, is told
// to `unreadable` with the system's reason ("cannot read the folder:
// Permission denied") and searched no further; nothing of it is added.
using UnreadableFolder = std::function<void(const std::string& folder, const std::string& reason)>;
void searchFolder(std::vector<std::string>& paths, const std::string& folder,
    const UnreadableFolder& unreadable = {});

// Appends what a drop of `items` adds: the files found in dropped folders,
// dropped SWF and FLV files, projectors and archives, and such files that dropped shortcuts
// lead to, following chains of shortcuts at most kShortcutChainLimit links.
// Folders that cannot be listed are told to `unreadable`, as searchFolder
// tells them.
void collectDroppedPaths(std::vector<std::string>& paths, const std::vector<std::string>& items,
    const UnreadableFolder& unreadable = {});

inline constexpr int kShortcutChainLimit = 8;

// The order Windows Explorer and the NTFS directory index list names in, so
// that a folder's files take the same numbers everywhere: the names compared
// unit by unit in UTF-16 after folding to upper case ("a.swf", "B.swf",
// "c.swf"); names equal but for case in the order of their bytes. Bytes that
// are not UTF-8 compare by their value, after every character.
bool FileNameBefore(std::string_view left, std::string_view right);

} // namespace wavelory
