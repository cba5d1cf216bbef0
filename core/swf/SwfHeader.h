#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wavelory {

// How a movie stores its body (everything after the 8-byte file header).
enum class SwfCompression : std::uint8_t {
    None, // "FWS": as it is
    Zlib, // "CWS": one zlib stream
    // "ZWS": the stream's length (4 bytes, untrusted), the 5 bytes of LZMA
    // properties, then raw LZMA data, with or without an end marker
    Lzma,
};

// The 8 bytes that open every SWF file.
struct SwfFileHeader {
    std::array<std::uint8_t, 8> bytes{}; // as read, signature not rewritten
    SwfCompression compression = SwfCompression::None;
    std::uint8_t version = 0;
    // Length of the whole movie as a plain one, these 8 bytes included,
    // whatever the compression. Untrusted: it only ever caps what is read,
    // never sizes an allocation.
    std::uint32_t declaredLength = 0;
};

constexpr std::size_t kSwfFileHeaderSize = 8;

// Checks the signature ("FWS", "CWS" or "ZWS", case-sensitive) and takes the
// fields apart. Nothing when the signature is wrong. Any version is taken:
// an LZMA movie that declares a version older than LZMA is read all the same.
std::optional<SwfFileHeader> ParseSwfFileHeader(const std::array<std::uint8_t, 8>& bytes);

// The header fields shown for a movie in the source list.
struct SwfMovieInfo {
    std::int32_t width = 0; // pixels
    std::int32_t height = 0; // pixels
    std::uint32_t frameRate = 0; // whole frames a second
    std::uint32_t frameCount = 0;
    std::uint16_t version = 0;
    // The header's rate is 8.8 fixed point: its 256ths of a frame a second,
    // which a length needs (29.97 is 29 + 248/256).
    std::uint8_t frameRateFraction = 0;

    bool operator==(const SwfMovieInfo&) const = default;
};

// The movie header opens the body: the frame rectangle (up to 17 bytes with
// 31-bit fields), the frame rate and the frame count.
constexpr std::size_t kSwfMovieHeaderMaxBytes = 21;

struct SwfMovieHeaderFields {
    SwfMovieInfo info;
    // Where the first tag starts, counted from the start of the body. Can lie
    // past the bytes given when the body is shorter than its header.
    std::uint64_t tagsOffset = 0;
};

// Takes apart the movie header at the start of `body` (at most its first
// kSwfMovieHeaderMaxBytes are used); bytes the body lacks read as zero.
SwfMovieHeaderFields ParseSwfMovieHeader(std::span<const std::uint8_t> body, std::uint8_t version);

} // namespace wavelory
