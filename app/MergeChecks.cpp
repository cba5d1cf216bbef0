#include "app/MergeChecks.h"

#include "core/common/FileSystem.h"

namespace wavelory {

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
        if (files::SamePath(output, input.path) || files::SameFile(output, input.path))
            return true;
    }
    return false;
}

std::string SuggestedMergeOutput(const std::string& firstInput)
{
    // Past this many taken names the dialog's own question about replacing
    // a file takes over.
    constexpr int kMaxNumber = 9999;
    const std::string folder = files::ParentFolder(firstInput);
    const std::string stem = files::FileStem(firstInput) + "_merged";
    std::string path = files::JoinPath(folder, stem + ".mp3");
    for (int number = 1; number <= kMaxNumber && files::NameTaken(path); ++number)
        path = files::JoinPath(folder, stem + "_" + std::to_string(number) + ".mp3");
    return path;
}

} // namespace wavelory
