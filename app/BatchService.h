#pragma once

#include "app/ConversionPool.h"
#include "app/WorkWait.h"
#include "core/common/SoundRecords.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/ConvertSource.h"
#include "core/convert/OutputNames.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wavelory {

// What a whole batch shares: the target, naming, destination and how many
// workers convert side by side. Chosen once by a front end.
struct BatchSettings {
    OutputChoice output;
    // 1 converts the sources one after another; the processors available
    // by default.
    std::size_t workers = AvailableCores();
    OutputNaming naming = OutputNaming::Numbers;
    // The folder each source's outputs go to instead of its own (see
    // ConversionRequest::outputFolder); where it is missing or gives an empty
    // path, the source's own folder and its fallbacks.
    std::function<std::string(const std::string& sourcePath)> outputFolderOf;
    // Outputs replace the files that have their names instead of numbering
    // past them.
    bool overwrite = false;
    bool tag = false;
    bool gapless = false;
    bool checksums = false;
    // What converts each source; ConvertSource unless a test stands in.
    ConversionPool::Converter convert = ConvertSource;
};

// One source of a batch.
struct BatchSource {
    std::string path;
    SourceKind kind = SourceKind::Swf;
    // Files of an earlier conversion that the new outputs replace once they
    // are complete (see ConversionRequest::replacing).
    std::vector<std::string> replacing;
    // A movie or video inside the archive at `path`.
    std::optional<ArchiveEntry> entry = std::nullopt;
};

// How a front end follows a batch. Every call comes on the thread that runs
// the batch, except outputsPlanned, which comes from the worker.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;

    virtual void started(std::size_t source) = 0;
    // The moment a source ends, in the order they end; a source that a
    // cancel or a stop kept from starting is never told here.
    virtual void finished(std::size_t source, ConversionResult& result) = 0;
    // Every few hundredths of a second while the batch runs.
    virtual void progress(const ConversionPool& pool) = 0;
    virtual bool cancelRequested() = 0;
    // From a worker thread: the names a source's outputs are about to be
    // linked at, before any is.
    virtual void outputsPlanned(std::size_t /*source*/, const std::vector<std::string>& /*paths*/)
    {
    }
};

// The batch both front ends drive: sources in, each result out the moment
// its source ends, cancel, progress. Knows no window and no terminal.
class BatchService {
public:
    explicit BatchService(BatchSettings settings)
        : settings_(std::move(settings))
    {
    }

    const BatchSettings& settings() const { return settings_; }

    // Converts `sources` and returns their results in the order given. A
    // source that a cancel kept from starting is cancelled. A destination
    // that refuses files stops the batch after the first source that meets
    // it: the ones not started are cancelled, and stopReason() says why.
    std::vector<ConversionResult> run(
        const std::vector<BatchSource>& sources, BatchObserver& observer, WorkWait& wait);

    // Why the last run stopped early; empty when it did not.
    const std::string& stopReason() const { return stopReason_; }

private:
    std::vector<ConversionRequest> requestsFor(
        const std::vector<BatchSource>& sources, BatchObserver& observer) const;

    BatchSettings settings_;
    std::string stopReason_;
};

} // namespace wavelory
