/*
 * Wraps POSIX calls and std::filesystem to test, move, copy, create and list files, and to find
 * the home, documents and program folders. Each query fails on an empty path before any system
 * call. Names, patterns and extensions compare case-blind through LowerAscii, while whole paths
 * compare byte for byte. DocumentsFolder tries the environment, then user-dirs.dirs, then home
 * plus Documents, and creates whichever it settles on.
 */
#include "core/common/FileSystem.h"

#include "core/common/File.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelory::files {
namespace stdfs = std::filesystem;

namespace {

char LowerAscii(char c)
{
    // The cast through unsigned char keeps the bytes of UTF-8 sequences from reaching tolower as
    // negative values, which it does not accept.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string HomeFolder()
{
    // HOME wins when it is set and not empty; otherwise the password entry of the real user id is
    // used; empty when neither gives a folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

// The documents folder as the desktop's user-dirs.dirs names it, e.g.
// XDG_DOCUMENTS_DIR="$HOME/Dokumente"; empty when it names none.
std::string DocumentsFolderFromUserDirs(const std::string& home)
{
    std::string configHome;
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise home/.config is used, and with no
    // home there is nowhere to look.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        configHome = config;
    else if (!home.empty())
        configHome = home + "/.config";
    else
        return {};

    // A missing or unreadable file makes the first getline fail, so the result is empty.
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // Only lines that begin exactly with the key count, so commented or indented lines are
        // skipped.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Example: with home /home/u, "$HOME/Dokumente" becomes /home/u/Dokumente. Only a leading
        // $HOME is expanded; any other leading variable leaves a relative value, which is refused
        // below.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (value.empty() || value.front() != '/')
            return {};
        // A documents folder set to the home folder itself means "none".
        if (stdfs::path(value).lexically_normal() == stdfs::path(home).lexically_normal())
            return {};
        // The first matching line decides, and later lines are never read.
        return value;
    }
    return {};
}

} // namespace

bool Exists(const std::string& path)
{
    struct stat info { };
    // stat follows links, so a dangling symbolic link does not exist here; NameTaken uses lstat
    // and counts it.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool NameTaken(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Remove(const std::string& path)
{
    // unlink removes files only, so a folder is never removed and fails.
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool Move(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    // link() refuses an existing target, unlike rename(), so a move can never
    // replace a file the user owns.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // When the source cannot be unlinked, the new link is removed so that the file is not left
        // under two names.
        if (::unlink(from.c_str()) == 0)
            return true;
        ::unlink(to.c_str());
        return false;
    }
    // EEXIST, or a target that exists anyway, means the name is taken, so nothing is copied. Other
    // link errors fall through to the copy.
    if (errno == EEXIST || Exists(to))
        return false;
    // Another file system, or one without hard links: copy, then remove.
    if (!Copy(from, to, false))
        return false;
    // Same rule as above: a copy whose source cannot be removed is deleted, so a failed move
    // leaves only the source.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

bool Copy(const std::string& from, const std::string& to, bool replace)
{
    // Only regular files are copied; a folder or a missing source fails before copy_file runs.
    if (from.empty() || to.empty() || !IsRegularFile(from))
        return false;
    std::error_code error;
    const auto options =
        replace ? stdfs::copy_options::overwrite_existing : stdfs::copy_options::none;
    // The error_code overload reports failure instead of throwing. With copy_options::none, an
    // existing `to` is an error.
    return stdfs::copy_file(from, to, options, error) && !error;
}

bool CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    // 0777 is reduced by the umask. Whatever makes mkdir fail, a folder standing at the path
    // afterwards counts as success, so an existing folder is success and an existing file is
    // failure.
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    return IsFolder(path);
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one backtrack point: linear in practice
    // and never recursive, whatever the pattern.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t matchAfterStar = 0;
    // After a mismatch following a star, the star takes one more name character and matching
    // resumes after it. Example: "ab.swf" against "*.swf" records the star at n=0, fails '.'
    // against 'a' and 'b', and from n=2 matches ".swf" to the end.
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            matchAfterStar = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++matchAfterStar;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so an empty name matches only a pattern made of stars.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FolderEntry> ListFolder(
    const std::string& folder, std::string_view pattern, int* listError)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    // A folder that cannot be opened sets `error`, so the loop never runs. A failure partway
    // through ends it and keeps the entries gathered so far. The iterator never yields "." or
    // "..".
    stdfs::directory_iterator it(folder, error);
    for (; !error && it != stdfs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!MatchesPattern(name, pattern))
            continue;
        std::error_code kindError;
        // is_directory follows symbolic links. When it cannot tell, it sets kindError and gives
        // false, so the entry is listed as no folder.
        entries.push_back({it->path().string(), it->is_directory(kindError)});
    }
    if (listError != nullptr)
        *listError = error.value();
    return entries;
}

std::string DocumentsFolder()
{
    const std::string home = HomeFolder();
    std::string folder;
    // The environment variable counts only when absolute; then user-dirs.dirs is tried, then
    // home/Documents.
    if (const char* fromEnvironment = std::getenv("XDG_DOCUMENTS_DIR");
        fromEnvironment != nullptr && *fromEnvironment == '/')
        folder = fromEnvironment;
    if (folder.empty())
        folder = DocumentsFolderFromUserDirs(home);
    if (folder.empty() && !home.empty())
        folder = home + "/Documents";
    if (folder.empty())
        return {};
    std::error_code error;
    // create_directories makes every missing level. Its error is ignored because IsFolder decides:
    // a path blocked by a file yields empty.
    stdfs::create_directories(folder, error);
    return IsFolder(folder) ? folder : std::string();
}

std::string ProgramFolder()
{
    std::error_code error;
    // /proc/self/exe links to the running executable; when it cannot be read, the result is empty.
    const stdfs::path program = stdfs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path().string();
}

bool SamePath(const std::string& a, const std::string& b)
{
    // Byte comparison without normalisation: "a/b" and "a//b" differ here, whereas SameFile
    // compares what the paths lead to.
    return a == b;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first { };
    struct stat second { };
    // Device and inode numbers identify a file whatever path or link reached it. stat follows
    // symbolic links, and a missing path gives false.
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 &&
        ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
        first.st_ino == second.st_ino;
}

bool HasExtension(std::string_view path, std::string_view extension)
{
    // Example: "A.SWF" with ".swf" compares the last four characters ".SWF" case-blind, so it is
    // true. An empty extension never matches.
    if (extension.empty() || path.size() < extension.size())
        return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (LowerAscii(tail[i]) != LowerAscii(extension[i]))
            return false;
    }
    return true;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // operator/ discards `folder` when `name` is absolute, as std::filesystem defines it.
    return (stdfs::path(folder) / name).string();
}

std::string ParentFolder(const std::string& path)
{
    // A bare name with no folder gives an empty parent.
    return stdfs::path(path).parent_path().string();
}

std::string FileName(const std::string& path)
{
    return stdfs::path(path).filename().string();
}

std::string FileStem(const std::string& path)
{
    // stem drops only the last extension: "a.tar.gz" gives "a.tar", and ".swf" stays ".swf".
    return stdfs::path(path).stem().string();
}

} // namespace wavelory::files
