#include "app/MergeChecks.h"

#include "core/common/FileSystem.h"

#include <sys/stat.h>

namespace wavelory {
namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
        first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::optional<std::string> FirstMissingMergeInput(std::span<const ExtractedSound> inputs)
{
    for (const ExtractedSound& input : inputs) {
        if (!files::Exists(input.path))
            return input.path;
    }
    return std::nullopt;
}

bool MergeParametersDiffer(std::span<const ExtractedSound> inputs)
{
    for (const ExtractedSound& input : inputs) {
        const ExtractedSound& first = inputs.front();
        if (input.sampleRate != first.sampleRate || input.bitsPerSample != first.bitsPerSample ||
            input.channels != first.channels)
            return true;
    }
    return false;
}

bool MergeOutputIsInput(const std::string& output, std::span<const ExtractedSound> inputs)
{
    for (const ExtractedSound& input : inputs) {
        if (files::SamePath(output, input.path) || SameFile(output, input.path))
            return true;
    }
    return false;
}

} // namespace wavelory
