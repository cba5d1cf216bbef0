#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wavelory {

// Shortcuts are tiny; anything larger is not one and is not read whole.
inline constexpr std::uint64_t kMaxShortcutFileSize = std::uint64_t{1} << 20;

// Names a Windows shell link (.lnk) or a desktop entry (.desktop), in any case.
bool IsShortcutPath(std::string_view path);

// The path on this machine that a shortcut file points to, or nothing when
// the file cannot be read, is larger than kMaxShortcutFileSize, or is not a
// shortcut to a local file or folder. The path is not promised to exist: the
// caller probes it and reports what it finds.
//
// A Windows link's path is mapped to this machine: Wine's root drive Z: is the
// root folder, and backslashes become slashes. When that path does not exist
// but the link's relative path, taken from the folder holding the link, names
// something that does, the relative path wins; it also wins when neither
// exists, as it is the better guess for a link moved together with its target.
std::optional<std::string> resolveShortcut(const std::string& shortcutPath);

} // namespace wavelory
