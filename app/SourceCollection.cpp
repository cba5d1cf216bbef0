#include "app/SourceCollection.h"

#include "core/common/FileSystem.h"

namespace wavelory {

SourceFile* FindSource(const SourceCollection& sources, const std::string& path)
{
    for (const std::unique_ptr<SourceFile>& source : sources) {
        if (files::SamePath(source->path, path))
            return source.get();
    }
    return nullptr;
}

} // namespace wavelory
