#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavelory::test {

// Builds a 64-byte Nellymoser block from its fields, packed least
// significant bit first, over zeros or over given bytes.
class NellymoserBlockWriter {
public:
    explicit NellymoserBlockWriter(std::vector<std::uint8_t> block = std::vector<std::uint8_t>(64));

    // Sets the next `bits` bits to the low bits of `value`.
    NellymoserBlockWriter& Field(unsigned value, unsigned bits);
    const std::vector<std::uint8_t>& Block() const { return block_; }

private:
    std::vector<std::uint8_t> block_;
    unsigned position_ = 0;
};

std::vector<std::uint8_t> RandomNellymoserBytes(std::size_t size, unsigned seed);

// Random blocks as an encoder makes them from 16-bit audio: random
// coefficient bits under a random header whose band levels stay at most
// 30000, where the gain (2^(level / 2048)) keeps the output near the 16-bit
// range. A partial last block keeps its random bytes.
std::vector<std::uint8_t> AudibleNellymoserBlocks(std::size_t size, unsigned seed);

} // namespace wavelory::test
