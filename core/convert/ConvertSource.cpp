/*
 * Converts one request's source: an archive entry is read into memory first, the movie or video
 * conversion is chosen by the request's kind, and the source's SHA-256 is added when checksums are
 * asked for. The file also works out the names the outputs are based on, inside the output folder
 * when one is given and otherwise through ChooseOutputBase with the kind's fallback folder.
 */
#include "core/convert/ConvertSource.h"

#include "core/common/FileSystem.h"
#include "core/common/Sha256.h"
#include "core/convert/OutputProvenance.h"

namespace wavelory {
namespace {

// An entry's path within the archive, without the "./" some tools begin it with.
std::string InnerPathOf(const ArchiveEntry& entry)
{
    std::string_view inner = entry.path;
    // The prefix is stripped as often as it repeats: "././a/b.swf" becomes "a/b.swf".
    while (inner.starts_with("./"))
        inner.remove_prefix(2);
    return std::string(inner);
}

} // namespace

ConversionResult ConvertSource(const ConversionRequest& request, ProgressSink& progress)
{
    // Stays empty for a plain file, so the conversion opens request.path itself.
    std::optional<File> opened;
    // Hashed here, before `opened` is moved into the conversion. Empty when hashing fails.
    std::string entryDigest;
    if (request.entry) {
        progress.setStageCaption("Reading archive...");
        std::string reason;
        opened = ReadArchiveEntry(request.path, *request.entry, reason, request.archives.get());
        if (!opened)
            return ConversionResult::Failure(reason);
        // Checked between the read and the hashing, so a cancel skips the hashing.
        if (progress.cancelRequested())
            return ConversionResult::Cancel();
        // The entry's own bytes, while they are at hand.
        if (request.checksums)
            entryDigest = Sha256OfFile(*opened).value_or(std::string());
    }
    ConversionResult result = request.kind == SourceKind::Swf
        ? ConvertMovie(request, progress, std::move(opened))
        : ConvertVideo(request, progress, std::move(opened));
    // The source is read once more, whole, only when asked.
    if (request.checksums && result.status != ConversionStatus::Cancelled)
        result.sourceSha256 = request.entry ? entryDigest : SourceSha256(request.path);
    return result;
}

std::string OutputSourcePath(const ConversionRequest& request)
{
    if (!request.entry)
        return request.path;
    return files::JoinPath(
        files::JoinPath(files::ParentFolder(request.path), files::FileStem(request.path)),
        InnerPathOf(*request.entry));
}

std::string_view FallbackFolderOf(SourceKind kind)
{
    return kind == SourceKind::Swf ? "SWF_MP3_Files" : "FLV_MP3_Files";
}

std::string OutputBaseOf(
    const ConversionRequest& request, const std::function<bool(const std::string&)>& takesFiles)
{
    const std::string named = OutputSourcePath(request);
    if (!request.outputFolder.empty()) {
        // Below the output folder as beside the archive.
        const std::string inner = request.entry
            ? files::JoinPath(files::FileStem(request.path),
                  files::JoinPath(
                      files::ParentFolder(InnerPathOf(*request.entry)), files::FileStem(named)))
            : files::FileStem(named);
        // For "/a/pack.zip" holding "games/intro.swf" with the output folder "/out", this gives
        // "/out/pack/games/intro".
        return files::JoinPath(request.outputFolder, inner);
    }
    return ChooseOutputBase(named, request.places, FallbackFolderOf(request.kind), takesFiles);
}

} // namespace wavelory
