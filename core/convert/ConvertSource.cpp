#include "core/convert/ConvertSource.h"

#include "core/common/FileSystem.h"
#include "core/convert/OutputProvenance.h"

namespace wavelory {

ConversionResult ConvertSource(const ConversionRequest& request, ProgressSink& progress)
{
    ConversionResult result = request.kind == SourceKind::Swf ? ConvertMovie(request, progress)
                                                              : ConvertVideo(request, progress);
    // The source is read once more, whole, only when asked.
    if (request.checksums && result.status != ConversionStatus::Cancelled)
        result.sourceSha256 = SourceSha256(request.path);
    return result;
}

std::string_view FallbackFolderOf(SourceKind kind)
{
    return kind == SourceKind::Swf ? "SWF_MP3_Files" : "FLV_MP3_Files";
}

std::string OutputBaseOf(
    const ConversionRequest& request, const std::function<bool(const std::string&)>& takesFiles)
{
    if (!request.outputFolder.empty())
        return files::JoinPath(request.outputFolder, files::FileStem(request.path));
    return ChooseOutputBase(
        request.path, request.places, FallbackFolderOf(request.kind), takesFiles);
}

} // namespace wavelory
