/*
 * Takes apart the two headers that open a movie: the 8-byte file header, giving the compression,
 * version and declared length, and the movie header at the start of the body, giving the frame
 * rectangle, the frame rate and the frame count. Each is read through a BitReader over the given
 * bytes.
 */
#include "core/swf/SwfHeader.h"

#include "core/common/BitReader.h"

#include <algorithm>

namespace wavelory {

std::optional<SwfFileHeader> ParseSwfFileHeader(const std::array<std::uint8_t, 8>& bytes)
{
    BitReader fields(bytes);
    const std::uint8_t kind = fields.ReadU8();
    // After the first byte, which picks the compression below, the next two bytes must be "WS".
    if (fields.ReadU16BigEndian() != (std::uint32_t{'W'} << 8 | 'S'))
        return std::nullopt;
    SwfFileHeader header;
    switch (kind) {
    case 'F':
        header.compression = SwfCompression::None;
        break;
    case 'C':
        header.compression = SwfCompression::Zlib;
        break;
    case 'Z':
        header.compression = SwfCompression::Lzma;
        break;
    default:
        return std::nullopt;
    }
    header.bytes = bytes;
    header.version = fields.ReadU8();
    header.declaredLength = fields.ReadU32();
    return header;
}

SwfMovieHeaderFields ParseSwfMovieHeader(std::span<const std::uint8_t> body, std::uint8_t version)
{
    // The span is capped so the reader never reaches the tag bytes after the movie header.
    BitReader reader(body.data(), std::min<std::size_t>(body.size(), kSwfMovieHeaderMaxBytes));
    // The first 5 bits give the width of each of the four rectangle fields, 0 to 31 bits.
    const unsigned bits = reader.ReadBits(5);
    const std::int32_t xMin = reader.ReadSignedBits(bits);
    const std::int32_t xMax = reader.ReadSignedBits(bits);
    const std::int32_t yMin = reader.ReadSignedBits(bits);
    const std::int32_t yMax = reader.ReadSignedBits(bits);
    SwfMovieHeaderFields header;
    // Fields of at most 31 bits: the differences cannot overflow.
    header.info.width = (xMax - xMin) / 20;
    header.info.height = (yMax - yMin) / 20;
    header.info.frameRateFraction = reader.ReadU8();
    header.info.frameRate = reader.ReadU8();
    header.info.frameCount = reader.ReadU16();
    header.info.version = version;
    // With 15-bit fields the rectangle takes 9 bytes, so the first tag starts 13 bytes into the
    // body.
    header.tagsOffset = reader.Position();
    return header;
}

} // namespace wavelory
