#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wavelory {

// The file path a freedesktop desktop entry of Type=Link points to, when its
// URL is a file: URL on this machine (no host, an empty one or "localhost"),
// percent-decoded. Only the first group is read and it must be
// [Desktop Entry]; localized keys such as URL[de] do not count. Nothing for
// any other entry, scheme or host.
std::optional<std::string> ParseDesktopLink(std::string_view text);

} // namespace wavelory
