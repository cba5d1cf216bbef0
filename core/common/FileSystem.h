#pragma once

#include <string>
#include <string_view>
#include <vector>

// Paths are UTF-8 strings in the platform's own form. Path comparison follows
// the platform (exact here); extensions and folder patterns always compare
// without regard to case, as users of Windows-made files expect.
namespace wavelory::files {

bool Exists(const std::string& path); // a file or a folder
// Anything at all has this name, a dangling symbolic link included.
bool NameTaken(const std::string& path);
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

bool Remove(const std::string& path);
// Moves a file; fails when `to` already exists, so nothing is ever replaced.
bool Move(const std::string& from, const std::string& to);
// Copies a file; replaces `to` only when `replace` is true.
bool Copy(const std::string& from, const std::string& to, bool replace);
// Creates one folder level; true when the folder exists afterwards.
bool CreateFolder(const std::string& path);

struct FolderEntry {
    std::string path; // full path of the entry
    bool isFolder = false;

    bool operator==(const FolderEntry&) const = default;
};

// Entries of `folder` (not "." or "..") whose names match `pattern`, in the
// order the file system lists them. The pattern knows '*' (any run of
// characters) and '?' (any one character). An unreadable folder lists
// nothing, or what was listed before the error; `error`, when given, then
// holds the system's error number (0 when the whole folder was listed).
std::vector<FolderEntry> ListFolder(
    const std::string& folder, std::string_view pattern, int* error = nullptr);
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The user's documents folder, created when missing; empty when there is none.
std::string DocumentsFolder();
// The folder holding the running program.
std::string ProgramFolder();

bool SamePath(const std::string& a, const std::string& b);
// Both paths lead to one existing file: the same path spelt otherwise, or a
// symbolic or hard link to it.
bool SameFile(const std::string& a, const std::string& b);
// `extension` includes the dot: HasExtension("A.SWF", ".swf") is true.
bool HasExtension(std::string_view path, std::string_view extension);
std::string JoinPath(const std::string& folder, const std::string& name);
std::string ParentFolder(const std::string& path);
std::string FileName(const std::string& path);
// The file name without its last extension: "intro" for "/a/intro.swf".
std::string FileStem(const std::string& path);

} // namespace wavelory::files
