#include "app/ConversionPool.h"

#include "app/OutputNameGroups.h"

#include <algorithm>
#include <chrono>
#include <sched.h>
#include <utility>

namespace wavelory {

ConversionPool::ConversionPool(std::vector<ConversionRequest> requests, std::size_t workers,
    std::function<void()> wake, Converter convert)
    : wake_(std::move(wake))
    , convert_(std::move(convert))
    , share_(std::max<std::size_t>(workers, 1) - 1)
{
    const std::vector<std::size_t> groupOf = GroupByOutputNames(requests);
    jobs_.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        jobs_.push_back({std::move(requests[i]), std::make_unique<JobProgress>(cancel_), {}});
        jobs_.back().request.share = &share_;
        if (groupOf[i] >= groups_.size())
            groups_.resize(groupOf[i] + 1);
        groups_[groupOf[i]].push_back(i);
    }
    const std::size_t count = std::max<std::size_t>(workers, 1);
    running_ = count;
    converting_ = count;
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        threads_.emplace_back([this] { work(); });
}

ConversionPool::~ConversionPool()
{
    cancel();
    for (std::thread& thread : threads_)
        thread.join();
}

namespace {

#if defined(__x86_64__)
__attribute__((target("avx"))) void ZeroUpperVectorHalves()
{
    __builtin_ia32_vzeroupper();
}
#endif

// A new thread inherits its creator's vector registers. Some library in
// the window's process leaves the upper halves of the AVX registers in use,
// and while they are, every SSE instruction pays for it: LAME's start-up,
// which is mostly pow(), ran six times slower in the window's workers than
// on the command line. Each worker starts clean.
void StartWorkerClean()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx"))
        ZeroUpperVectorHalves();
#endif
}

} // namespace

void ConversionPool::work()
{
    StartWorkerClean();
    convertGroups();
    // The last to stop converting lets the helpers go: no segment comes
    // after that.
    if (--converting_ == 0)
        share_.Close();
    while (share_.RunNext()) { }
    --running_;
    // The controller, which looks at the events every few hundredths of a
    // second, would otherwise learn that the batch is over only then.
    if (wake_)
        wake_();
}

void ConversionPool::convertGroups()
{
    for (;;) {
        std::size_t group = 0;
        {
            const std::lock_guard lock(mutex_);
            if (cancel_ || nextGroup_ == groups_.size())
                break;
            group = nextGroup_++;
        }
        for (const std::size_t job : groups_[group]) {
            if (cancel_)
                break;
            post({Event::Kind::Started, job});
            const auto started = std::chrono::steady_clock::now();
            jobs_[job].result = convert_(jobs_[job].request, *jobs_[job].progress);
            jobs_[job].result.elapsedSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // Every source after it would meet the same refusal: none starts.
            if (jobs_[job].result.destinationRefused)
                cancel_ = true;
            post({Event::Kind::Finished, job});
        }
    }
}

void ConversionPool::post(Event event)
{
    const std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::vector<ConversionPool::Event> ConversionPool::takeEvents()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

ConversionResult ConversionPool::takeResult(std::size_t job)
{
    // The lock orders this read after the worker's write, which it made
    // before posting the Finished event the caller has seen.
    const std::lock_guard lock(mutex_);
    return std::move(jobs_[job].result);
}

void ConversionPool::cancel()
{
    cancel_ = true;
}

std::size_t AvailableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<std::size_t>(count);
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace wavelory
