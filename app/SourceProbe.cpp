#include "app/SourceProbe.h"

#include "core/archive/ArchiveReader.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/flv/FlvReader.h"
#include "core/swf/Projector.h"
#include "core/swf/SwfReader.h"

namespace wavelory {
namespace {

ProbeOutcome Refused(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

// Why a path that the probe refused could not be read, when it could not.
std::optional<std::string> UnreadableReason(const std::string& path)
{
    if (!files::Exists(path))
        return "no such file";
    if (files::IsFolder(path))
        return "a folder";
    if (!File::OpenForReading(path))
        return "cannot be opened";
    return std::nullopt;
}

} // namespace

bool HasSourceExtension(std::string_view path)
{
    return files::HasExtension(path, ".swf") || files::HasExtension(path, ".flv");
}

ProbeOutcome ProbeEntry(const std::string& archive, const ArchiveEntry& entry,
    ArchiveHandles* handles, std::optional<File>* opened)
{
    std::string reason;
    std::optional<File> file = ReadArchiveEntry(archive, entry, reason, handles);
    // The walk that follows keeps the file; the probe reads a second
    // descriptor of it, and the walk then reads from the start.
    if (file && opened) {
        *opened = std::move(file);
        file = (*opened)->Duplicate();
    }
    if (!file)
        return Refused(reason.empty() ? "cannot be read" : reason);
    if (entry.kind == SourceKind::Swf) {
        if (const std::optional<SwfReader> reader = SwfReader::Open(std::move(*file)))
            return {SourceDetails{SourceKind::Swf, reader->header().info.version,
                        reader->header().info, {}, SourceContainer::Archive},
                {}};
        return Refused("not a SWF movie");
    }
    if (std::optional<FlvReader> video =
            FlvReader::Open(std::move(*file), nullptr, FlvReader::kGlanceReadSize))
        return {SourceDetails{SourceKind::Flv, video->version(), {}, video->Glance(),
                    SourceContainer::Archive},
            {}};
    return Refused("not an FLV video");
}

bool IsContainerCandidate(const std::string& path)
{
    if (IsArchiveName(path))
        return true;
    if (!files::HasExtension(path, ".exe") && !files::FileName(path).empty() &&
        files::FileStem(path) != files::FileName(path))
        return false;
    std::optional<File> file = File::OpenForReading(path);
    return file && FindProjectorMovie(*file).verdict != ProjectorMovie::Verdict::NoTrailer;
}

ProbeOutcome ProbeSource(const std::string& path)
{
    const auto movie = [](const SwfHeaderFields& header) -> ProbeOutcome {
        return {SourceDetails{SourceKind::Swf, header.info.version, header.info, {},
                    header.inProjector ? SourceContainer::Projector : SourceContainer::None},
            {}};
    };
    if (files::HasExtension(path, ".swf")) {
        SourceRefusal refusal;
        if (const std::optional<SwfHeaderFields> header = SwfReader::Probe(path, &refusal))
            return movie(*header);
        return Refused(UnreadableReason(path).value_or(
            refusal.reason.empty() ? "not a SWF movie" : refusal.reason));
    }
    if (files::HasExtension(path, ".flv")) {
        // A glance at both ends, so that adding a folder of long videos
        // reads a few small ranges of each.
        if (std::optional<FlvReader> video =
                FlvReader::Open(path, nullptr, FlvReader::kGlanceReadSize))
            return {SourceDetails{SourceKind::Flv, video->version(), {}, video->Glance()}, {}};
        return Refused(UnreadableReason(path).value_or("not an FLV video"));
    }
    // Named otherwise, a file is a source only as a projector; a trailer
    // that leads nowhere says so.
    SourceRefusal refusal;
    const std::optional<SwfHeaderFields> header = SwfReader::Probe(path, &refusal);
    if (header && header->inProjector)
        return movie(*header);
    if (!refusal.reason.empty())
        return Refused(refusal.reason);
    return Refused(files::Exists(path) ? "not a .swf or .flv file" : "no such file");
}

} // namespace wavelory
