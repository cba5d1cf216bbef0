#pragma once

#include "core/common/File.h"

#include <optional>
#include <string>

namespace wavelory {

// A new file written in its destination folder that nobody sees until it is
// complete: LinkAs then gives it its name in one step, never over anything
// that has the name already. Dropped without a name, it leaves nothing.
//
// Where the file system allows it the file has no name at all while it is
// written (O_TMPFILE), so even a crash leaves nothing behind. Elsewhere it is
// a hidden ".wavelory-XXXXXX.part" in the same folder, removed on Discard; a
// crash can leave that one behind.
class PendingFile {
public:
    enum class LinkResult {
        Linked,
        NameTaken, // still pending: try another name
        // Nothing was pending, or the system refused (another file system,
        // a missing folder...): what was pending still is, except an unnamed
        // file whose File the caller closed, which is gone.
        Failed,
    };
    enum class Method {
        Best, // unnamed where the file system allows it
        NamedTemporary, // always the hidden named file (tests force it)
    };

    // A pending file in `folder`, with the permissions a new file made there
    // would get. Nothing when the folder takes no file; `error`, when given,
    // then holds the system's error number.
    static std::optional<PendingFile> Create(
        const std::string& folder, Method method = Method::Best, int* error = nullptr);

    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The open file to write into. It stays open after LinkAs, then as the
    // named file, until Discard or destruction.
    File& file() { return file_; }

    // Puts the file at `path`, which must be on the folder's file system.
    // Once Linked nothing is pending any more: Discard only closes the file.
    // Data is not forced to the disk first (see File::Flush).
    LinkResult LinkAs(const std::string& path);
    // Puts the file at `path` as LinkAs does, but over whatever file has
    // that name, in one step: until then the old file stays whole. Never
    // NameTaken.
    LinkResult ReplaceAs(const std::string& path);
    // The system's error number when LinkAs or ReplaceAs last failed; 0 when it failed
    // with nothing pending, or has not failed.
    int LinkError() const { return linkError_; }

    // Closes the file; a file still pending goes with it.
    void Discard();

    bool IsPending() const { return pending_; }

private:
    PendingFile(File file, std::string temporaryPath);

    File file_;
    // Empty for an unnamed file.
    std::string temporaryPath_;
    bool pending_ = false;
    int linkError_ = 0;
};

} // namespace wavelory
