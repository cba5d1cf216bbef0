#pragma once

#include "core/common/WorkShare.h"

#include <cstddef>
#include <thread>
#include <vector>

namespace wavelory::test {

// Threads of a batch with nothing else to do: they run the tasks offered
// to their queue until the scope ends.
class HelperThreads {
public:
    explicit HelperThreads(std::size_t count)
        : queue_(count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                while (queue_.RunNext()) { }
            });
        }
    }
    ~HelperThreads()
    {
        queue_.Close();
        for (std::thread& thread : threads_)
            thread.join();
    }
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // The queue; none without threads, as for a batch of one worker.
    WorkShare* share() { return threads_.empty() ? nullptr : &queue_; }

private:
    WorkQueue queue_;
    std::vector<std::thread> threads_;
};

} // namespace wavelory::test
