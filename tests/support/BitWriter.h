#pragma once

#include <cstdint>
#include <vector>

namespace wavelory::test {

// Builds bit-packed data most significant bit first, as Flash stores frame
// rectangles and ADPCM codes, and little-endian whole values.
class BitWriter {
public:
    void WriteBits(std::uint32_t value, unsigned count);
    void WriteSignedBits(std::int32_t value, unsigned count);
    // Pads the partly written byte with zero bits.
    void Align();
    void WriteU8(std::uint8_t value);
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteBytes(const std::vector<std::uint8_t>& bytes);

    // The bytes written so far, a partly written byte padded with zeros.
    std::vector<std::uint8_t> Bytes() const;
    std::uint64_t BitCount() const { return bytes_.size() * 8 - (bitsFree_ == 8 ? 0 : bitsFree_); }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned bitsFree_ = 8; // free bits in the last byte; 8 when there is none
};

} // namespace wavelory::test
