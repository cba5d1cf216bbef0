#pragma once

#include "core/common/SoundRecords.h"

#include <optional>
#include <span>
#include <string>

// The checks made before MP3 files are joined.
namespace wavelory {

// The first file of the list that no longer exists.
std::optional<std::string> FirstMissingMergeInput(std::span<const ExtractedSound> inputs);
// Whether any file differs from the first in rate, bits or channels.
bool MergeParametersDiffer(std::span<const ExtractedSound> inputs);
// Whether `output` is one of the inputs: the same path, or the same file
// under another name.
bool MergeOutputIsInput(const std::string& output, std::span<const ExtractedSound> inputs);

} // namespace wavelory
