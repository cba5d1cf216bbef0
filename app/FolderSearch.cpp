#include "app/FolderSearch.h"

#include "app/SourceProbe.h"
#include "app/shortcuts/Shortcut.h"
#include "core/common/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <variant>

namespace wavelory {
namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

// The character that starts at `at`, with the bytes it takes; nothing when
// they are not UTF-8 (a stray, overlong or cut sequence, or a surrogate).
std::optional<std::pair<char32_t, std::size_t>> DecodeAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return std::pair<char32_t, std::size_t>{c, length};
}

// Windows folds with the table the volume was formatted with; this one
// holds the letters of the scripts file names most often use, and keeps
// every other character as it is.
char32_t FoldToUpper(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x3C2) // final sigma
        return 0x3A3;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    // Latin Extended-A pairs its capitals and small letters.
    if ((c >= 0x100 && c <= 0x137 && c % 2 == 1) || (c >= 0x14A && c <= 0x177 && c % 2 == 1) ||
        (c >= 0x139 && c <= 0x148 && c % 2 == 0) || (c >= 0x17A && c <= 0x17E && c % 2 == 0))
        return c - 1;
    return c;
}

// A name as UTF-16 code units folded to upper case, as NTFS compares them.
std::u16string FoldedUnits(std::string_view name)
{
    std::u16string units;
    for (std::size_t at = 0; at < name.size();) {
        const auto decoded = DecodeAt(name, at);
        if (!decoded) {
            // After every character, in the order of the byte.
            units += static_cast<char16_t>(0xFFFF);
            units += static_cast<char16_t>(static_cast<unsigned char>(name[at]));
            ++at;
            continue;
        }
        const char32_t c = FoldToUpper(decoded->first);
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
        at += decoded->second;
    }
    return units;
}

std::string_view NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
}

// The entries of a folder that match `pattern`, in name order; `error`,
// when given, as ListFolder sets it.
std::vector<files::FolderEntry> SortedEntries(
    const std::string& folder, const char* pattern, int* error = nullptr)
{
    std::vector<files::FolderEntry> entries = files::ListFolder(folder, pattern, error);
    std::sort(entries.begin(), entries.end(),
        [](const files::FolderEntry& left, const files::FolderEntry& right) {
            return FileNameBefore(NameOf(left.path), NameOf(right.path));
        });
    return entries;
}

// The folder's identity, or the system's error number.
std::variant<FolderIdentity, int> IdentityOf(const std::string& folder)
{
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    return FolderIdentity{info.st_dev, info.st_ino};
}

void TellUnreadable(const UnreadableFolder& unreadable, const std::string& folder, int error)
{
    if (unreadable)
        unreadable(folder, "cannot read the folder: " + std::generic_category().message(error));
}

// The folders of the tree, depth first, each once. An explicit stack keeps
// deep trees off the call stack.
std::vector<std::string> FoldersOfTree(const std::string& root, const UnreadableFolder& unreadable)
{
    std::vector<std::string> folders;
    std::set<FolderIdentity> seen;
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        const std::variant<FolderIdentity, int> identity = IdentityOf(folder);
        if (const int* error = std::get_if<int>(&identity)) {
            TellUnreadable(unreadable, folder, *error);
            continue;
        }
        if (!seen.insert(std::get<FolderIdentity>(identity)).second)
            continue;
        int error = 0;
        std::vector<files::FolderEntry> entries = SortedEntries(folder, "*", &error);
        // Half a listing would pass for the whole folder.
        if (error != 0) {
            TellUnreadable(unreadable, folder, error);
            continue;
        }
        std::vector<std::string> subfolders;
        for (files::FolderEntry& entry : entries) {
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
    for (files::FolderEntry& entry : SortedEntries(folder, pattern)) {
        if (!entry.isFolder)
            paths.push_back(std::move(entry.path));
    }
}

// The folder's projectors and archives, together in name order.
void AppendContainers(std::vector<std::string>& paths, const std::string& folder)
{
    for (files::FolderEntry& entry : SortedEntries(folder, "*")) {
        if (!entry.isFolder && IsContainerCandidate(entry.path))
            paths.push_back(std::move(entry.path));
    }
}

// The targets of the folder's shortcuts, of both kinds, in the order of the
// shortcuts' names.
void AppendShortcutTargets(std::vector<std::string>& paths, const std::string& folder)
{
    std::vector<files::FolderEntry> shortcuts = files::ListFolder(folder, "*.lnk");
    for (files::FolderEntry& entry : files::ListFolder(folder, "*.desktop"))
        shortcuts.push_back(std::move(entry));
    std::sort(shortcuts.begin(), shortcuts.end(),
        [](const files::FolderEntry& left, const files::FolderEntry& right) {
            return FileNameBefore(NameOf(left.path), NameOf(right.path));
        });
    for (const files::FolderEntry& entry : shortcuts) {
        if (entry.isFolder)
            continue;
        if (std::optional<std::string> target = resolveShortcut(entry.path);
            target && (HasSourceExtension(*target) || IsContainerCandidate(*target)))
            paths.push_back(std::move(*target));
    }
}

} // namespace

bool FileNameBefore(std::string_view left, std::string_view right)
{
    const std::u16string leftUnits = FoldedUnits(left);
    const std::u16string rightUnits = FoldedUnits(right);
    if (leftUnits != rightUnits)
        return leftUnits < rightUnits;
    return left < right;
}

void searchFolder(
    std::vector<std::string>& paths, const std::string& folder, const UnreadableFolder& unreadable)
{
    for (const std::string& each : FoldersOfTree(folder, unreadable)) {
        AppendFiles(paths, each, "*.swf");
        AppendFiles(paths, each, "*.flv");
        AppendContainers(paths, each);
        AppendShortcutTargets(paths, each);
    }
}

void collectDroppedPaths(std::vector<std::string>& paths, const std::vector<std::string>& items,
    const UnreadableFolder& unreadable)
{
    for (const std::string& item : items) {
        if (files::IsFolder(item)) {
            searchFolder(paths, item, unreadable);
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
        if (HasSourceExtension(path) || IsContainerCandidate(path))
            paths.push_back(std::move(path));
    }
}

} // namespace wavelory
