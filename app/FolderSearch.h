#pragma once

#include <string>
#include <vector>

namespace wavelory {

// Appends the SWF and FLV files of the folder tree to `paths`: folder by
// folder, depth first, the folder itself before its subfolders; within a
// folder its SWF files, then its FLV files, then the SWF and FLV targets of
// its shortcuts (one level of shortcut only). A folder reached twice, as
// through a link to one of its parents, is searched once.
void searchFolder(std::vector<std::string>& paths, const std::string& folder);

// Appends what a drop of `items` adds: the files found in dropped folders,
// dropped SWF and FLV files, and the SWF or FLV files that dropped shortcuts
// lead to, following chains of shortcuts at most kShortcutChainLimit links.
void collectDroppedPaths(std::vector<std::string>& paths, const std::vector<std::string>& items);

inline constexpr int kShortcutChainLimit = 8;

} // namespace wavelory
