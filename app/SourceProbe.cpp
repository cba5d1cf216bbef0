#include "app/SourceProbe.h"

#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/flv/FlvReader.h"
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

ProbeOutcome ProbeSource(const std::string& path)
{
    if (files::HasExtension(path, ".swf")) {
        if (const std::optional<SwfHeaderFields> header = SwfReader::Probe(path))
            return {SourceDetails{SourceKind::Swf, header->info.version, header->info, {}}, {}};
        return Refused(UnreadableReason(path).value_or("not a SWF movie"));
    }
    if (files::HasExtension(path, ".flv")) {
        // A glance at both ends, so that adding a folder of long videos
        // reads a few small ranges of each.
        if (std::optional<FlvReader> video =
                FlvReader::Open(path, nullptr, FlvReader::kGlanceReadSize))
            return {SourceDetails{SourceKind::Flv, video->version(), {}, video->Glance()}, {}};
        return Refused(UnreadableReason(path).value_or("not an FLV video"));
    }
    return Refused(files::Exists(path) ? "not a .swf or .flv file" : "no such file");
}

} // namespace wavelory
