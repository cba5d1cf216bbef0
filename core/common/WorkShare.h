#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace wavelory {

// One piece of a source's work that any thread may do: the thread that
// offered it, when it needs the result, or a thread of the batch with
// nothing else to do. It runs exactly once, wherever it runs, so what it
// makes never depends on which thread took it.
class SharedTask {
public:
    explicit SharedTask(std::function<void()> work);
    SharedTask(const SharedTask&) = delete;
    SharedTask& operator=(const SharedTask&) = delete;

    // Runs the work on this thread unless another has taken it; true when
    // it ran here.
    bool TryRun();
    // Returns once the work is done: runs it here when nobody has taken it
    // yet, else waits for the thread that has.
    void Wait();
    bool Done() const;

private:
    enum class State { Waiting, Running, Done };

    std::function<void()> work_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Waiting;
};

// Where a source offers the pieces of its work that others may take.
class WorkShare {
public:
    virtual ~WorkShare() = default;
    // Some thread may run `task` (SharedTask::TryRun) from now on; the one
    // that offered it stays responsible for waiting for it.
    virtual void Offer(std::shared_ptr<SharedTask> task) = 0;
    // How many threads besides the one offering may take tasks at once.
    virtual std::size_t Helpers() const = 0;
};

// The offered tasks of a batch, taken in the order offered by threads that
// call RunNext.
class WorkQueue final : public WorkShare {
public:
    explicit WorkQueue(std::size_t helpers);

    void Offer(std::shared_ptr<SharedTask> task) override;
    std::size_t Helpers() const override { return helpers_; }

    // Runs the oldest task still waiting, waiting for one to be offered
    // first when there is none. False once the queue is closed.
    bool RunNext();
    // Wakes every thread in RunNext for good; tasks offered later are left
    // to those that offered them.
    void Close();

private:
    std::size_t helpers_;
    std::mutex mutex_;
    std::condition_variable offered_;
    std::deque<std::weak_ptr<SharedTask>> tasks_;
    bool closed_ = false;
};

} // namespace wavelory
