#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wavelory::cli {

// What a line of convert --json says about one source.
struct ManifestEntry {
    std::string source;
    std::string status;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> mtime; // nanoseconds since 1970
};

// The entry a JSON line holds, or nothing when the line is no JSON object
// with a "source" and a "status" text. Nested values are skipped unread.
std::optional<ManifestEntry> ParseManifestLine(std::string_view line);

// Whether a status says the source converted: today's "N Sound(s)" or the
// word "converted".
bool StatusSaysConverted(std::string_view status);

// A file's size in bytes and modification time in nanoseconds since 1970.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtime = 0;
};
std::optional<FileStamp> StampOf(const std::string& path);

// The sources an earlier run converted, as they were then, from a manifest
// of convert --json lines; a later line about a source overrides an earlier
// one. A missing file is an empty manifest. Lines that make no sense go to
// `malformed` by their number, from 1.
using ConvertedSources = std::unordered_map<std::string, FileStamp>;
ConvertedSources ReadManifest(
    const std::string& path, const std::function<void(std::size_t line)>& malformed);

// Appends whole lines to a manifest, each on the disk's way as soon as it is
// written, so that a run killed at any moment leaves every line it finished.
class ManifestAppender {
public:
    // Nothing when the file cannot be opened or made; `error` then holds the
    // system's error number.
    static std::optional<ManifestAppender> Open(const std::string& path, int* error);
    ManifestAppender(ManifestAppender&& other) noexcept;
    ManifestAppender& operator=(ManifestAppender&& other) noexcept;
    ManifestAppender(const ManifestAppender&) = delete;
    ~ManifestAppender();

    // `line` without its newline; false when it could not be written whole.
    bool Append(const std::string& line);

private:
    explicit ManifestAppender(int fd)
        : fd_(fd)
    {
    }
    int fd_ = -1;
};

} // namespace wavelory::cli
