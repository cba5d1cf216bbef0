/*
 * Runs each shared piece of work exactly once, on whichever thread claims it first. TryRun moves
 * Waiting to Running under the lock, so only one caller runs it. Wait either claims the work or
 * sleeps until Done. WorkQueue holds offered tasks weakly and hands them to helper threads in
 * RunNext until Close.
 */
#include "core/common/WorkShare.h"

#include <utility>

namespace wavelory {

SharedTask::SharedTask(std::function<void()> work)
    : work_(std::move(work))
{
}

bool SharedTask::TryRun()
{
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::Waiting)
            return false;
        state_ = State::Running;
    }
    // The work runs outside the lock, so Done and other TryRun calls are not blocked while it
    // runs.
    work_();
    {
        const std::lock_guard lock(mutex_);
        state_ = State::Done;
        work_ = nullptr; // what the work held goes with it
    }
    done_.notify_all();
    return true;
}

void SharedTask::Wait()
{
    if (TryRun())
        return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return state_ == State::Done; });
}

bool SharedTask::Done() const
{
    const std::lock_guard lock(mutex_);
    return state_ == State::Done;
}

WorkQueue::WorkQueue(std::size_t helpers)
    : helpers_(helpers)
{
}

void WorkQueue::Offer(std::shared_ptr<SharedTask> task)
{
    {
        const std::lock_guard lock(mutex_);
        if (closed_)
            return;
        // A weak hold: a task its owner has waited for and dropped goes.
        tasks_.push_back(task);
    }
    offered_.notify_one();
}

bool WorkQueue::RunNext()
{
    std::shared_ptr<SharedTask> task;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            offered_.wait(lock, [this] { return closed_ || !tasks_.empty(); });
            if (closed_)
                return false;
            // A task whose owner has already dropped it is skipped. A task its owner has already
            // run is still popped, and its TryRun simply returns false.
            task = tasks_.front().lock();
            tasks_.pop_front();
            if (task)
                break;
        }
    }
    task->TryRun();
    return true;
}

void WorkQueue::Close()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        tasks_.clear();
    }
    offered_.notify_all();
}

} // namespace wavelory
