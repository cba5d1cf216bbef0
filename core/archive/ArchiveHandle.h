#pragma once

#include "core/common/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct archive;
struct archive_entry;

namespace wavelory::archives {

// Which file a handle has open, so that a handle is never used for a file
// that has since been replaced or rewritten under the same name.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file now at `path`; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// One archive open through libarchive, walked forward header by header.
// Knows the formats movies come packed in (ZIP, 7z, tar) under any
// compression, and no others.
class ArchiveHandle {
public:
    // Nothing, with `reason` set, when the file cannot be opened or is no
    // archive of those formats. The entries' data, read or passed over, may
    // inflate to `inflationFloor` bytes, or to a fixed multiple of the
    // file's size when that is more; beyond, the handle fails as a bomb.
    static std::unique_ptr<ArchiveHandle> Open(
        const std::string& path, std::string& reason, std::uint64_t inflationFloor);
    ~ArchiveHandle();
    ArchiveHandle(const ArchiveHandle&) = delete;
    ArchiveHandle& operator=(const ArchiveHandle&) = delete;

    const std::string& path() const { return path_; }
    const FileIdentity& identity() const { return identity_; }
    // The index the next header read will have.
    std::uint64_t next() const { return next_; }
    // The current entry's data has been read to its end, with no damage
    // seen: the handle can go on to the next header cheaply.
    bool AtEntryEnd() const { return !dataPending_ && !failed_; }

    enum class Step { Entry, End, Failed };
    // Passes over what is left of the current entry's data and reads the
    // next header into `entry` (valid until the next call). Failed, with
    // `failure` set, when the archive is damaged or inflates like a bomb;
    // the handle is of no further use then.
    Step NextHeader(archive_entry*& entry, std::string& failure);
    // Reads up to `size` bytes of the current entry's data; 0 at its end.
    // Nothing, with `failure` set, when libarchive reports damage.
    std::optional<std::size_t> ReadData(void* data, std::size_t size, std::string& failure);

private:
    ArchiveHandle() = default;
    bool PassesOverByInflating() const;
    // Counts `bytes` more inflated; false, with `failure` set, past the
    // allowance.
    bool Inflate(std::uint64_t bytes, std::string& failure);
    bool PassOverData(std::string& failure);
    // Notes that the handle failed, and says why in libarchive's words.
    std::string Failure();

    struct archive* archive_ = nullptr;
    File file_;
    std::string path_;
    FileIdentity identity_;
    std::uint64_t next_ = 0;
    // The current entry has data not yet read or passed over.
    bool dataPending_ = false;
    // What the current entry's data states and has not been read of.
    std::uint64_t pendingSize_ = 0;
    bool failed_ = false;
    // Bytes the entries' data came to so far, read or passed over (as
    // stated, where passing over inflates).
    std::uint64_t inflated_ = 0;
    std::uint64_t inflationFloor_ = 0;
};

} // namespace wavelory::archives
