#pragma once

#include <cstdint>

namespace wavelory {

// The random generator that gives the signs of Nellymoser noise
// coefficients: a 32-bit linear congruential generator whose draws are
// 15-bit values. Decoders share one for the whole process (Process()), which
// starts at state 1, so a sound's noise depends on how much noise was drawn
// before it in the same run; tests make their own.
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

    static NellymoserNoise& Process();

private:
    std::uint32_t state_;
};

} // namespace wavelory
