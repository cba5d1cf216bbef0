#include "app/BatchConverter.h"

#include "app/BatchView.h"
#include "app/ConversionPool.h"
#include "app/Texts.h"
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_set>

namespace wavelory {
namespace {

// How often the progress window follows the sources in flight when no
// source starts or ends meanwhile.
constexpr std::chrono::milliseconds kProgressInterval{50};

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

// The jobs that `events` see end.
std::unordered_set<std::size_t> EndedAmong(const std::vector<ConversionPool::Event>& events)
{
    std::unordered_set<std::size_t> ended;
    for (const ConversionPool::Event& event : events) {
        if (event.kind == ConversionPool::Event::Kind::Finished)
            ended.insert(event.job);
    }
    return ended;
}

// The file the file manager opens on after a batch: the first output on
// disk of the batch's sources. An output that was never written names no
// file to show.
const ExtractedSound* FirstOutputToShow(const std::vector<SourceFile*>& sources)
{
    for (const SourceFile* source : sources) {
        for (const ExtractedSound& sound : source->outputs) {
            if (sound.onDisk)
                return &sound;
        }
    }
    return nullptr;
}

// The sources that failed, "path: reason" each on its own line; cancelled
// ones did not fail.
std::string FailureLines(const std::vector<SourceFile*>& sources,
    const std::vector<std::optional<ConversionResult>>& results)
{
    std::string lines;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ConversionResult& result = *results[i];
        if (result.status != ConversionStatus::Failed)
            continue;
        lines += result.reason.empty() ? sources[i]->path
                                       : texts::FailedFile(sources[i]->path, result.reason);
        lines += '\n';
    }
    return lines;
}

} // namespace

BatchConverter::BatchConverter(SourceCollection& sources, SourceListView& sourceList,
    OutputListView& outputList, UserInterface& ui)
    : sources_(sources)
    , sourceList_(sourceList)
    , outputList_(outputList)
    , ui_(ui)
    , workers_(AvailableCores())
{
}

void BatchConverter::convertAll(const OutputChoice& choice)
{
    if (sourceList_.rowCount() == 0) {
        ui_.showMessage(std::string(texts::kNoFilesInList), MessageIcon::Information);
        return;
    }
    WaitCursor wait(ui_);
    std::vector<SourceFile*> batch;
    batch.reserve(sources_.size());
    for (const std::unique_ptr<SourceFile>& source : sources_)
        batch.push_back(source.get());
    run(batch, choice);
    if (sourceList_.selectedRow() < 0 && sourceList_.rowCount() > 0)
        sourceList_.selectRow(0);
    sourceList_.setFocus();
}

void BatchConverter::convertSelected(const OutputChoice& choice)
{
    const int row = sourceList_.selectedRow();
    SourceFile* source = row < 0
        ? nullptr
        : FindSourceById(sources_, sourceList_.sourceIdAt(static_cast<std::size_t>(row)));
    if (source == nullptr) {
        ui_.showMessage(std::string(texts::kSelectFileFirst), MessageIcon::Information);
        return;
    }
    run({source}, choice);
}

void BatchConverter::setStatus(
    const SourceFile& source, const std::string& status, const std::string& tooltip)
{
    sourceList_.setStatus(source.id, status, tooltip);
}

void BatchConverter::run(const std::vector<SourceFile*>& sources, const OutputChoice& choice)
{
    outputList_.removeAllRows();
    WaitCursor wait(ui_);
    const int shownRow = sourceList_.selectedRow();
    const std::uint64_t shownSource =
        shownRow < 0 ? 0 : sourceList_.sourceIdAt(static_cast<std::size_t>(shownRow));

    ui_.setMainWindowEnabled(false);
    std::unique_ptr<ConversionProgress> progress = ui_.openConversionProgress();
    progress->setBatchRange(sources.size());

    std::vector<ConversionRequest> requests;
    std::vector<std::string> fileNames;
    requests.reserve(sources.size());
    const std::shared_ptr<BatchOutputNames> overwriting =
        overwrite_ ? std::make_shared<BatchOutputNames>() : nullptr;
    for (const SourceFile* source : sources) {
        fileNames.push_back(files::FileName(source->path));
        ConversionRequest& request = requests.emplace_back();
        request.path = source->path;
        request.kind = source->kind;
        request.output = choice;
        request.naming = naming_;
        if (outputFolderOf_)
            request.outputFolder = outputFolderOf_(source->path);
        request.overwriting = overwriting;
        // A conversion that fails or is cancelled leaves the earlier outputs.
        request.replacing = OutputsOnDisk(*source);
    }

    std::vector<std::optional<ConversionResult>> results(sources.size());
    {
        const std::unique_ptr<WorkWait> waiter = ui_.openWorkWait();
        ConversionPool pool(
            std::move(requests), workers_, [&waiter] { waiter->wake(); }, convert_);
        BatchView view(*progress, std::move(fileNames));
        std::size_t told = 0;
        bool cancelled = false;
        for (;;) {
            if (!cancelled && progress->cancelRequested()) {
                cancelled = true;
                pool.cancel();
            }
            // Events posted before the pool went idle are all taken below.
            const bool over = pool.idle();
            const std::vector<ConversionPool::Event> events = pool.takeEvents();
            const std::unordered_set<std::size_t> ended = EndedAmong(events);
            for (const ConversionPool::Event& event : events) {
                SourceFile& source = *sources[event.job];
                if (event.kind == ConversionPool::Event::Kind::Started) {
                    view.started(event.job);
                    // A source that ended meanwhile goes straight to its status.
                    if (!ended.contains(event.job))
                        setStatus(source, std::string(texts::kStatusConverting));
                    continue;
                }
                view.finished(event.job);
                ConversionResult& result = results[event.job].emplace(pool.takeResult(event.job));
                if (result.converted())
                    StoreOutputs(source, result.outputs);
                if (shownRow >= 0 && source.id == shownSource)
                    AppendOutputRows(outputList_, source);
                setStatus(source, texts::StatusText(result), texts::StatusTip(result));
            }
            for (; told < sources.size() && results[told]; ++told) {
                if (sourceFinished_)
                    sourceFinished_(*sources[told], *results[told]);
            }
            view.show(pool);
            if (over)
                break;
            waiter->wait(kProgressInterval);
        }
        // Sources a cancel kept from starting keep their rows as they were.
        for (; told < sources.size(); ++told) {
            if (!results[told])
                results[told] = ConversionResult::Cancel();
            if (sourceFinished_)
                sourceFinished_(*sources[told], *results[told]);
        }
    }

    // The user who cancelled has stopped this batch: no window of its outputs.
    const bool cancelled = progress->cancelRequested();
    progress->close();
    progress.reset();
    ui_.setMainWindowEnabled(true);
    if (const std::string failures = FailureLines(sources, results);
        failureSummary_ && !failures.empty())
        ui_.showMessage(texts::FailedToConvert(failures), MessageIcon::Exclamation);

    std::vector<SourceFile*> convertedSources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (results[i]->converted())
            convertedSources.push_back(sources[i]);
    }
    const bool showOutputs = showOutputFolder_ && !cancelled;
    if (const ExtractedSound* shown = showOutputs ? FirstOutputToShow(convertedSources) : nullptr)
        ui_.showInExplorer(shown->path);
}

} // namespace wavelory
