/*
 * Presents a batch conversion to the window and keeps the window up to date while it runs.
 * convertAll and convertSelected choose the SourceFile pointers and hand them to run. run disables
 * the main window, opens a progress window, builds one BatchSource per source and runs a
 * BatchService with a copy of the stored settings. A nested Follower takes the service's callbacks
 * on the running thread: it sets row statuses, stores outputs, fills the output list for the
 * source selected when the run began, records outcomes by source id and calls sourceFinished_ in
 * the order the sources were given. Once the service returns, run shows the summary and, unless
 * the batch was cancelled, the first output in the file manager.
 */
#include "app/BatchConverter.h"

#include "app/BatchView.h"
#include "app/ConversionPool.h"
#include "app/Texts.h"
#include "core/convert/ConvertSource.h"

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_set>

namespace wavelory {
namespace {

// The files of an earlier conversion, which the new one replaces once it has
// succeeded.
std::vector<std::string> OutputsOnDisk(const SourceFile& source)
{
    std::vector<std::string> paths;
    for (const ExtractedSound& sound : source.outputs) {
        if (sound.onDisk)
            paths.push_back(sound.path);
    }
    return paths;
}

} // namespace

BatchConverter::BatchConverter(SourceCollection& sources, SourceListView& sourceList,
    OutputListView& outputList, UserInterface& ui)
    : sources_(sources)
    , sourceList_(sourceList)
    , outputList_(outputList)
    , ui_(ui)
{
}

void BatchConverter::convertAll(const OutputChoice& choice)
{
    // With an empty list no progress window opens and no batch runs; only the message is shown.
    if (sourceList_.rowCount() == 0) {
        ui_.showMessage(std::string(texts::kNoFilesInList), MessageIcon::Information);
        return;
    }
    WaitCursor wait(ui_);
    std::vector<SourceFile*> batch;
    // The pointers belong to the unique_ptrs in sources_, so the collection must not drop a source
    // while run uses the batch.
    batch.reserve(sources_.size());
    for (const std::unique_ptr<SourceFile>& source : sources_)
        batch.push_back(source.get());
    run(batch, choice);
    // After the batch, the first row is selected when none is, so the list has a current row when
    // it takes the focus.
    if (sourceList_.selectedRow() < 0 && sourceList_.rowCount() > 0)
        sourceList_.selectRow(0);
    sourceList_.setFocus();
}

void BatchConverter::convertSelected(const OutputChoice& choice)
{
    const int row = sourceList_.selectedRow();
    // A row of -1 means nothing is selected; that case and an id that FindSourceById does not find
    // both end in the same message.
    SourceFile* source = row < 0
        ? nullptr
        : FindSourceById(sources_, sourceList_.sourceIdAt(static_cast<std::size_t>(row)));
    if (source == nullptr) {
        ui_.showMessage(std::string(texts::kSelectFileFirst), MessageIcon::Information);
        return;
    }
    run({source}, choice);
}

// Follows the batch service for the window: statuses in the source list,
// outputs stored and shown, the progress window.
class BatchConverter::Follower final : public BatchObserver {
public:
    Follower(BatchConverter& owner, const std::vector<SourceFile*>& sources,
        ConversionProgress& progress, std::uint64_t shownSource)
        : owner_(owner)
        , sources_(sources)
        , progress_(progress)
        , view_(progress, FileNamesOf(sources))
        , shownSource_(shownSource)
        , results_(sources.size())
    {
    }

    void started(std::size_t job) override
    {
        view_.started(job);
        setStatus(
            *sources_[job], SourceState::Converting, std::string(texts::kStatusConverting), {});
    }
    void finished(std::size_t job, ConversionResult& result) override
    {
        view_.finished(job);
        SourceFile& source = *sources_[job];
        if (result.converted())
            StoreOutputs(source, result.outputs);
        // A shownSource_ of 0 means no row was selected when the run began. Output rows are
        // appended only for that one source, since run cleared the output list first.
        if (shownSource_ != 0 && source.id == shownSource_)
            AppendOutputRows(owner_.outputList_, source);
        SourceOutcome outcome = SourceOutcome::Of(result);
        setStatus(source, StateOf(result.status), texts::WindowStatusText(outcome),
            texts::StatusTip(result));
        // The map is keyed by source id, so a later conversion of the same source replaces its
        // earlier outcome.
        owner_.outcomes_[source.id] = std::move(outcome);
        results_[job] = result;
        // Tells sourceFinished_ only while the earliest untold source has a result. For example,
        // with jobs 0, 1 and 2, if job 2 ends first nothing is told; when job 0 ends, 0 is told;
        // when job 1 ends, 1 and then 2 are told and told_ becomes 3.
        for (; told_ < sources_.size() && results_[told_]; ++told_) {
            if (owner_.sourceFinished_)
                owner_.sourceFinished_(*sources_[told_], *results_[told_]);
        }
    }
    void progress(const ConversionPool& pool) override { view_.show(pool); }
    bool cancelRequested() override { return progress_.cancelRequested(); }

