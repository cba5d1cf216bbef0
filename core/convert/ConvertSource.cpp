#include "core/convert/ConvertSource.h"

#include "core/common/FileSystem.h"

namespace wavelory {

ConversionResult ConvertSource(const ConversionRequest& request, ProgressSink& progress)
{
    return request.kind == SourceKind::Swf ? ConvertMovie(request, progress)
                                           : ConvertVideo(request, progress);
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
