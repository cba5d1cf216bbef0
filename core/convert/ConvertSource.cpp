#include "core/convert/ConvertSource.h"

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

} // namespace wavelory
