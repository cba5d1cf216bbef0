#pragma once

#include "core/archive/ArchiveReader.h"
#include "core/common/File.h"
#include "core/common/OutputPlaces.h"
#include "core/common/ProgressSink.h"
#include "core/common/SoundRecords.h"
#include "core/common/WorkShare.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/OutputNames.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace wavelory {

// The names a batch that replaces existing files has given its own outputs
// so far: those it must never replace. Shared by the batch's workers.
class BatchOutputNames {
public:
    bool Given(const std::string& path) const
    {
        const std::lock_guard lock(mutex_);
        return given_.contains(path);
    }
    void Give(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        given_.insert(path);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_set<std::string> given_;
};

// One source to convert, and where its outputs may go.
struct ConversionRequest {
    std::string path;
    SourceKind kind = SourceKind::Swf;
    // An entry of the archive at `path` rather than the file itself: read
    // into memory, its outputs named after its inner path in a folder named
    // after the archive (see OutputSourcePath).
    std::optional<ArchiveEntry> entry;
    // The open archives a batch reads its entries through, in order; none
    // opens the archive for the one entry.
    std::shared_ptr<ArchiveHandles> archives;
    // What its sounds become.
    OutputChoice output;
    // Where outputs go when the source's folder takes no file.
    OutputPlaces places;
    // The outputs of an earlier conversion of the source. They stay until
    // the new outputs are complete, then make way for them: the new ones are
    // named as if these were already gone.
    std::vector<std::string> replacing;
    // What a movie's event sounds are named after; a video's output is named
    // after the video either way.
    OutputNaming naming = OutputNaming::Numbers;
    // The folder the outputs go to instead of the source's own, created when
    // missing; when it takes no file the source fails, with no fallback.
    // Empty: the source's folder and its fallbacks.
    std::string outputFolder;
    // Set when outputs replace files that have their names (except those the
    // batch gave its own outputs) instead of numbering past them.
    std::shared_ptr<BatchOutputNames> overwriting;
    // The SHA-256 of each output as linked (ExtractedSound::sha256) and of
    // the source (ConversionResult::sourceSha256).
    bool checksums = false;
    // Outputs carry where they came from in their tags (see OutputTags.h);
    // AAC outputs get none.
    bool tag = false;
    // Encoded MP3s begin with LAME's Info frame, so that players trim the
    // encoder's delay and padding; their records count the trimmed samples.
    bool gapless = false;
    // Where the source's long sounds offer segments of their encoding to the
    // batch's threads that have nothing else to do; none: every segment is
    // encoded on the converting thread. The files are the same either way.
    WorkShare* share = nullptr;
    // Told the names the outputs are about to be linked at, before the first
    // is: a run killed while it links leaves a record of what it may have
    // made. Called on the converting thread.
    std::function<void(const std::vector<std::string>& paths)> outputsPlanned;
};

// Converts one source end to end: its reader's sounds through the pipeline
// into outputs that appear whole, named as the program names them.
ConversionResult ConvertSource(const ConversionRequest& request, ProgressSink& progress);

// The folder that a source's outputs fall back to, in the documents or the
// program's folder: "SWF_MP3_Files" or "FLV_MP3_Files".
std::string_view FallbackFolderOf(SourceKind kind);

// The base path (a folder and the source's name without its extension) that
// the request's outputs are named from: in its output folder when it has
// one, else as ChooseOutputBase picks, probing with `takesFiles`.
std::string OutputBaseOf(
    const ConversionRequest& request, const std::function<bool(const std::string&)>& takesFiles);

// The path a source's outputs are named after: the source's own; for an
// archive's entry, its inner path in a folder beside the archive named after
// it ("/a/pack.zip" holding "games/intro.swf": "/a/pack/games/intro.swf").
std::string OutputSourcePath(const ConversionRequest& request);

// Convert the file at the request's path, or `opened` when given: an
// archive's entry read into memory.
ConversionResult ConvertMovie(
    const ConversionRequest& request, ProgressSink& progress, std::optional<File> opened = {});
ConversionResult ConvertVideo(
    const ConversionRequest& request, ProgressSink& progress, std::optional<File> opened = {});

} // namespace wavelory
