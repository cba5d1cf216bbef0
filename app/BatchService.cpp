/*
 * Turns a front end's sources into ConversionRequests and drives a ConversionPool from the calling
 * thread. run loops: it checks for a cancel, takes the pool's events, passes starts and finishes
 * to the observer, reports progress, then waits on the WorkWait until a worker wakes it or the
 * interval passes. Results are stored by job index, so the returned vector follows the source
 * order whatever order the sources end in. Sources that never finished become Cancel results.
 * stopReason_ is cleared on each run and set by the first refused destination.
 */
#include "app/BatchService.h"

#include <chrono>
#include <memory>
#include <optional>

namespace wavelory {
namespace {

// How often the front end follows the sources in flight when no source
// starts or ends meanwhile.
constexpr std::chrono::milliseconds kProgressInterval{50};

} // namespace

std::vector<ConversionRequest> BatchService::requestsFor(
    const std::vector<BatchSource>& sources, BatchObserver& observer) const
{
    std::vector<ConversionRequest> requests;
    requests.reserve(sources.size());
    // All requests of the batch share one BatchOutputNames when overwriting; otherwise each gets a
    // null pointer.
    const std::shared_ptr<BatchOutputNames> overwriting =
        settings_.overwrite ? std::make_shared<BatchOutputNames>() : nullptr;
    // The batch's archives stay open between their entries, read in order.
    std::shared_ptr<ArchiveHandles> archives;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const BatchSource& source = sources[i];
        ConversionRequest& request = requests.emplace_back();
        request.path = source.path;
        request.kind = source.kind;
        if (source.entry) {
            // The handles are created on the first archive entry only, and only requests with an
            // entry receive them.
            if (!archives)
                archives = std::make_shared<ArchiveHandles>();
            request.entry = source.entry;
            request.archives = archives;
        }
        request.output = settings_.output;
        request.naming = settings_.naming;
        if (settings_.outputFolderOf)
            request.outputFolder = settings_.outputFolderOf(source.path);
        request.overwriting = overwriting;
        request.replacing = source.replacing;
        request.tag = settings_.tag;
        request.gapless = settings_.gapless;
        request.checksums = settings_.checksums;
        // The observer is captured by reference and the index by value. The callback runs on a
        // worker thread while the pool, which lives only inside run, exists.
        request.outputsPlanned = [&observer, i](const std::vector<std::string>& paths) {
            observer.outputsPlanned(i, paths);
        };
    }
    return requests;
}

std::vector<ConversionResult> BatchService::run(
    const std::vector<BatchSource>& sources, BatchObserver& observer, WorkWait& wait)
{
    stopReason_.clear();
    std::vector<std::optional<ConversionResult>> results(sources.size());
    {
        // The pool starts converting in its constructor. The block makes its destructor cancel and
        // join the workers before the results are reordered.
        ConversionPool pool(
            requestsFor(sources, observer), settings_.workers, [&wait] { wait.wake(); },
            settings_.convert);
        bool cancelled = false;
        for (;;) {
            // pool.cancel is called only once, on the first round that sees the request.
            if (!cancelled && observer.cancelRequested()) {
                cancelled = true;
                pool.cancel();
            }
            // Events posted before the pool went idle are all taken below.
            const bool over = pool.idle();
            for (const ConversionPool::Event& event : pool.takeEvents()) {
                if (event.kind == ConversionPool::Event::Kind::Started) {
                    observer.started(event.job);
                    continue;
                }
                ConversionResult& result = results[event.job].emplace(pool.takeResult(event.job));
                // The pool stopped there: say why. A movie whose sounds found
                // no place still converts, and its warning says why.
                if (result.destinationRefused && stopReason_.empty()) {
                    // The result's reason is preferred; otherwise its last warning is used. For
                    // example, an empty reason with warnings "a" and "b" gives "b"; if both are
                    // empty, the fallback below applies.
                    stopReason_ = !result.reason.empty() || result.warnings.empty()
                        ? result.reason
                        : result.warnings.back();
                    if (stopReason_.empty())
                        stopReason_ = kNoNewFilesReason;
                }
                observer.finished(event.job, result);
            }
            // Called on every round, including the last, so the view shows the final state before
            // the loop ends.
            observer.progress(pool);
            if (over)
                break;
            wait.wait(kProgressInterval);
        }
    }
    std::vector<ConversionResult> ordered;
    ordered.reserve(results.size());
    for (std::optional<ConversionResult>& result : results)
        ordered.push_back(result ? std::move(*result) : ConversionResult::Cancel());
    return ordered;
}

} // namespace wavelory
