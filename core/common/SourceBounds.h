#pragma once

#include <cstddef>
#include <cstdint>

namespace wavelory {

// The most bytes one source read into memory may take: an archive's entry,
// or the nested data of a movie. Real movies are far smaller; anything
// larger is taken for an attack on the memory of a batch that runs several
// such reads at once.
inline constexpr std::uint64_t kSourceMemoryBound = std::uint64_t{512} << 20;

// Movies in the binary data of movies in binary data... are walked this
// deep; a movie that holds itself ends here.
inline constexpr std::size_t kMaxNestingDepth = 4;

} // namespace wavelory
