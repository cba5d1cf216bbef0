/*
 * Keeps idle archive handles in a list, oldest at the front, guarded by one mutex. Take lends out
 * the best handle for a path and index, and GiveBack appends a handle, evicting the front one past
 * capacity. Stale and evicted handles are destroyed only after the lock is released, when their
 * unique_ptrs leave scope.
 */
#include "core/archive/ArchiveHandles.h"

#include "core/archive/ArchiveHandle.h"

#include <optional>
#include <vector>

namespace wavelory {

ArchiveHandles::ArchiveHandles(std::size_t capacity)
    : capacity_(capacity)
{
}

ArchiveHandles::~ArchiveHandles() = default;

std::unique_ptr<archives::ArchiveHandle> ArchiveHandles::Take(
    const std::string& path, std::uint64_t index)
{
    // The identity is read once, before locking; when it cannot be had, every idle handle of this
    // path counts as stale.
    const std::optional<archives::FileIdentity> identity = archives::IdentityOf(path);
    // Handles of a file since replaced or rewritten read what is gone;
    // they are closed outside the lock.
    std::vector<std::unique_ptr<archives::ArchiveHandle>> stale;
    std::unique_ptr<archives::ArchiveHandle> taken;
    {
        const std::lock_guard lock(mutex_);
        auto nearest = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end();) {
            archives::ArchiveHandle& handle = **it;
            if (handle.path() != path) {
                ++it;
                continue;
            }
            if (!identity || handle.identity() != *identity) {
                stale.push_back(std::move(*it));
                it = idle_.erase(it);
                continue;
            }
            // Only a handle not yet past the entry can seek forward to it, and the one with the
            // largest next() skips the fewest headers: with handles at 3 and 7 and index 9, the
            // one at 7 is taken.
            if (handle.next() <= index &&
                (nearest == idle_.end() || (*nearest)->next() < handle.next()))
                nearest = it;
            ++it;
        }
        if (nearest == idle_.end())
            return nullptr;
        taken = std::move(*nearest);
        idle_.erase(nearest);
    }
    return taken;
}

void ArchiveHandles::GiveBack(std::unique_ptr<archives::ArchiveHandle> handle)
{
    std::unique_ptr<archives::ArchiveHandle> oldest;
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(handle));
        if (idle_.size() > capacity_) {
            oldest = std::move(idle_.front());
            idle_.pop_front();
        }
    }
}

} // namespace wavelory
