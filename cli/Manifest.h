#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wavelory::cli {

// The options that shape a batch's outputs, as each result line records
// them: a source converted under other options is converted again. A line
// written before options were recorded was made with the defaults.
struct OutputOptions {
    std::string to = "mp3"; // mp3, wav, flac or original
    std::int64_t bitrate = 0; // kbit/s; 0 for the table's
    std::string names = "numbers"; // numbers or symbols
    std::string outputDir; // absolute; empty beside each source
    bool overwrite = false;
    bool tag = false;
    bool gapless = false;

    bool operator==(const OutputOptions&) const = default;
};

// The options as a JSON object, as the result lines hold them.
std::string OptionsJson(const OutputOptions& options);

// The status of the line written just before a source's outputs are linked:
// a source whose last line says it was killed while it linked.
inline constexpr std::string_view kLinkingStatus = "linking";

// What a line of convert --json (or of a manifest) says about one source.
struct ManifestEntry {
    std::string source;
    std::string entry; // an archive's entry; empty for a file of its own
    std::string status;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> mtime; // nanoseconds since 1970
    OutputOptions options;
    // The files the line names: outputs on disk of a result, the names about
    // to be linked of a "linking" line.
    std::vector<std::string> files;
};

// The entry a JSON line holds, or nothing when the line is no JSON object
// with a "source" and a "status" text. Members it does not know are skipped
// unread, however deep they nest; texts read back byte for byte (see
// JsonString).
std::optional<ManifestEntry> ParseManifestLine(std::string_view line);

// Whether a status says the source converted: today's "N Sound(s)" or the
// words "converted" and "partial".
bool StatusSaysConverted(std::string_view status);

// A file's size in bytes and modification time in nanoseconds since 1970.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtime = 0;

    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::string& path);

// The last word of a manifest about each source: the last line about it
// overrides those before.
struct EarlierResult {
    std::optional<FileStamp> stamp;
    bool converted = false; // converted or partial
    bool linking = false; // killed while linking its outputs
    OutputOptions options;
    std::vector<std::string> files;
};
// Keyed by ManifestKey.
using EarlierResults = std::unordered_map<std::string, EarlierResult>;
// A source's key among the earlier results: its path, and for an archive's
// entry the inner path after a NUL, which no path holds.
std::string ManifestKey(const std::string& source, const std::string& entry);

// A missing file is an empty manifest. Lines that make no sense go to
// `malformed` by their number, from 1.
EarlierResults ReadManifest(
    const std::string& path, const std::function<void(std::size_t line)>& malformed);

// What a resumed run does with one source.
struct ResumeStep {
    bool skip = false;
    // The earlier run's files that the new outputs take the place (and the
    // names) of, so that a source converted again never leaves a second copy.
    std::vector<std::string> replacing;
};
// Skipped when it converted, as it is now, under the same options, and every
// file it made is still there; converted again otherwise. Under the same
// options the files of the earlier run that are still there are replaced:
// those an unfinished run was linking, or the rest of a set of which some
// were deleted.
ResumeStep PlanResume(const EarlierResult* earlier, const std::optional<FileStamp>& stamp,
    const OutputOptions& options);

// Appends whole lines to a manifest, each on the disk's way as soon as it is
// written, so that a run killed at any moment leaves every line it finished.
class ManifestAppender {
public:
    // Nothing when the file cannot be opened or made; `error` then holds the
    // system's error number. A last line cut short of its newline (a run
    // killed while it wrote) gets one first, so no line is glued onto it.
    static std::optional<ManifestAppender> Open(const std::string& path, int* error);
    ManifestAppender(ManifestAppender&& other) noexcept;
    ManifestAppender& operator=(ManifestAppender&& other) noexcept;
    ManifestAppender(const ManifestAppender&) = delete;
    ~ManifestAppender();

    // `line` without its newline; false when it could not be written whole.
    // Safe from any thread: each line is one write at the end of the file.
    bool Append(const std::string& line);

private:
    explicit ManifestAppender(int fd)
        : fd_(fd)
    {
    }
    int fd_ = -1;
};

} // namespace wavelory::cli
