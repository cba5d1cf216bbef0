#pragma once

#include <cstdint>

namespace wavelory {

// The most bytes one source read into memory may take: an archive's entry,
// or the nested data of a movie. Real movies are far smaller; anything
// larger is taken for an attack on the memory of a batch that runs several
// such reads at once.
inline constexpr std::uint64_t kSourceMemoryBound = std::uint64_t{512} << 20;

} // namespace wavelory
