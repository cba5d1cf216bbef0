#pragma once

#include "core/common/ByteBuffer.h"
#include "core/common/File.h"

#include <array>
#include <cstdint>
#include <optional>

namespace wavelory {

// The 8 bytes that open every SWF file.
struct SwfFileHeader {
    std::array<std::uint8_t, 8> bytes{}; // as read, signature not rewritten
    bool compressed = false; // "CWS": the body is one zlib stream
    std::uint8_t version = 0;
    // Length of the whole movie with a plain body, these 8 bytes included.
    // Untrusted: it only ever caps what is read, never sizes an allocation.
    std::uint32_t declaredLength = 0;
};

constexpr std::size_t kSwfFileHeaderSize = 8;

// Checks the signature ("FWS" or "CWS", case-sensitive) and takes the fields
// apart. Nothing when the signature is wrong.
std::optional<SwfFileHeader> ParseSwfFileHeader(const std::array<std::uint8_t, 8>& bytes);

// Reads the plain body that follows the header, at most `maxBytes`, and
// appends it to `buffer`. Never allocates more than the file holds. Returns
// the number of body bytes appended; nothing on a read or memory failure.
std::optional<std::uint64_t> ReadPlainBody(File& file, std::uint64_t maxBytes, ByteBuffer& buffer);

// Inflates the zlib stream that follows the header, at most `maxBytes` of
// output, and appends the output to `buffer`. Reads the file in chunks and
// grows the buffer as output arrives, so a small file that declares a huge
// length costs only what it really inflates to. A damaged or cut stream
// yields what came out before the damage. Returns the number of inflated
// bytes; nothing on a read failure, a zlib set-up failure or when memory
// cannot be had.
std::optional<std::uint64_t> InflateBody(File& file, std::uint64_t maxBytes, ByteBuffer& buffer);

} // namespace wavelory
