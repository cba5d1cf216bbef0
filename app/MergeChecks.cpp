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

} // namespace wavelory
