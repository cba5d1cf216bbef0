#pragma once

#include <cstddef>

namespace wavelory {

inline constexpr std::size_t kDct4Points = 128;
// The scale the Nellymoser synthesis wants, folded into the transform.
inline constexpr float kDct4Scale = 0.125f;

// out[n] = kDct4Scale * sum over k of in[k] * cos(pi / 128 * (n + 1/2) * (k + 1/2)),
// for n = 0 ... 127: a 128-point type-IV DCT in single precision, computed
// through a 64-point complex FFT between two twiddle passes (about 14 times
// fewer multiplications than the direct sum). `in` and `out` hold 128 values
// each and must not overlap. The tables are built once, on first use.
void FastDct4(const float* in, float* out);

} // namespace wavelory
