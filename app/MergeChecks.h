#pragma once

#include "core/common/SoundRecords.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// The checks made before MP3 files are joined.
namespace wavelory {

// The first file of the list that no longer exists.
std::optional<std::string> FirstMissingMergeInput(std::span<const ExtractedSound> inputs);
// Whether any file differs from the first in rate, bits or channels.
bool MergeParametersDiffer(std::span<const ExtractedSound> inputs);
// The files whose rate, channels or bits differ from those most of the
// inputs share (where two sets are as common, the one met first), one line
// each in the order of the inputs, naming what differs: "b.mp3: 22.1 kHz,
// Mono (the others: 44.1 kHz, Stereo)". Empty when they all agree.
std::vector<std::string> MergeParameterDifferences(std::span<const ExtractedSound> inputs);
// Whether `output` is one of the inputs: the same path, or the same file
// under another name.
bool MergeOutputIsInput(const std::string& output, std::span<const ExtractedSound> inputs);

// Where the joined file is suggested to go: beside the first input, named
// after it, "lesson_merged.mp3" for "lesson.mp3", or "lesson_merged_1.mp3",
// "lesson_merged_2.mp3"... when that name is taken.
std::string SuggestedMergeOutput(const std::string& firstInput);

} // namespace wavelory
