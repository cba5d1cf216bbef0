#pragma once

#include <cstdint>

namespace wavelory {

// The random generator that gives the signs of Nellymoser noise
// coefficients: a 32-bit linear congruential generator whose draws are
// 15-bit values. Each source's conversion has its own, starting at state 1,
// shared by the source's sounds in the order they are decoded: a file gives
// the same bytes in any batch, in any order, on any thread.
class NellymoserNoise {
public:
    explicit NellymoserNoise(std::uint32_t state = 1)
        : state_(state)
    {
    }

    // The next value, 0 ... 32767.
    unsigned Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFFu;
    }

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_;
};

} // namespace wavelory
