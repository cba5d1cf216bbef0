/*
 * Blocks on a condition variable guarded by a flag, so a wake that comes before the wait is not
 * lost.
 */
#include "app/WorkWait.h"

namespace wavelory {

void BlockingWorkWait::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    woken_.wait_for(lock, timeout, [this] { return pending_; });
    // The flag is cleared on timeout as well, so each wake releases at most one wait.
    pending_ = false;
}

void BlockingWorkWait::wake()
{
    {
        const std::lock_guard lock(mutex_);
        pending_ = true;
    }
    woken_.notify_one();
}

} // namespace wavelory
