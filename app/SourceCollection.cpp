#include "app/SourceCollection.h"

#include "core/common/FileSystem.h"

#include <algorithm>
#include <atomic>

namespace wavelory {
namespace {

std::uint64_t IdOf(const std::unique_ptr<SourceFile>& source)
{
    return source->id;
}

std::uint64_t IdOf(const ExtractedSound& sound)
{
    return sound.id;
}

// Records are kept in the order their ids were given, so a binary search
// finds one; a range put together otherwise is still searched right, only
// slower.
template <typename Range> auto FindId(Range& range, std::uint64_t id)
{
    const auto end = range.end();
    if (id == 0)
        return end;
    auto found = std::lower_bound(range.begin(), end, id,
        [](const auto& record, std::uint64_t wanted) { return IdOf(record) < wanted; });
    if (found == end || IdOf(*found) != id)
        found = std::find_if(
            range.begin(), end, [id](const auto& record) { return IdOf(record) == id; });
    return found;
}

} // namespace

std::uint64_t NewRecordId()
{
    // Workers may store outputs side by side.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

SourceFile* FindSource(const SourceCollection& sources, const std::string& path)
{
    for (const std::unique_ptr<SourceFile>& source : sources) {
        // An archive's path names its entries' rows, not one of its own.
        if (!source->entry && files::SamePath(source->path, path))
            return source.get();
    }
    return nullptr;
}

SourceFile* FindSourceById(const SourceCollection& sources, std::uint64_t id)
{
    const auto found = FindId(sources, id);
    return found == sources.end() ? nullptr : found->get();
}

const ExtractedSound* FindOutputById(const SourceFile& source, std::uint64_t id)
{
    const auto found = FindId(source.outputs, id);
    return found == source.outputs.end() ? nullptr : &*found;
}

void StoreOutputs(SourceFile& source, std::vector<ExtractedSound> outputs)
{
    for (ExtractedSound& output : outputs)
        output.id = NewRecordId();
    source.outputs = std::move(outputs);
}

bool RemoveOutput(SourceFile& source, std::uint64_t id)
{
    const auto found = FindId(source.outputs, id);
    if (found == source.outputs.end())
        return false;
    source.outputs.erase(found);
    return true;
}

} // namespace wavelory
