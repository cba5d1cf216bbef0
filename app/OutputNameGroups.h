#pragma once

#include "core/convert/ConvertSource.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory {

// Puts together the sources whose outputs could want the same names: those
// whose outputs go to the same folder under the same name once trailing
// "_<digits>" parts are dropped. "clip.swf" with one sound and "clip.flv"
// both want "clip.mp3"; "clip.swf"'s second choice "clip_1.mp3" is
// "clip_1.flv"'s first. Converting each group in the order given, whatever
// the others do meanwhile, names every output as a sequential batch does.
// Where a movie's sounds are named after its symbols, which may be any
// names, all the sources with outputs in its folder are one group.
// Returns each request's group, the groups numbered in the order of their
// first request.
std::vector<std::size_t> GroupByOutputNames(const std::vector<ConversionRequest>& requests);

// "clip" for "clip", "clip_1", "clip_001" and "clip_001_2".
std::string_view NameWithoutNumbers(std::string_view name);

} // namespace wavelory
