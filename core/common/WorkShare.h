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

// The tasks one source has handed out, each with what its work fills in,
// taken back in the order added. Each is offered to the share (when there
// is one) as it is added; the thread taking the oldest back runs later
// ones nobody has taken while another thread finishes the oldest, rather
// than wait idle.
template <typename Result> class TasksInOrder {
public:
    explicit TasksInOrder(WorkShare* share)
        : share_(share)
    {
    }

    // `work` fills `result` in; it owns what it works on, so that it may
    // outlive this.
    void Add(std::function<void()> work, Result result)
    {
        auto task = std::make_shared<SharedTask>(std::move(work));
        if (share_)
            share_->Offer(task);
        pending_.push_back({std::move(task), std::move(result)});
    }

    std::size_t size() const { return pending_.size(); }
    bool empty() const { return pending_.empty(); }
    bool OldestDone() const { return pending_.front().task->Done(); }

    // The oldest's result once its work is done, taken out. Not empty.
    Result TakeOldest()
    {
        const std::shared_ptr<SharedTask> oldest = pending_.front().task;
        for (auto later = pending_.begin() + 1; later != pending_.end() && !oldest->Done(); ++later)
            later->task->TryRun();
        oldest->Wait();
        Result result = std::move(pending_.front().result);
        pending_.pop_front();
        return result;
    }

private:
    struct Pending {
        std::shared_ptr<SharedTask> task;
        Result result;
    };

    WorkShare* share_;
    std::deque<Pending> pending_;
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
