#pragma once

#include <cstdint>
#include <span>

// The first bytes that tell movies and videos from other files, wherever
// a file of unknown kind is looked at: a projector's end, an archive's
// entry, a movie's binary data.
namespace wavelory {

// "FWS", "CWS" or "ZWS": a movie stored plain, zlib- or LZMA-compressed.
inline bool IsSwfSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') &&
        bytes[1] == 'W' && bytes[2] == 'S';
}

// "FLV".
inline bool IsFlvSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 'F' && bytes[1] == 'L' && bytes[2] == 'V';
}

} // namespace wavelory
