#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// The local target of a Windows shell link (.lnk): the path from its link
// information (local base path followed by the common path suffix, the
// Unicode forms when the link has them) and, as an alternative, its relative
// path string. Both are UTF-8 and in Windows form, exactly as stored; either
// may be empty, never both.
struct LnkTarget {
    std::string localPath;
    std::string relativePath;
};

// Nothing when the bytes are not a shell link, are damaged, or name no local
// target (a link only to a network share or only by a shell item list).
// Every offset and size is checked against the bytes: a hostile file never
// makes the reader look outside them.
std::optional<LnkTarget> ParseLnk(std::span<const std::uint8_t> bytes);

} // namespace wavelory
