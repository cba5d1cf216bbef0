#pragma once

#include "core/common/ByteBuffer.h"
#include "core/common/File.h"
#include "core/swf/SwfHeader.h"

#include <cstdint>
#include <optional>

namespace wavelory {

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
