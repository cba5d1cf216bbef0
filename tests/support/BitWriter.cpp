/*
 * Packs bits into bytes, most significant bit first. Whole-byte writes first close any partial
 * byte with zero padding. bytes_ and bitsFree_ together track the position in the last byte.
 */
#include "tests/support/BitWriter.h"

namespace wavelory::test {

void BitWriter::WriteBits(std::uint32_t value, unsigned count)
{
    // Writes the lowest `count` bits of value, highest first. A new zero byte starts whenever the
    // last one is full or was closed by Align.
    for (unsigned i = count; i-- > 0;) {
        if (bitsFree_ == 8) {
            bytes_.push_back(0);
            bitsFree_ = 8;
        }
        const unsigned bit = (value >> i) & 1u;
        --bitsFree_;
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bit << bitsFree_);
        if (bitsFree_ == 0)
            bitsFree_ = 8;
    }
}

void BitWriter::WriteSignedBits(std::int32_t value, unsigned count)
{
    // The two's complement bits are truncated to `count`: -3 in 4 bits is 1101.
    WriteBits(static_cast<std::uint32_t>(value), count);
}

void BitWriter::Align()
{
    bitsFree_ = 8;
}

void BitWriter::WriteU8(std::uint8_t value)
{
    Align();
    bytes_.push_back(value);
}

void BitWriter::WriteU16(std::uint16_t value)
{
    WriteU8(static_cast<std::uint8_t>(value));
    WriteU8(static_cast<std::uint8_t>(value >> 8));
}

void BitWriter::WriteU32(std::uint32_t value)
{
    WriteU16(static_cast<std::uint16_t>(value));
    WriteU16(static_cast<std::uint16_t>(value >> 16));
}

void BitWriter::WriteBytes(const std::vector<std::uint8_t>& bytes)
{
    Align();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> BitWriter::Bytes() const
{
    return bytes_;
}

} // namespace wavelory::test
