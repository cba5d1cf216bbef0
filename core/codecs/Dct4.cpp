#include "core/codecs/Dct4.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace wavelory {
namespace {

// With z[n] = (x[2n] + i x[N-1-2n]) * exp(-i pi (4n + 1) / 4N) and
// Z = FFT_{N/2}(z), Y[k] = Z[k] * exp(-i pi k / N) gives X[2k] = Re Y[k] and
// X[N-1-2k] = -Im Y[k]: both twiddles together make the phase
// pi / N * (2n + 1/2) * (2k + 1/2), which the even and the reversed odd
// inputs share.
constexpr std::size_t kN = kDct4Points;
constexpr std::size_t kHalf = kN / 2; // FFT points
constexpr unsigned kLog2Half = 6;
static_assert(std::size_t{1} << kLog2Half == kHalf);

struct Tables {
    std::array<float, kHalf> preCos, preSin; // exp(-i pi (4n + 1) / 4N)
    std::array<float, kHalf> postCos, postSin; // scale * exp(-i pi k / N)
    std::array<float, kHalf / 2> rootCos, rootSin; // exp(-2 pi i m / (N / 2))
    std::array<std::uint8_t, kHalf> bitReversed;

    Tables()
    {
        using std::numbers::pi;
        for (std::size_t n = 0; n < kHalf; ++n) {
            const double pre = pi * static_cast<double>(4 * n + 1) / (4.0 * kN);
            preCos[n] = static_cast<float>(std::cos(pre));
            preSin[n] = static_cast<float>(std::sin(pre));
            const double post = pi * static_cast<double>(n) / kN;
            postCos[n] = static_cast<float>(kDct4Scale * std::cos(post));
            postSin[n] = static_cast<float>(kDct4Scale * std::sin(post));
            unsigned reversed = 0;
            for (unsigned bit = 0; bit < kLog2Half; ++bit)
                reversed |= ((n >> bit) & 1u) << (kLog2Half - 1 - bit);
            bitReversed[n] = static_cast<std::uint8_t>(reversed);
        }
        for (std::size_t m = 0; m < kHalf / 2; ++m) {
            const double angle = 2.0 * pi * static_cast<double>(m) / kHalf;
            rootCos[m] = static_cast<float>(std::cos(angle));
            rootSin[m] = static_cast<float>(std::sin(angle));
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

// In-place radix-2 decimation-in-time FFT of inputs already in bit-reversed
// order.
void Fft64(float* re, float* im, const Tables& t)
{
    // The first two stages need no multiplications.
    for (std::size_t i = 0; i < kHalf; i += 4) {
        const float r0 = re[i] + re[i + 1], i0 = im[i] + im[i + 1];
        const float r1 = re[i] - re[i + 1], i1 = im[i] - im[i + 1];
        const float r2 = re[i + 2] + re[i + 3], i2 = im[i + 2] + im[i + 3];
        const float r3 = re[i + 2] - re[i + 3], i3 = im[i + 2] - im[i + 3];
        re[i] = r0 + r2;
        im[i] = i0 + i2;
        re[i + 2] = r0 - r2;
        im[i + 2] = i0 - i2;
        // (r3 + i i3) * -i
        re[i + 1] = r1 + i3;
        im[i + 1] = i1 - r3;
        re[i + 3] = r1 - i3;
        im[i + 3] = i1 + r3;
    }
    for (std::size_t length = 8; length <= kHalf; length *= 2) {
        const std::size_t half = length / 2;
        const std::size_t stride = kHalf / length;
        for (std::size_t start = 0; start < kHalf; start += length) {
            float* aRe = re + start;
            float* aIm = im + start;
            float* bRe = aRe + half;
            float* bIm = aIm + half;
            for (std::size_t j = 0; j < half; ++j) {
                const float c = t.rootCos[j * stride];
                const float s = t.rootSin[j * stride];
                // b * exp(-i angle)
                const float tRe = bRe[j] * c + bIm[j] * s;
                const float tIm = bIm[j] * c - bRe[j] * s;
                bRe[j] = aRe[j] - tRe;
                bIm[j] = aIm[j] - tIm;
                aRe[j] += tRe;
                aIm[j] += tIm;
            }
        }
    }
}

} // namespace

void FastDct4(const float* in, float* out)
{
    const Tables& t = GetTables();
    float re[kHalf];
    float im[kHalf];
    for (std::size_t n = 0; n < kHalf; ++n) {
        const float a = in[2 * n];
        const float b = in[kN - 1 - 2 * n];
        const std::size_t to = t.bitReversed[n];
        re[to] = a * t.preCos[n] + b * t.preSin[n];
        im[to] = b * t.preCos[n] - a * t.preSin[n];
    }
    Fft64(re, im, t);
    for (std::size_t k = 0; k < kHalf; ++k) {
        out[2 * k] = re[k] * t.postCos[k] + im[k] * t.postSin[k];
        out[kN - 1 - 2 * k] = re[k] * t.postSin[k] - im[k] * t.postCos[k];
    }
}

} // namespace wavelory
