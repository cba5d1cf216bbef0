#include "app/shortcuts/Shortcut.h"

#include "app/shortcuts/DesktopLink.h"
#include "app/shortcuts/LnkFile.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace wavelory {
namespace {

constexpr std::string_view kLnkExtension = ".lnk";
constexpr std::string_view kDesktopExtension = ".desktop";

// The whole of a regular file no larger than kMaxShortcutFileSize.
std::optional<std::vector<std::uint8_t>> ReadShortcutFile(const std::string& path)
{
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return std::nullopt;
    const std::optional<std::uint64_t> size = file->Size();
    if (!size || *size > kMaxShortcutFileSize)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    const std::optional<std::size_t> read = file->ReadAt(0, bytes.data(), bytes.size());
    if (!read)
        return std::nullopt;
    bytes.resize(*read);
    return bytes;
}

// A Windows path in this machine's form: Wine shows the root folder as drive
// Z:, and slashes separate folders. Other drives are kept as they are.
std::string MappedWindowsPath(std::string_view windowsPath)
{
    if (windowsPath.size() >= 2 && (windowsPath[0] == 'Z' || windowsPath[0] == 'z') &&
        windowsPath[1] == ':' &&
        (windowsPath.size() == 2 || windowsPath[2] == '\\' || windowsPath[2] == '/')) {
        windowsPath.remove_prefix(2);
        if (windowsPath.empty())
            return "/";
    }
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A link's relative path taken from the folder holding the link. Windows
// resolves ".." by the name alone, so the result is normalized the same way.
std::string ResolvedRelativePath(const std::string& shortcutPath, const std::string& relative)
{
    const std::string mapped = MappedWindowsPath(relative);
    const std::filesystem::path joined = mapped.starts_with('/')
        ? std::filesystem::path(mapped)
        : std::filesystem::path(files::ParentFolder(shortcutPath)) / mapped;
    return joined.lexically_normal().string();
}

std::optional<std::string> ResolveLnk(const std::string& shortcutPath, const LnkTarget& target)
{
    // A path on another drive has no place on this machine; taken as it is,
    // it would name a file below the working folder.
    std::string local = MappedWindowsPath(target.localPath);
    if (!local.starts_with('/'))
        local.clear();
    if (!local.empty() && files::Exists(local))
        return local;
    if (!target.relativePath.empty())
        return ResolvedRelativePath(shortcutPath, target.relativePath);
    if (local.empty())
        return std::nullopt;
    return local;
}

} // namespace

bool IsShortcutPath(std::string_view path)
{
    return files::HasExtension(path, kLnkExtension) || files::HasExtension(path, kDesktopExtension);
}

std::optional<std::string> resolveShortcut(const std::string& shortcutPath)
{
    const bool isLnk = files::HasExtension(shortcutPath, kLnkExtension);
    if (!isLnk && !files::HasExtension(shortcutPath, kDesktopExtension))
        return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadShortcutFile(shortcutPath);
    if (!bytes)
        return std::nullopt;
    if (!isLnk) {
        return ParseDesktopLink(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    const std::optional<LnkTarget> target = ParseLnk(*bytes);
    if (!target)
        return std::nullopt;
    return ResolveLnk(shortcutPath, *target);
}

} // namespace wavelory
