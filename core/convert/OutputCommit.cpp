#include "core/convert/OutputCommit.h"

#include "core/common/FileSystem.h"

#include <algorithm>

namespace wavelory {
namespace {

// The folder a base's files are made in; a bare name's is the current one.
std::string FolderOf(const std::string& base)
{
    const std::string folder = files::ParentFolder(base);
    return folder.empty() ? std::string(".") : folder;
}

// A race that keeps taking the names tried ends here rather than loop.
constexpr std::uint64_t kMaxAlternatives = 100000;

} // namespace

OutputBase::OutputBase(const std::string& sourcePath, const OutputPlaces& places,
    std::string_view fallbackFolder, std::vector<std::string> replacing)
    : replacing_(std::move(replacing))
{
    base_ = ChooseOutputBase(sourcePath, places, fallbackFolder, [this](const std::string& base) {
        takesFiles_ = PendingFile::Create(FolderOf(base)).has_value();
        return takesFiles_;
    });
    folder_ = FolderOf(base_);
}

bool OutputBase::Taken(const std::string& path) const
{
    if (std::find(replacing_.begin(), replacing_.end(), path) != replacing_.end())
        return false;
    return files::NameTaken(path);
}

void OutputBase::RemoveReplaced() const
{
    for (const std::string& path : replacing_)
        files::Remove(path);
}

std::optional<std::string> LinkOutput(PendingFile& file, const std::string& path,
    const std::function<std::string(std::uint64_t)>& alternative)
{
    std::string name = path;
    for (std::uint64_t n = 1; n <= kMaxAlternatives; ++n) {
        switch (file.LinkAs(name)) {
        case PendingFile::LinkResult::Linked:
            file.Discard(); // closes it; the file stays under its name
            return name;
        case PendingFile::LinkResult::Failed:
            return std::nullopt;
        case PendingFile::LinkResult::NameTaken:
            name = alternative(n);
            break;
        }
    }
    return std::nullopt;
}

} // namespace wavelory
