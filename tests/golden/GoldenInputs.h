#pragma once

#include "tests/support/LittleEndian.h"

#include <string>
#include <vector>

// The inputs that the golden tests run wavelory-cli on: the bundled
// examples, and movies and videos built in code that between them hold
// every sound format, streams, sprites, several sounds at once and files
// cut short.
namespace wavelory::golden {

struct Input {
    std::string name;
    std::string file; // its name in the folder
    test::Bytes bytes;
};

// The input with a sound long enough to be encoded in segments.
constexpr const char* kLongInput = "swf-long-adpcm";

std::vector<Input> SwfInputs();
std::vector<Input> FlvInputs();
// The movies, then the videos.
std::vector<Input> AllInputs();

} // namespace wavelory::golden
