/*
 * Checks whether a file ends in a projector trailer and, if it does, whether the length the
 * trailer states reaches back to a movie signature. FindProjectorMovie does the reading and sets a
 * verdict, and Reason turns the two failing verdicts into text.
 */
#include "core/swf/Projector.h"

#include "core/common/BitReader.h"
#include "core/common/Signatures.h"

#include <array>

namespace wavelory {
namespace {

constexpr std::uint32_t kTrailerMagic = 0xFA123456;

} // namespace

std::string ProjectorMovie::Reason() const
{
    switch (verdict) {
    case Verdict::LengthOutside:
        return "a projector whose trailer gives a movie of " + std::to_string(length) +
            " bytes, more than the file holds";
    case Verdict::NoMovieThere:
        return "a projector whose trailer points at no movie";
    // NoTrailer and Movie have no reason to give, so they fall through to the empty string.
    case Verdict::NoTrailer:
    case Verdict::Movie:
        break;
    }
    return {};
}

ProjectorMovie FindProjectorMovie(File& file)
{
    ProjectorMovie found;
    const std::optional<std::uint64_t> size = file.Size();
    if (!size || *size < kProjectorTrailerSize)
        return found;
    std::array<std::uint8_t, kProjectorTrailerSize> trailer{};
    if (file.ReadAt(*size - kProjectorTrailerSize, trailer.data(), trailer.size()) !=
        trailer.size())
        return found;
    BitReader fields(trailer.data(), trailer.size());
    if (fields.ReadU32() != kTrailerMagic)
        return found;
    found.length = fields.ReadU32();
    // Example: a 1000-byte file keeps its trailer at 992, so a length of 500 puts the movie at
    // 492, a length of 992 puts it at 0, and 993 is LengthOutside.
    const std::uint64_t before = *size - kProjectorTrailerSize;
    if (found.length > before) {
        found.verdict = ProjectorMovie::Verdict::LengthOutside;
        return found;
    }
    // A movie's file header alone takes 8 bytes.
    if (found.length < 8) {
        found.verdict = ProjectorMovie::Verdict::NoMovieThere;
        return found;
    }
    found.offset = before - found.length;
    std::array<std::uint8_t, 3> signature{};
    if (file.ReadAt(found.offset, signature.data(), signature.size()) != signature.size()) {
        // A failed read of the signature reports no projector at all, as the header promises.
        found.verdict = ProjectorMovie::Verdict::NoTrailer;
        return found;
    }
    found.verdict = IsSwfSignature(signature) ? ProjectorMovie::Verdict::Movie
                                              : ProjectorMovie::Verdict::NoMovieThere;
    return found;
}

} // namespace wavelory
