#pragma once

#include <cstdint>

namespace wavelory {

// A stream of bits read most significant bit first, ending where its data
// ends. Past the end every bit reads as zero.
class BitSource {
public:
    virtual ~BitSource() = default;

    // The next `count` bits (0 to 32) as an unsigned value.
    virtual std::uint32_t ReadBits(unsigned count) = 0;
    // True once the byte position (the next byte that would be loaded) has
    // reached the end of the data.
    virtual bool AtEndOfData() const = 0;
    // Unread bits before the end of the data, the rest of a partly read byte
    // included.
    virtual std::uint64_t BitsRemaining() const = 0;
};

} // namespace wavelory
