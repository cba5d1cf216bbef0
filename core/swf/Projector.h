#pragma once

#include "core/common/File.h"

#include <cstdint>
#include <string>

namespace wavelory {

// A stand-alone player shipped with its movie: the player's executable, the
// movie appended to it, then an 8-byte trailer of the bytes 56 34 12 FA and
// the movie's length (32 bits, little-endian).
inline constexpr std::uint64_t kProjectorTrailerSize = 8;

struct ProjectorMovie {
    enum class Verdict {
        NoTrailer, // the file does not end in the trailer: no projector
        Movie, // the trailer's length reaches back to a movie signature
        LengthOutside, // the length reaches back past the start of the file
        NoMovieThere, // the length points at bytes that are no movie
    };

    Verdict verdict = Verdict::NoTrailer;
    std::uint64_t offset = 0; // Movie: where the movie starts in the file
    std::uint32_t length = 0; // the length the trailer states

    // Why a file with a trailer holds no movie that can be read: empty for
    // Movie and NoTrailer.
    std::string Reason() const;
};

// Reads the end of `file` (and, past a trailer, the signature it points
// at) without moving its offset. NoTrailer also when a read fails; the
// file's Error() then tells why.
ProjectorMovie FindProjectorMovie(File& file);

} // namespace wavelory
