#include "core/convert/OutputCommit.h"

#include "core/common/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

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

OutputBase::OutputBase(const ConversionRequest& request)
    : replacing_(request.replacing)
    , overwriting_(request.overwriting)
{
    const auto probe = [this](const std::string& base) {
        const std::string folder = FolderOf(base);
        probeError_ = 0;
        takesFiles_ =
            PendingFile::Create(folder, PendingFile::Method::Best, &probeError_).has_value();
        // A folder that could not be made: why it could not says more.
        if (probeError_ == ENOENT) {
            std::error_code made;
            std::filesystem::create_directories(folder, made);
            if (made)
                probeError_ = made.value();
        }
        return takesFiles_;
    };
    // An archive's entries go to a folder tree named after it.
    const std::string named = OutputSourcePath(request);
    if (!request.outputFolder.empty() || request.entry) {
        std::error_code error;
        std::filesystem::create_directories(request.outputFolder.empty()
                ? FolderOf(named)
                : FolderOf(OutputBaseOf(request, [](const std::string&) { return true; })),
            error);
    }
    base_ = OutputBaseOf(request, probe);
    folder_ = FolderOf(base_);
    if (!request.outputFolder.empty()) {
        probe(base_);
        shared_ = true;
    } else if (folder_ != FolderOf(named)) {
        fallbackFolder_ = folder_;
        shared_ = true;
    }
}

std::string OutputBase::NoPlaceReason() const
{
    return NoNewFilesReason(folder_, probeError_);
}

ConversionResult OutputBase::NoPlaceFailure() const
{
    ConversionResult result = ConversionResult::Failure(NoPlaceReason());
    result.destinationRefused = DestinationRefuses();
    return result;
}

ConversionResult OutputBase::OutputFailure(int error) const
{
    if (!shared_)
        return ConversionResult::Failure(OutputFailureReason(error));
    ConversionResult result = ConversionResult::Failure(OutputFailureReason(error, folder_));
    result.destinationRefused = RefusesNewFiles(error);
    return result;
}

bool OutputBase::Taken(const std::string& path) const
{
    if (std::find(replacing_.begin(), replacing_.end(), path) != replacing_.end())
        return false;
    if (overwriting_ && !overwriting_->Given(path)) {
        // Only a file gives way; a folder or anything else keeps its name.
        struct stat info { };
        if (::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            return false;
    }
    return files::NameTaken(path);
}

std::optional<std::string> OutputBase::Link(PendingFile& file, const std::string& path,
    const std::function<std::string(std::uint64_t)>& alternative) const
{
    if (!overwriting_)
        return LinkOutput(file, path, alternative);
    // A name the batch gave is its own output's and never replaced.
    std::optional<std::string> linked =
        LinkOutput(file, path, alternative, !overwriting_->Given(path));
    if (linked)
        overwriting_->Give(*linked);
    return linked;
}

void OutputBase::RemoveReplaced() const
{
    for (const std::string& path : replacing_)
        files::Remove(path);
}

std::optional<std::string> LinkOutput(PendingFile& file, const std::string& path,
    const std::function<std::string(std::uint64_t)>& alternative, bool replace)
{
    std::string name = path;
    for (std::uint64_t n = 1; n <= kMaxAlternatives; ++n) {
        switch (replace ? file.ReplaceAs(name) : file.LinkAs(name)) {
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
