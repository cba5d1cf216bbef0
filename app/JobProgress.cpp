/*
 * Captions and totals are written under the mutex and positions through a relaxed atomic, so a
 * position report never waits on a reader; fraction reads the two atomics without the lock.
 */
#include "app/JobProgress.h"

#include <algorithm>

namespace wavelory {

void JobProgress::setStageCaption(const std::string& caption)
{
    // A caption alone is a stage with total 0, so it still bumps the serial, and fraction reads 0.
    beginStage(0, caption);
}

void JobProgress::beginStage(std::uint64_t total, const std::string& caption)
{
    const std::lock_guard lock(mutex_);
    stage_.caption = caption;
    stage_.total = total;
    ++stage_.serial;
    // The position is reset with each stage, so one left from the last stage never counts against
    // the new total.
    position_.store(0, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
}

void JobProgress::reportPosition(std::uint64_t position)
{
    position_.store(position, std::memory_order_relaxed);
}

bool JobProgress::cancelRequested() const
{
    return cancel_.load(std::memory_order_relaxed);
}

JobProgress::Stage JobProgress::stage() const
{
    const std::lock_guard lock(mutex_);
    return stage_;
}

double JobProgress::fraction() const
{
    const std::uint64_t total = total_.load(std::memory_order_relaxed);
    if (total == 0)
        return 0;
    // Clamped, so 120 against a total of 100 reads 1.0, never more.
    const std::uint64_t position = std::min(position_.load(std::memory_order_relaxed), total);
    return static_cast<double>(position) / static_cast<double>(total);
}

} // namespace wavelory
