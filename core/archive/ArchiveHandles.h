#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace wavelory {

namespace archives {
class ArchiveHandle;
}

// Archives left open between reads of their entries, so that a batch
// reading an archive's entries in order on several threads walks each
// archive about once instead of once per entry. Shared by one batch;
// thread-safe. A handle is lent to one reader at a time.
class ArchiveHandles {
public:
    explicit ArchiveHandles(std::size_t capacity = 8);
    ~ArchiveHandles();
    ArchiveHandles(const ArchiveHandles&) = delete;
    ArchiveHandles& operator=(const ArchiveHandles&) = delete;

    // The open handle of the archive at `path` (the same file still) whose
    // next header is nearest at or before `index`, taken out of the cache;
    // null when there is none.
    std::unique_ptr<archives::ArchiveHandle> Take(const std::string& path, std::uint64_t index);
    // Keeps a handle for later reads, closing the oldest beyond capacity.
    void GiveBack(std::unique_ptr<archives::ArchiveHandle> handle);

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::list<std::unique_ptr<archives::ArchiveHandle>> idle_; // oldest first
};

} // namespace wavelory
