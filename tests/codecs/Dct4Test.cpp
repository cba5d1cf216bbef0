#include "core/codecs/Dct4.h"

#include "tests/support/NellymoserReference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace wavelory {
namespace {

// The fast transform against the direct sum, on unit impulses (each picks
// one cosine row, so a wrong index or sign shows at once) and on random
// inputs spanning the magnitudes the decoder feeds it.
TEST(Dct4Test, MatchesTheDirectSum)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int round = 0; round < 128 + 50; ++round) {
        float in[kDct4Points] = {};
        if (round < 128) {
            in[round] = 1.0f;
        } else {
            const float magnitude = std::ldexp(1.0f, round % 40);
            for (float& value : in)
                value = uniform(random) * magnitude;
        }
        double inDouble[kDct4Points];
        std::copy(in, in + kDct4Points, inDouble);
        double expected[kDct4Points];
        test::DirectDct4(inDouble, expected);
        float out[kDct4Points];
        FastDct4(in, out);

        double largestInput = 0;
        for (float value : in)
            largestInput = std::max(largestInput, std::fabs(static_cast<double>(value)));
        // Single precision through 6 butterfly stages: a few ulps of the
        // largest input.
        const double tolerance = largestInput * 2e-6;
        for (std::size_t n = 0; n < kDct4Points; ++n)
            ASSERT_NEAR(out[n], expected[n], tolerance) << "round " << round << ", n " << n;
    }
}

} // namespace
} // namespace wavelory
