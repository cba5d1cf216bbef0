#pragma once

#include <cstddef>
#include <string_view>

namespace wavelory {

// The length of the valid UTF-8 sequence of two to four bytes at `at` in
// `text` (shortest form, no surrogate, at most U+10FFFF), or 0: a byte below
// 0x80 is no such sequence.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

} // namespace wavelory
