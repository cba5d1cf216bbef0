#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wavelory::qt {

// What `wavelory --help` and `wavelory --version` print. They are answered
// before any window or display is needed, so that they work on a console,
// in a build (the manual page is made from them) and over ssh.
std::optional<std::string> CommandLineReply(const std::vector<std::string>& arguments);

} // namespace wavelory::qt
