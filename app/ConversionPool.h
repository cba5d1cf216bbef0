#pragma once

#include "app/JobProgress.h"
#include "core/convert/ConvertSource.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wavelory {

// Converts a batch of sources on worker threads. Sources whose outputs
// could want the same names (see GroupByOutputNames) convert in one worker
// in the order given, so the batch names its outputs exactly as one worker
// taking the sources in order would. The batch controller follows the
// sources through events and takes each result once it is done. A source
// whose destination refuses files stops the batch as a cancel does. A
// worker with no source left to take encodes segments of the long sounds
// still converting (WorkShare), so a batch never ends on one core while the
// others wait.
class ConversionPool {
public:
    struct Event {
        enum class Kind { Started, Finished };
        Kind kind;
        std::size_t job;
    };

    // What converts one source: ConvertSource, or a stand-in in tests.
    using Converter = std::function<ConversionResult(const ConversionRequest&, ProgressSink&)>;

    // Starts converting at once on `workers` threads (at least one).
    // `wake` is called from each worker as it ends; the events come when
    // asked for. Waking the window at every event cost it as much as the
    // conversions of a batch of tiny movies.
    ConversionPool(std::vector<ConversionRequest> requests, std::size_t workers,
        std::function<void()> wake, Converter convert = ConvertSource);
    // Cancels what still runs and waits for it.
    ~ConversionPool();
    ConversionPool(const ConversionPool&) = delete;
    ConversionPool& operator=(const ConversionPool&) = delete;

    std::size_t size() const { return jobs_.size(); }
    std::size_t workers() const { return threads_.size(); }

    // The events since the last call, in the order they happened.
    std::vector<Event> takeEvents();
    // The progress of a job; meaningful between its Started and Finished.
    const JobProgress& progress(std::size_t job) const { return *jobs_[job].progress; }
    // The result of a finished job, to be taken once.
    ConversionResult takeResult(std::size_t job);

    // Sources converting stop as soon as they notice; sources not started
    // never start. Safe from any thread.
    void cancel();
    // No worker runs any more: every job finished or was never started.
    bool idle() const { return running_.load() == 0; }

private:
    struct Job {
        ConversionRequest request;
        std::unique_ptr<JobProgress> progress;
        ConversionResult result;
    };

    void work();
    void convertGroups();
    void post(Event event);

    std::vector<Job> jobs_;
    std::vector<std::vector<std::size_t>> groups_; // in order of their first job
    std::function<void()> wake_;
    Converter convert_;
    std::atomic<bool> cancel_{false};
    std::atomic<std::size_t> running_{0};
    std::atomic<std::size_t> converting_{0};
    WorkQueue share_;
    std::mutex mutex_; // guards nextGroup_ and events_
    std::size_t nextGroup_ = 0;
    std::vector<Event> events_;
    std::vector<std::thread> threads_;
};

// The number of processors this process may run on.
std::size_t AvailableCores();

} // namespace wavelory
