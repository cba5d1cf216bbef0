#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wavelory {

// How the batch controller waits while its workers convert: until a worker
// wakes it (from any thread) or `timeout` passes, whichever comes first;
// waking it early is harmless. The window keeps handling its events
// meanwhile; the command line and the tests simply block.
class WorkWait {
public:
    virtual ~WorkWait() = default;
    virtual void wait(std::chrono::milliseconds timeout) = 0;
    virtual void wake() = 0;
};

class BlockingWorkWait final : public WorkWait {
public:
    void wait(std::chrono::milliseconds timeout) override;
    void wake() override;

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;
};

} // namespace wavelory
