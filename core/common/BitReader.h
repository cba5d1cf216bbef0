#pragma once

#include "core/common/BitSource.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace wavelory {

// A bounds-checked reader over bytes it does not own: bits most significant
// first, and whole bytes in either order. Reading stops at `end` (at most the
// size of the bytes): past it every bit is zero and the position still
// advances, so a caller can tell how far it overran but never reads memory it
// was not given.
//
// Every reader of untrusted bytes reads through it the same way: read a run
// of fields freely, then ask Overran() once whether any of them went past the
// end, and drop what they gave if so. A nested record of a declared length is
// read through ReadChunk, which can never see past that length; a copy of a
// reader looks ahead without moving the original.
//
// The position follows the byte-loading model of Flash bit fields: a partly
// read byte counts as loaded, so Position() is the next byte that would be
// loaded, and a byte read after bit reads starts at that byte.
class BitReader final : public BitSource {
public:
    BitReader() = default;
    BitReader(const std::uint8_t* data, std::uint64_t size) { Reset(data, size); }
    explicit BitReader(std::span<const std::uint8_t> bytes) { Reset(bytes.data(), bytes.size()); }

    // Reads `data` from its start with the end at `size`.
    void Reset(const std::uint8_t* data, std::uint64_t size)
    {
        data_ = data;
        size_ = data == nullptr ? 0 : size;
        end_ = size_;
        bitPosition_ = 0;
        overran_ = false;
    }

    std::uint32_t ReadBits(unsigned count) override;
    // `count` bits as a two's-complement number.
    std::int32_t ReadSignedBits(unsigned count);
    bool AtEndOfData() const override { return Position() >= end_; }
    std::uint64_t BitsRemaining() const override;

    // Byte reads first drop the unread bits of a partly read byte. Defined
    // here so that a reader made for one field folds into a plain load.
    std::uint8_t ReadU8()
    {
        AlignToByte();
        const std::uint64_t at = Position();
        Advance(8);
        return ByteAt(at);
    }
    std::uint16_t ReadU16()
    {
        AlignToByte();
        const std::uint64_t at = Position();
        Advance(16);
        return static_cast<std::uint16_t>(ByteAt(at) | ByteAt(at + 1) << 8);
    }
    std::uint32_t ReadU32()
    {
        AlignToByte();
        const std::uint64_t at = Position();
        Advance(32);
        return static_cast<std::uint32_t>(ByteAt(at)) |
            static_cast<std::uint32_t>(ByteAt(at + 1)) << 8 |
            static_cast<std::uint32_t>(ByteAt(at + 2)) << 16 |
            static_cast<std::uint32_t>(ByteAt(at + 3)) << 24;
    }
    // Big-endian whole bytes, as FLV and MP4 structures store them.
    std::uint32_t ReadU16BigEndian() { return static_cast<std::uint32_t>(ReadBigEndian(2)); }
    std::uint32_t ReadU24BigEndian() { return static_cast<std::uint32_t>(ReadBigEndian(3)); }
    std::uint32_t ReadU32BigEndian() { return static_cast<std::uint32_t>(ReadBigEndian(4)); }
    std::uint64_t ReadU64BigEndian() { return ReadBigEndian(8); }
    void SkipBytes(std::uint64_t count);
    // A reader over the next `length` bytes, which this one skips: it starts
    // at its own position 0 and ends at `length` or at this reader's end,
    // whichever comes first. A length past the end overruns this reader;
    // the chunk's reads past its shorter end overrun the chunk.
    BitReader ReadChunk(std::uint64_t length);

    // Whether a read or a skip went past the end since the last Reset, or
    // the position lies past it now. Moving the position back or the end
    // further on does not forget an overrun.
    bool Overran() const { return overran_ || bitPosition_ > end_ * 8; }
    void AlignToByte() { bitPosition_ = Position() * 8; }

    std::uint64_t Position() const { return (bitPosition_ + 7) / 8; }
    // Moves to a byte position with no partly read byte.
    void SetPosition(std::uint64_t position);
    std::uint64_t BytesRemaining() const;
    // The bytes from Position() to the end, for a caller that takes a run of
    // them whole (a string, a nested record); empty past the end.
    std::span<const std::uint8_t> Remaining() const;

    std::uint64_t End() const { return end_; }
    // Moves the end of readable data, never beyond the bytes given.
    void SetEnd(std::uint64_t end)
    {
        overran_ = Overran();
        end_ = end < size_ ? end : size_;
    }
    std::uint64_t Size() const { return size_; }
    const std::uint8_t* Data() const { return data_; }

private:
    std::uint8_t ByteAt(std::uint64_t index) const { return index < end_ ? data_[index] : 0; }
    // Positions saturate here, far beyond any buffer, so that skips by
    // hostile lengths cannot wrap the bit arithmetic around to an earlier
    // position.
    static constexpr std::uint64_t kMaxBitPosition = UINT64_MAX >> 4;

    void Advance(std::uint64_t bits)
    {
        bitPosition_ =
            bits > kMaxBitPosition - bitPosition_ ? kMaxBitPosition : bitPosition_ + bits;
    }
    // 1 to 8 bytes.
    std::uint64_t ReadBigEndian(unsigned bytes);

    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t bitPosition_ = 0;
    // An overrun that a later move of the position or the end would hide;
    // reads themselves only advance, so Overran() sees theirs directly and
    // the bit reads pay nothing for it.
    bool overran_ = false;
};

} // namespace wavelory
