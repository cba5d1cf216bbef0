/*
 * Holds BitReader's out-of-line reads. Every read and skip moves bitPosition_ through Advance,
 * which saturates instead of wrapping. Every byte at or past end_ reads as zero through ByteAt, so
 * an overrun shows up later in Overran().
 */
#include "core/common/BitReader.h"

#include <cstring>

namespace wavelory {

std::uint32_t BitReader::ReadBits(unsigned count)
{
    if (count == 0)
        return 0;
    if (count > 32)
        count = 32;

    const std::uint64_t byteIndex = bitPosition_ / 8;
    const unsigned bitOffset = static_cast<unsigned>(bitPosition_ % 8);
    std::uint64_t window = 0;
    // At most 39 bits are needed (32 plus an offset of 7), so eight bytes
    // loaded big-endian always hold them.
    if (end_ >= 8 && byteIndex <= end_ - 8) {
        // This path needs eight whole bytes before end_; the byte swap then makes the first byte
        // the most significant.
        std::memcpy(&window, data_ + byteIndex, sizeof window);
        window = __builtin_bswap64(window);
    } else {
        // Near the end, bytes are loaded one by one so that those past end_ come in as zero.
        for (unsigned i = 0; i < 8; ++i)
            window = (window << 8) | ByteAt(byteIndex + i);
    }
    Advance(count);
    // With bitOffset 3 and count 5, the left shift drops the 3 bits already read and the right
    // shift by 59 keeps the next 5.
    return static_cast<std::uint32_t>((window << bitOffset) >> (64 - count));
}

std::int32_t BitReader::ReadSignedBits(unsigned count)
{
    const std::uint32_t value = ReadBits(count);
    if (count == 0 || count >= 32)
        return static_cast<std::int32_t>(value);
    const unsigned unused = 32 - count;
    // Sign-extends: count 4 and value 0b1111 shift to the top and back as -1.
    return static_cast<std::int32_t>(value << unused) >> unused;
}

std::uint64_t BitReader::BitsRemaining() const
{
    const std::uint64_t endBits = end_ * 8;
    return endBits > bitPosition_ ? endBits - bitPosition_ : 0;
}

std::uint64_t BitReader::ReadBigEndian(unsigned bytes)
{
    AlignToByte();
    const std::uint64_t at = Position();
    Advance(std::uint64_t{bytes} * 8);
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value = value << 8 | ByteAt(at + i);
    return value;
}

void BitReader::SkipBytes(std::uint64_t count)
{
    AlignToByte();
    Advance(count > kMaxBitPosition / 8 ? kMaxBitPosition : count * 8);
}

BitReader BitReader::ReadChunk(std::uint64_t length)
{
    const std::span<const std::uint8_t> rest = Remaining();
    SkipBytes(length);
    // The skip uses the full length so that this reader records an overrun, while the chunk is
    // clipped to the bytes really left.
    return BitReader(rest.data(), length < rest.size() ? length : rest.size());
}

void BitReader::SetPosition(std::uint64_t position)
{
    overran_ = Overran();
    bitPosition_ = position > kMaxBitPosition / 8 ? kMaxBitPosition : position * 8;
}

std::uint64_t BitReader::BytesRemaining() const
{
    const std::uint64_t position = Position();
    return end_ > position ? end_ - position : 0;
}

std::span<const std::uint8_t> BitReader::Remaining() const
{
    const std::uint64_t at = Position() < end_ ? Position() : end_;
    return {data_ + at, static_cast<std::size_t>(end_ - at)};
}

} // namespace wavelory
