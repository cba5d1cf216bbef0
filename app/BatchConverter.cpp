#include "app/BatchConverter.h"

#include "app/Texts.h"
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/flv/FlvFile.h"
#include "core/swf/SwfMovie.h"

#include <memory>

namespace wavelory {
namespace {

// Files of an earlier conversion go before a new one, whatever its outcome.
void DeleteOutputs(SourceFile& source)
{
    for (const ExtractedSound& sound : source.outputs) {
        if (sound.onDisk)
            files::Remove(sound.path);
    }
    source.outputs.clear();
}

ExtractedSound FlvOutput(const FlvFile& video, OutputFormat format)
{
    ExtractedSound sound;
    sound.channels = video.channels();
    sound.bitsPerSample = video.bitsPerSample();
    sound.sampleRate = video.sampleRate();
    sound.sampleCount = video.sampleCount();
    sound.format = format;
    sound.path = video.outputPath();
    sound.onDisk = true;
    return sound;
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
    // Rows move when the list is sorted, so statuses find their rows anew.
    for (std::size_t row = 0; row < sourceList_.rowCount(); ++row) {
        if (SourceFile* source = sourceList_.sourceAt(row))
            source->row = static_cast<std::int32_t>(row);
    }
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
    SourceFile* source = row < 0 ? nullptr : sourceList_.sourceAt(static_cast<std::size_t>(row));
    if (source == nullptr) {
        ui_.showMessage(std::string(texts::kSelectFileFirst), MessageIcon::Information);
        return;
    }
    source->row = row;
    run({source}, format);
}

void BatchConverter::setStatus(const SourceFile& source, const std::string& status)
{
    if (source.row >= 0)
        sourceList_.setStatus(static_cast<std::size_t>(source.row), status);
}

void BatchConverter::run(const std::vector<SourceFile*>& sources, OutputFormat format)
{
    outputList_.removeAllRows();
    pumpMessages();
    WaitCursor wait(ui_);

    // One object of each kind serves the whole batch; each driver resets it.
    auto movie = std::make_unique<SwfMovie>();
    auto video = std::make_unique<FlvFile>();
    const int shownRow = sourceList_.selectedRow();

    ui_.setMainWindowEnabled(false);
    std::unique_ptr<ConversionProgress> progress = ui_.openConversionProgress();
    progress->setBatchRange(sources.size());
    pumpMessages();

    for (std::size_t i = 0; i < sources.size(); ++i) {
        SourceFile& source = *sources[i];
        setStatus(source, std::string(texts::kStatusConverting));
        progress->setBatchCaption(
            texts::BatchCaption(i + 1, sources.size(), files::FileName(source.path)));
        progress->stepBatch();
        pumpMessages();

        DeleteOutputs(source);
        bool converted = false;
        if (source.kind == SourceKind::Swf) {
            converted = movie->ConvertSwf(source.path, format, *progress);
            if (converted)
                source.outputs = movie->sounds();
        } else {
            converted = video->Convert(source.path, format, *progress);
            if (converted)
                source.outputs.push_back(FlvOutput(*video, format));
        }
        std::string status;
        if (converted) {
            status = texts::SoundCount(source.outputs.size());
            if (source.row == shownRow)
                AppendOutputRows(outputList_, source);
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

    if (const ExtractedSound* shown = FirstOutputToShow(sources))
        ui_.showInExplorer(shown->path);
}

} // namespace wavelory
