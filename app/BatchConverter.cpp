#include "app/BatchConverter.h"

#include "app/Texts.h"
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/convert/ConvertSource.h"

#include <memory>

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

} // namespace

BatchConverter::BatchConverter(SourceCollection& sources, SourceListView& sourceList,
    OutputListView& outputList, UserInterface& ui)
    : sources_(sources)
    , sourceList_(sourceList)
    , outputList_(outputList)
    , ui_(ui)
{
}

void BatchConverter::convertAll(OutputFormat format)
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
    run(batch, format);
    if (sourceList_.selectedRow() < 0 && sourceList_.rowCount() > 0)
        sourceList_.selectRow(0);
    sourceList_.setFocus();
}

void BatchConverter::convertSelected(OutputFormat format)
{
    const int row = sourceList_.selectedRow();
    SourceFile* source = row < 0
        ? nullptr
        : FindSourceById(sources_, sourceList_.sourceIdAt(static_cast<std::size_t>(row)));
    if (source == nullptr) {
        ui_.showMessage(std::string(texts::kSelectFileFirst), MessageIcon::Information);
        return;
    }
    run({source}, format);
}

void BatchConverter::setStatus(const SourceFile& source, const std::string& status)
{
    sourceList_.setStatus(source.id, status, {});
}

void BatchConverter::run(const std::vector<SourceFile*>& sources, OutputFormat format)
{
    outputList_.removeAllRows();
    pumpMessages();
    WaitCursor wait(ui_);

    const int shownRow = sourceList_.selectedRow();
    const std::uint64_t shownSource =
        shownRow < 0 ? 0 : sourceList_.sourceIdAt(static_cast<std::size_t>(shownRow));

    ui_.setMainWindowEnabled(false);
    std::unique_ptr<ConversionProgress> progress = ui_.openConversionProgress();
    progress->setBatchRange(sources.size());
    pumpMessages();

    std::vector<SourceFile*> convertedSources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SourceFile& source = *sources[i];
        setStatus(source, std::string(texts::kStatusConverting));
        progress->setBatchCaption(
            texts::BatchCaption(i + 1, sources.size(), files::FileName(source.path)));
        progress->stepBatch();
        pumpMessages();

        ConversionRequest request;
        request.path = source.path;
        request.kind = source.kind;
        request.target = format;
        request.replacing = OutputsOnDisk(source);
        // A conversion that fails or is cancelled leaves the earlier outputs.
        ConversionResult converted = ConvertSource(request, *progress);
        if (converted.converted())
            StoreOutputs(source, std::move(converted.outputs));
        if (shownRow >= 0 && source.id == shownSource)
            AppendOutputRows(outputList_, source);
        std::string status;
        if (converted.converted()) {
            status = texts::SoundCount(source.outputs.size());
            convertedSources.push_back(&source);
        } else if (!progress->cancelRequested()) {
            status = texts::kStatusFailure;
        }
        if (!status.empty())
            setStatus(source, status);

        pumpMessages();
        const bool cancelled = progress->cancelRequested();
        if (cancelled) {
            status = texts::kStatusCancelled;
            setStatus(source, status);
        }
        if (sourceFinished_)
            sourceFinished_(source, status);
        if (cancelled)
            break;
    }

    progress->close();
    progress.reset();
    ui_.setMainWindowEnabled(true);

    if (const ExtractedSound* shown = FirstOutputToShow(convertedSources))
        ui_.showInExplorer(shown->path);
}

} // namespace wavelory
