#include "core/codecs/G711Decoder.h"

#include "tests/support/G711Encoder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace wavelory {
namespace {

std::int16_t Expand(G711Law law, std::uint8_t code)
{
    return G711Table(law)[code];
}

std::uint8_t Compress(G711Law law, std::int16_t sample)
{
    return law == G711Law::ALaw ? test::CompressALaw(sample) : test::CompressMuLaw(sample);
}

const char* NameOf(G711Law law)
{
    return law == G711Law::ALaw ? "A-law" : "mu-law";
}

// Values the standard's tables give, scaled to 16 bits (A-law by 8, µ-law
// by 4): the smallest steps, the first of the second segment, the extremes.
TEST(G711DecoderTest, ReferencePoints)
{
    const struct {
        G711Law law;
        std::uint8_t code;
        std::int16_t value;
    } cases[] = {
        {G711Law::ALaw, 0xD5, 8},
        {G711Law::ALaw, 0x55, -8},
        {G711Law::ALaw, 0xD4, 24},
        {G711Law::ALaw, 0xC5, 264}, // 33: the second segment's first step
        {G711Law::ALaw, 0xAA, 32256}, // 4032
        {G711Law::ALaw, 0x2A, -32256},
        {G711Law::MuLaw, 0xFF, 0},
        {G711Law::MuLaw, 0x7F, 0},
        {G711Law::MuLaw, 0xFE, 8},
        {G711Law::MuLaw, 0xEF, 132}, // 33: the second segment's first step
        {G711Law::MuLaw, 0x80, 32124}, // 8031
        {G711Law::MuLaw, 0x00, -32124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.law) << " 0x" << std::hex << int{c.code});
        EXPECT_EQ(Expand(c.law, c.code), c.value);
        std::int16_t sample = 0;
        ExpandG711(c.law, {&c.code, 1}, &sample);
        EXPECT_EQ(sample, c.value);
    }
}

// Every code: the sign bit mirrors the value; the values grow with segment
// and step; the encoder finds each code again from its value (µ-law's
// negative zero comes back as its positive zero).
TEST(G711DecoderTest, EveryCodeRoundTrips)
{
    for (const G711Law law : {G711Law::ALaw, G711Law::MuLaw}) {
        SCOPED_TRACE(NameOf(law));
        // The line inverts A-law's even bits and all of µ-law's.
        const std::uint8_t invert = law == G711Law::ALaw ? 0x55 : 0xFF;
        // 0x80 is positive in A-law, negative in µ-law.
        const std::uint8_t positive = law == G711Law::ALaw ? 0x80 : 0x00;
        int previous = -1;
        for (unsigned magnitude = 0; magnitude < 128; ++magnitude) {
            const auto code = static_cast<std::uint8_t>((positive | magnitude) ^ invert);
            const auto mirror = static_cast<std::uint8_t>(code ^ 0x80);
            SCOPED_TRACE(testing::Message() << "code " << int{code});
            EXPECT_GT(Expand(law, code), previous);
            previous = Expand(law, code);
            EXPECT_EQ(Expand(law, mirror), -Expand(law, code));
            EXPECT_EQ(Compress(law, Expand(law, code)), code);
            if (law == G711Law::ALaw || Expand(law, mirror) != 0) {
                EXPECT_EQ(Compress(law, Expand(law, mirror)), mirror);
            }
        }
    }
}

// Any sample comes back within half a step, which is 8 (A-law) or 4
// (µ-law) near zero and grows with the segment, staying under a sixteenth
// of the value on top of that; samples past the last segment come back as
// its top.
TEST(G711DecoderTest, SamplesComeBackWithinHalfAStep)
{
    for (const G711Law law : {G711Law::ALaw, G711Law::MuLaw}) {
        SCOPED_TRACE(NameOf(law));
        const int top = law == G711Law::ALaw ? 32256 : 32124;
        const int nearZero = law == G711Law::ALaw ? 8 : 4;
        for (int sample = std::numeric_limits<std::int16_t>::min();
             sample <= std::numeric_limits<std::int16_t>::max(); ++sample) {
            const int value = Expand(law, Compress(law, static_cast<std::int16_t>(sample)));
            const int clipped = std::clamp(sample, -top, top);
            ASSERT_LE(std::abs(value - clipped), nearZero + std::abs(clipped) / 16) << sample;
        }
    }
}

} // namespace
} // namespace wavelory