    // The sources a cancel kept from starting, told last; their rows stay.
    void finish(const std::vector<ConversionResult>& results)
    {
        // `results` is the service's vector in source order, so index told_ matches sources_;
        // sources already told in finished are skipped because told_ is past them.
        for (; told_ < sources_.size(); ++told_) {
            if (owner_.sourceFinished_)
                owner_.sourceFinished_(*sources_[told_], results[told_]);
        }
    }

private:
    static std::vector<std::string> FileNamesOf(const std::vector<SourceFile*>& sources)
    {
        std::vector<std::string> names;
        names.reserve(sources.size());
        for (const SourceFile* source : sources)
            names.push_back(texts::ShortNameOf(*source));
        return names;
    }
    void setStatus(const SourceFile& source, SourceState state, const std::string& status,
        const std::string& tip)
    {
        owner_.sourceList_.setStatus(source.id, state, status, tip);
    }

    BatchConverter& owner_;
    const std::vector<SourceFile*>& sources_;
    ConversionProgress& progress_;
    BatchView view_;
    std::uint64_t shownSource_;
    std::vector<std::optional<ConversionResult>> results_;
    std::size_t told_ = 0;
};

void BatchConverter::run(const std::vector<SourceFile*>& sources, const OutputChoice& choice)
{
    // The output list is cleared before anything runs, so it only ever shows rows appended by this
    // batch's Follower.
    outputList_.removeAllRows();
    WaitCursor wait(ui_);
    const int shownRow = sourceList_.selectedRow();
    // 0 stands for "no source shown"; Follower relies on this value.
    const std::uint64_t shownSource =
        shownRow < 0 ? 0 : sourceList_.sourceIdAt(static_cast<std::size_t>(shownRow));

    ui_.setMainWindowEnabled(false);
    std::unique_ptr<ConversionProgress> progress = ui_.openConversionProgress();
    progress->setBatchRange(sources.size());

    std::vector<BatchSource> batch;
    batch.reserve(sources.size());
    for (const SourceFile* source : sources) {
        // A conversion that fails or is cancelled leaves the earlier outputs.
        batch.push_back({source->path, source->kind, OutputsOnDisk(*source), source->entry});
    }
    // A copy is used, so the per-run choice and bitrate never alter the stored settings_.
    BatchSettings settings = settings_;
    settings.output = choice;
    // The stored bitrate fills in only for a non-original MP3 choice that names none. For example,
    // with mp3Kbps_ 192, a choice of 0 becomes 192 while a choice of 128 stays 128.
    if (!choice.original && choice.format == OutputFormat::Mp3 && choice.mp3Kbps == 0)
        settings.output.mp3Kbps = mp3Kbps_;
    BatchService service(std::move(settings));
    std::vector<ConversionResult> results;
    {
        const std::unique_ptr<WorkWait> waiter = ui_.openWorkWait();
        Follower follower(*this, sources, *progress, shownSource);
        results = service.run(batch, follower, *waiter);
        follower.finish(results);
    }

    // The user who cancelled has stopped this batch: no window of its outputs.
    const bool cancelled = progress->cancelRequested();
    progress->close();
    progress.reset();
    ui_.setMainWindowEnabled(true);
    // The summary takes the place of a message box: it stays in the window
    // until dismissed, and keeps the reasons for its details.
    const BatchSummary summary = SummarizeBatch(sources, results, service.stopReason());
    ui_.showBatchSummary(summary);

    if (showOutputFolder_ && !cancelled && !summary.firstOutput.empty())
        ui_.showInExplorer(summary.firstOutput);
}

const SourceOutcome* BatchConverter::lastOutcome(std::uint64_t sourceId) const
{
    // The pointer points into outcomes_. A later batch that finishes the same source changes what
    // it points at without moving it.
    const auto found = outcomes_.find(sourceId);
    return found == outcomes_.end() ? nullptr : &found->second;
}

} // namespace wavelory
