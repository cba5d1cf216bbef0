/*
 * Judges archive entries: their kind from a .swf or .flv extension or, when the name has none,
 * from their first kSignatureSize bytes. It also tells whether an entry's path escapes the archive
 * and renders byte counts as text. Both '/' and '\\' count as separators throughout.
 */
#include "core/archive/EntryRules.h"

#include "core/common/FileSystem.h"
#include "core/common/Signatures.h"

namespace wavelory::archives {
namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string_view FileNameOf(std::string_view path)
{
    // Walks back from the end to just after the last separator; a path ending in a separator gives
    // an empty name.
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return path.substr(start);
}

} // namespace

std::optional<SourceKind> KindByName(std::string_view path)
{
    if (files::HasExtension(path, ".swf"))
        return SourceKind::Swf;
    if (files::HasExtension(path, ".flv"))
        return SourceKind::Flv;
    return std::nullopt;
}

bool LacksExtension(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    // A leading dot marks a hidden file, not an extension.
    return !name.empty() && name.find('.', 1) == std::string_view::npos;
}

std::optional<SourceKind> KindBySignature(std::string_view bytes)
{
    if (bytes.size() < kSignatureSize)
        return std::nullopt;
    const std::span head(reinterpret_cast<const std::uint8_t*>(bytes.data()), kSignatureSize);
    if (IsSwfSignature(head))
        return SourceKind::Swf;
    if (IsFlvSignature(head))
        return SourceKind::Flv;
    return std::nullopt;
}

bool PathLeavesArchive(std::string_view path)
{
    if (!path.empty() && IsSeparator(path.front()))
        return true;
    // Any path whose second character is ':' is refused, drive letter or not.
    if (path.size() >= 2 && path[1] == ':') // C:\ and C:movie.swf alike
        return true;
    std::size_t start = 0;
    // Using <= also checks the empty segment after a trailing separator. Example: "a/../b" splits
    // into "a", "..", "b" and returns true at the second.
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string DescribeBytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = kKiB * 1024;
    constexpr std::uint64_t kGiB = kMiB * 1024;
    // The largest unit that divides evenly is used, so 3221225472 reads "3 GiB" while 1536 stays
    // "1536 bytes".
    if (bytes >= kGiB && bytes % kGiB == 0)
        return std::to_string(bytes / kGiB) + " GiB";
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace wavelory::archives
