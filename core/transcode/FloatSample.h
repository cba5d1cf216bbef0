#pragma once

#include <cmath>
#include <cstdint>

namespace wavelory {

// A float sample in [-1, 1] to 16 bits, rounded and clipped.
inline std::int16_t ToSample(float value)
{
    const float scaled = value * 32768.0f;
    if (!(scaled > -32768.0f)) // also NaN
        return scaled != scaled ? 0 : -32768;
    if (scaled >= 32767.0f)
        return 32767;
    return static_cast<std::int16_t>(std::lrint(scaled));
}

} // namespace wavelory
