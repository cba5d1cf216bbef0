#pragma once

#include "tests/support/LittleEndian.h"

#include <string>
#include <vector>

namespace wavelory::test {

// A movie that takes a walk down one of its paths.
struct SwfWalkMovie {
    std::string name;
    Bytes file;
};

// Movies for every path of a walk and of a movie's conversion: every sound
// format as an event sound and as a stream, heads that end streams, sprites
// with their own streams and nested past the depth limit, tags too short
// for their fields, unknown tags, tags after End, data that ends inside a
// tag, a header or a sprite, and damaged compressed streams. A movie built
// from a timeline comes as a plain one and then as "NAME, compressed"; the
// names are unique and the order is fixed.
std::vector<SwfWalkMovie> SwfWalkMovies();

} // namespace wavelory::test
