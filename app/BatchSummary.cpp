/*
 * Tallies a finished batch for the window. Each result in source order is counted under its
 * status. Outputs on disk of results that count as converted() are counted as saved sounds, and
 * the first of them is recorded. Every result other than Converted is kept as a BatchProblem named
 * after its source.
 */
#include "app/BatchSummary.h"

#include "app/Texts.h"

namespace wavelory {

BatchSummary SummarizeBatch(const std::vector<SourceFile*>& sources,
    const std::vector<ConversionResult>& results, const std::string& stopReason)
{
    BatchSummary summary;
    summary.files = sources.size();
    summary.stopReason = stopReason;
    // Only the shorter of the two lengths is walked; extra entries in either vector are ignored.
    for (std::size_t i = 0; i < sources.size() && i < results.size(); ++i) {
        const ConversionResult& result = results[i];
        switch (result.status) {
        case ConversionStatus::Converted:
            break;
        case ConversionStatus::Partial:
            ++summary.damaged;
            break;
        case ConversionStatus::Failed:
        case ConversionStatus::Rejected:
            ++summary.failed;
            break;
        case ConversionStatus::Cancelled:
            ++summary.cancelled;
            break;
        }
        // An output that was never written is no sound saved, nor a file
        // to show.
        for (const ExtractedSound& sound : result.outputs) {
            // Outputs of a result that is not converted() are never counted, even when they are
            // marked on disk.
            if (!result.converted() || !sound.onDisk)
                continue;
            ++summary.soundsSaved;
            if (summary.firstOutput.empty())
                summary.firstOutput = sound.path;
        }
        if (result.status != ConversionStatus::Converted) {
            summary.problems.push_back(
                {result.status, texts::ShortNameOf(*sources[i]), result.reason, result.warnings});
        }
    }
    return summary;
}

} // namespace wavelory
