#pragma once

#include "core/common/SoundRecords.h"
#include "core/convert/ConversionResult.h"

#include <cstddef>
#include <string>
#include <vector>

namespace wavelory {

// A source of the batch that did not simply convert: it failed or was
// rejected, converted damaged, or was cancelled.
struct BatchProblem {
    ConversionStatus status = ConversionStatus::Failed;
    // The file's name, an archive's entry after it (texts::ShortNameOf).
    std::string name;
    std::string reason;
    std::vector<std::string> warnings;

    bool operator==(const BatchProblem&) const = default;
};

// What a batch came to, for the window to tell once it ends.
struct BatchSummary {
    std::size_t files = 0;
    // The outputs on disk of the sources that converted, wholly or in part.
    std::size_t soundsSaved = 0;
    std::size_t damaged = 0; // converted in part
    std::size_t failed = 0; // failed or rejected
    std::size_t cancelled = 0;
    // In the batch's order.
    std::vector<BatchProblem> problems;
    // Why a destination that takes no file stopped the batch; empty when
    // it did not.
    std::string stopReason;
    // The first output on disk of the sources that converted, which the
    // file manager shows; empty when there is none.
    std::string firstOutput;
};

// `results` in the order of `sources`; outputs are read from the results,
// so the sources may be those of the batch before or after their outputs
// were stored.
BatchSummary SummarizeBatch(const std::vector<SourceFile*>& sources,
    const std::vector<ConversionResult>& results, const std::string& stopReason = {});

} // namespace wavelory
