#pragma once

#include <string>
#include <vector>

namespace wavelory {

// Joins `inputs` byte for byte, in order, into `output`: no frame, header or
// tag is read, skipped or rewritten, so ID3 tags inside inputs stay where
// they are. Refuses, touching nothing, when `output` is one of the inputs
// (by identity, so other spellings and links count) or there are no inputs.
// Any existing output is replaced; on any failure the output is deleted.
bool MergeMp3Files(const std::vector<std::string>& inputs, const std::string& output);

} // namespace wavelory
