#include "core/convert/ConvertSource.h"

namespace wavelory {

std::string_view FallbackFolderOf(SourceKind kind)
{
    return kind == SourceKind::Swf ? "SWF_MP3_Files" : "FLV_MP3_Files";
}

} // namespace wavelory
