/*
 * Runs BatchService::run on fake SWF sources, with the conversion replaced by a lambda in
 * BatchSettings and a Recorder as observer, and checks what comes back. Each test uses
 * BlockingWorkWait, and the lambda picks its behaviour by the source's file name. The three tests
 * cover the order in which results are told, the sharing of a long source's segments through
 * request.share, and a refused destination stopping the batch.
 */
#include "app/BatchService.h"

#include "core/common/FileSystem.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace wavelory {
namespace {

// Writes down what the service tells, in the order it tells it.
class Recorder final : public BatchObserver {
public:
    // Start and progress calls are ignored and cancel is never asked for, so only finished calls
    // shape told.
    void started(std::size_t) override { }
    void finished(std::size_t source, ConversionResult& result) override
    {
        // Each entry is the source's index and then its status word, such as "0 converted".
        told.push_back(std::to_string(source) + " " + std::string(StatusWord(result.status)));
    }
    void progress(const ConversionPool&) override { }
    bool cancelRequested() override { return false; }

    std::vector<std::string> told;
};

// The names run "/in/0.swf", "/in/1.swf" and so on, so the convert lambdas can tell sources apart
// by file name.
std::vector<BatchSource> Sources(std::size_t count)
{
    std::vector<BatchSource> sources;
    for (std::size_t i = 0; i < count; ++i)
        sources.push_back({"/in/" + std::to_string(i) + ".swf", SourceKind::Swf, {}});
    return sources;
}

// A result is told the moment its source ends, not when those before it
// have: the first source waits until the last has ended.
TEST(BatchServiceTest, EachResultIsToldAsItsSourceEnds)
{
    // Atomic because the worker converting 2.swf sets it while the one converting 0.swf polls it.
    std::atomic<bool> lastDone{false};
    BatchSettings settings;
    // Three workers let all three sources run at once.
    settings.workers = 3;
    settings.convert = [&](const ConversionRequest& request, ProgressSink&) {
        if (files::FileName(request.path) == "0.swf") {
            // Polls every millisecond until 2.swf has ended, so 0.swf ends last even though it was
            // given first.
            while (!lastDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ConversionResult result;
        result.status = ConversionStatus::Converted;
        if (files::FileName(request.path) == "2.swf")
            lastDone = true;
        return result;
    };
    BatchService service(std::move(settings));
    Recorder recorder;
    BlockingWorkWait wait;
    const std::vector<ConversionResult> results = service.run(Sources(3), recorder, wait);
    ASSERT_EQ(recorder.told.size(), 3u);
    // Source 0 told last shows that results are told in the order they end, not in source order.
    EXPECT_EQ(recorder.told.back(), "0 converted");
    EXPECT_EQ(results.size(), 3u);
    EXPECT_TRUE(service.stopReason().empty());
}

// A worker with no source left takes the segments the long source still
// converting offers, and the batch ends only once they are done.
TEST(BatchServiceTest, IdleWorkersTakeTheSegmentsOfALongSource)
{
    // Guards segmentThreads and longThread, which several worker threads write.
    std::mutex mutex;
    std::set<std::thread::id> segmentThreads;
    std::thread::id longThread;
    BatchSettings settings;
    // With two workers, the worker that ends 1.swf and 2.swf is idle while 0.swf still has
    // segments to offer.
    settings.workers = 2;
    settings.convert = [&](const ConversionRequest& request, ProgressSink&) {
        ConversionResult result;
        result.status = ConversionStatus::Converted;
        if (files::FileName(request.path) != "0.swf")
            return result;
        // The long source can only offer segments when the request carries a share.
        EXPECT_NE(request.share, nullptr);
        std::vector<std::shared_ptr<SharedTask>> segments;
        for (int i = 0; i < 8; ++i) {
            segments.push_back(std::make_shared<SharedTask>([&] {
                // Eight segments of 50 ms each leave work for the idle worker to take.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::lock_guard lock(mutex);
                segmentThreads.insert(std::this_thread::get_id());
            }));
            request.share->Offer(segments.back());
        }
        {
            const std::lock_guard lock(mutex);
            longThread = std::this_thread::get_id();
        }
        // Waiting on every segment keeps 0.swf from returning, and so the batch from ending,
        // before all segments are done.
        for (const std::shared_ptr<SharedTask>& segment : segments)
            segment->Wait();
        return result;
    };
    BatchService service(std::move(settings));
    Recorder recorder;
    BlockingWorkWait wait;
    const std::vector<ConversionResult> results = service.run(Sources(3), recorder, wait);
    EXPECT_EQ(results.size(), 3u);
    // Two distinct threads, and one of them the thread converting 0.swf, means both workers ran
    // segments.
    EXPECT_EQ(segmentThreads.size(), 2u);
    EXPECT_TRUE(segmentThreads.count(longThread) == 1);
}

// A destination that takes no file stops the batch after the first source
// that meets it; the sources never started come back cancelled.
TEST(BatchServiceTest, ADestinationThatRefusesFilesStopsTheBatch)
{
    BatchSettings settings;
    // One worker takes the sources in order, so the refusal on 1.swf comes before 2 and 3 start.
    settings.workers = 1;
    settings.convert = [](const ConversionRequest& request, ProgressSink&) {
        if (files::FileName(request.path) == "0.swf") {
            ConversionResult converted;
            converted.status = ConversionStatus::Converted;
            return converted;
        }
        // This reason is the text expected back from stopReason.
        ConversionResult refused = ConversionResult::Failure("no space left on the disk");
        refused.destinationRefused = true;
        return refused;
    };
    BatchService service(std::move(settings));
    Recorder recorder;
    BlockingWorkWait wait;
    const std::vector<ConversionResult> results = service.run(Sources(4), recorder, wait);
    // Sources that never started are not told to the observer.
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"0 converted", "1 failed"}));
    ASSERT_EQ(results.size(), 4u);
    // They still get a result each, in their place, marked Cancelled.
    EXPECT_EQ(results[2].status, ConversionStatus::Cancelled);
    EXPECT_EQ(results[3].status, ConversionStatus::Cancelled);
    EXPECT_EQ(service.stopReason(), "no space left on the disk");
}

} // namespace
} // namespace wavelory
