/*
 * Tests PcmConverter, which converts blocks of separate left and right samples through three
 * stages in a fixed order: rate, then channels, then width between 8-bit unsigned and 16-bit
 * signed. The Convert helper sizes both outputs from MaxOutputCount and trims them to the count
 * written. Many tests pass several blocks through one converter in turn, because rate conversion
 * carries leftover input samples from one call to the next, and calling Configure again keeps
 * them. Other tests check the exact integer rounding, and that malformed formats, missing buffers
 * or uncountable output make a call fail without writing anything.
 */
#include "core/transcode/PcmConverter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace wavelory {
namespace {

using S16 = std::vector<std::int16_t>;
using U8 = std::vector<std::uint8_t>;

// The output of one call, one vector per channel; right stays allocated even for mono output.
template <typename Sample> struct Block {
    std::vector<Sample> left;
    std::vector<Sample> right;
};

// Converts one block with room for the converter's stated bound; both outputs are cut to the count
// written. An empty `right` is passed as null.
template <typename Out, typename In>
Block<Out> Convert(
    PcmConverter& converter, const std::vector<In>& left, const std::vector<In>& right = {})
{
    // Both outputs are sized from the converter's own bound, so a Convert that writes past it
    // would be caught by the count check below.
    const std::size_t room = converter.MaxOutputCount(left.size());
    Block<Out> out{std::vector<Out>(room), std::vector<Out>(room)};
    // Starting from a count that no call could produce shows whether Convert really sets it.
    std::size_t count = 12345;
    EXPECT_TRUE(converter.Convert(left.data(), right.empty() ? nullptr : right.data(), left.size(),
        out.left.data(), out.right.data(), count));
    EXPECT_LE(count, room);
    out.left.resize(count);
    out.right.resize(count);
    return out;
}

// Seeded, so each seed gives the same full-range samples on every run, and the whole-versus-pieces
// comparison can be repeated.
S16 Noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    S16 samples(count);
    for (std::int16_t& sample : samples)
        sample = static_cast<std::int16_t>(value(random));
    return samples;
}

TEST(PcmConverterWidthTest, WidensEightBitsAroundSilence)
{
    // The to-MP3 use: rate and channels unchanged, 8 bits in, 16 out.
    PcmConverter converter;
    // Widening maps v to (v - 128) * 256: 0 becomes -32768, 128 becomes 0, and 255 becomes 127 *
    // 256 = 32512.
    converter.Configure(22050, 2, 8, 22050, 2, 16);
    const U8 levels = {0, 128, 255};
    const S16 widened = {-32768, 0, 32512};
    // 1152 samples per channel. The right channel is shifted by one level so that the two channels
    // differ at every index.
    U8 left(1152);
    U8 right(1152);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = levels[i % 3];
        right[i] = levels[(i + 1) % 3];
    }

    const Block<std::int16_t> out = Convert<std::int16_t>(converter, left, right);

    ASSERT_EQ(out.left.size(), 1152u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(out.left[i], widened[i % 3]) << i;
        ASSERT_EQ(out.right[i], widened[(i + 1) % 3]) << i;
    }
}

TEST(PcmConverterWidthTest, NarrowsSixteenBitsTruncatingTowardZero)
{
    PcmConverter converter;
    // Narrowing divides by 256, truncating toward zero, and adds 128: -255 gives 0, so 128; -257
    // gives -1, so 127; 511 gives 1, so 129; 32767 gives 127, so 255.
    converter.Configure(44100, 2, 16, 44100, 2, 8);
    const S16 in = {0, -1, -255, -256, -257, 255, 256, 511, 32767, -32768};
    const U8 expected = {128, 128, 128, 127, 127, 128, 129, 129, 255, 0};
    S16 negated;
    // -32768 has no positive opposite in 16 bits, so it is paired with 32767, which becomes 255 on
    // the mirrored side.
    for (std::int16_t value : in)
        negated.push_back(static_cast<std::int16_t>(value == -32768 ? 32767 : -value));

    const Block<std::uint8_t> out = Convert<std::uint8_t>(converter, in, negated);

    EXPECT_EQ(out.left, expected);
    // Truncation toward zero makes the scale symmetric about 128.
    const U8 mirrored = {128, 128, 128, 129, 129, 128, 127, 127, 1, 255};
    EXPECT_EQ(out.right, mirrored);
}

TEST(PcmConverterChannelTest, StereoToMonoAveragesTowardZero)
{
    struct Case {
        int bits;
        int left;
        int right;
        int mono;
    };
    // Averages truncate toward zero: (-3 + 0) / 2 = -1 and (-32768 + 32767) / 2 = 0. Eight-bit
    // samples are averaged as unsigned values, so 255 and 0 give 127 and 128 and 129 give 128.
    const Case cases[] = {
        {16, -3, 0, -1},
        {16, 3, 0, 1},
        {16, -32768, 32767, 0},
        {16, -32768, -32768, -32768},
        {16, 32767, 32767, 32767},
        {8, 255, 0, 127},
        {8, 255, 255, 255},
        {8, 0, 1, 0},
        {8, 128, 129, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " " << c.left << " " << c.right);
        PcmConverter converter;
        // Equal rates and widths leave only the channel stage working.
        converter.Configure(11025, 2, c.bits, 11025, 1, c.bits);
        int mono;
        if (c.bits == 16) {
            mono = Convert<std::int16_t>(converter, S16{static_cast<std::int16_t>(c.left)},
                S16{static_cast<std::int16_t>(c.right)})
                       .left.at(0);
        } else {
            mono = Convert<std::uint8_t>(converter, U8{static_cast<std::uint8_t>(c.left)},
                U8{static_cast<std::uint8_t>(c.right)})
                       .left.at(0);
        }
        EXPECT_EQ(mono, c.mono);
    }
}

TEST(PcmConverterChannelTest, MonoToStereoCopiesLeftToRight)
{
    PcmConverter converter;
    converter.Configure(11025, 1, 16, 11025, 2, 16);
    const S16 in = {-32768, -1, 0, 7, 32767};
    // With no right vector, the helper passes a null right input, as mono input allows.
    const Block<std::int16_t> out16 = Convert<std::int16_t>(converter, in);
    EXPECT_EQ(out16.left, in);
    EXPECT_EQ(out16.right, in);

    converter.Configure(11025, 1, 8, 11025, 2, 8);
    const U8 in8 = {0, 127, 128, 255};
    const Block<std::uint8_t> out8 = Convert<std::uint8_t>(converter, in8);
    EXPECT_EQ(out8.left, in8);
    EXPECT_EQ(out8.right, in8);
}

TEST(PcmConverterChannelTest, UnusedRightBuffersAreNeitherReadNorWritten)
{
    // Halving too, so that the rate stage has to leave the right channel alone as well.
    struct Case {
        int inputChannels;
        int outputChannels;
        int outputRate;
        S16 left;
    };
    // Expected left outputs. Mixing averages the pairs: (100 + 1000) / 2 = 550. Halving first
    // gives (100 + 300) / 2 = 200 on the left and 2000 on the right, then a mix to 1100. The last
    // pair gives -5 and -50, which mix to -27 by truncation.
    const Case cases[] = {
        {1, 1, 44100, {100, 300, -8, -2}},
        {1, 1, 22050, {200, -5}},
        {2, 1, 44100, {550, 1650, -44, -11}},
        {2, 1, 22050, {1100, -27}},
        {1, 2, 44100, {100, 300, -8, -2}},
        {1, 2, 22050, {200, -5}},
    };
    const S16 left = {100, 300, -8, -2};
    const S16 right = {1000, 3000, -80, -20};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.inputChannels << " " << c.outputChannels << " " << c.outputRate);
        PcmConverter converter;
        converter.Configure(44100, c.inputChannels, 16, c.outputRate, c.outputChannels, 16);
        // Mono input passes no right input buffer at all.
        const std::int16_t* rightIn = c.inputChannels == 2 ? right.data() : nullptr;
        // Eight slots filled with 999 show any write beyond the count, or into a right output that
        // mono must not touch.
        S16 leftOut(8, 999);
        S16 rightOut(8, 999);
        std::size_t count = 0;
        ASSERT_TRUE(converter.Convert(
            left.data(), rightIn, left.size(), leftOut.data(), rightOut.data(), count));

        S16 expected = c.left;
        expected.resize(8, 999);
        EXPECT_EQ(count, c.left.size());
        EXPECT_EQ(leftOut, expected);
        EXPECT_EQ(rightOut, c.outputChannels == 2 ? expected : S16(8, 999));
        // For mono output a null right output buffer must also be accepted.
        if (c.outputChannels == 1) {
            EXPECT_TRUE(converter.Convert(
                left.data(), rightIn, left.size(), leftOut.data(), nullptr, count));
        }
    }
}

TEST(PcmConverterRateTest, HalvingCarriesTheOddSampleIntoTheNextBlock)
{
    PcmConverter converter;
    converter.Configure(22050, 1, 16, 11025, 1, 16);
    // The rate is reduced to factors 1 up and 2 down. Ratio is 0 here, which matches UpFactor /
    // DownFactor truncated; the other tests give 2 for 2/1 and 1 for 441/320.
    EXPECT_EQ(converter.UpFactor(), 1);
    EXPECT_EQ(converter.DownFactor(), 2);
    EXPECT_EQ(converter.Ratio(), 0);

    // Pairs average to (1 + 2) / 2 = 1 and (3 + 4) / 2 = 3. The unpaired 5 is held for the next
    // block, where (5 + 7) / 2 = 6 and (9 + 100) / 2 = 54, and the trailing 100 is held next.
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{1, 2, 3, 4, 5}).left, (S16{1, 3}));
    // The carried 5 pairs with the first sample of the next block.
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{7, 9, 100}).left, (S16{6, 54}));
    // An empty block writes nothing. The pair after it is (100 + -3) / 2 = 48 and is not checked,
    // and (0 + -5) / 2 = -2 is not checked either; only the later pairs are. Checked: (-3 + 0)...
    // the run boundaries make the outputs -1 and -5.
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{}).left, S16{});
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{-3, 0, -5, -6}).left, (S16{-1, -5}));
}

TEST(PcmConverterRateTest, EachChannelCarriesItsOwnRun)
{
    PcmConverter converter;
    // A quarter of the rate averages runs of four, so the first three samples of each channel are
    // all held and nothing is written.
    converter.Configure(44100, 2, 8, 11025, 2, 8);
    Block<std::uint8_t> out = Convert<std::uint8_t>(converter, U8{255, 255, 255}, U8{1, 2, 3});
    EXPECT_TRUE(out.left.empty());
    out = Convert<std::uint8_t>(converter, U8{251, 0}, U8{4, 200});
    EXPECT_EQ(out.left, U8{254}); // (3 * 255 + 251) / 4
    EXPECT_EQ(out.right, U8{2}); // (1 + 2 + 3 + 4) / 4
    // The left run held 0 after the second call, and three more 0s complete it; the right run held
    // 200, which averages with three more 200s to 200.
    out = Convert<std::uint8_t>(converter, U8{0, 0, 0}, U8{200, 200, 200});
    EXPECT_EQ(out.left, U8{0});
    EXPECT_EQ(out.right, U8{200});
}

TEST(PcmConverterRateTest, ReconfiguringKeepsTheCarriedRun)
{
    PcmConverter converter;
    converter.Configure(22050, 1, 16, 11025, 1, 16);
    // A single sample is held as half of a pair.
    EXPECT_TRUE(Convert<std::int16_t>(converter, S16{10}).left.empty());

    // Equal rates pass samples through and leave the run alone.
    converter.Configure(22050, 1, 16, 22050, 1, 16);
    // Configuring equal rates turns the stage off, but the factors read back are still those of
    // the halving configuration.
    EXPECT_EQ(converter.DownFactor(), 2);
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{77}).left, S16{77});

    converter.Configure(22050, 1, 16, 11025, 1, 16);
    // Halving again pairs the held 10 with 20 to give 15, so the pass-through call did not disturb
    // the held run.
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{20}).left, S16{15});
}

TEST(PcmConverterRateTest, RightChannelShortOfLeftIsPaddedWithSilence)
{
    // A mono run carried into stereo gives the left channel one more sample than the right.
    PcmConverter converter;
    // Ten is held on the left only, since this configuration is mono.
    converter.Configure(44100, 1, 8, 22050, 1, 8);
    EXPECT_TRUE(Convert<std::uint8_t>(converter, U8{10}).left.empty());

    converter.Configure(44100, 2, 8, 22050, 2, 8);
    const Block<std::uint8_t> out = Convert<std::uint8_t>(converter, U8{20, 30, 40}, U8{1, 3, 5});
    EXPECT_EQ(out.left, (U8{15, 35}));
    // The left channel has the held 10 plus three new samples, giving (10 + 20) / 2 = 15 and (30 +
    // 40) / 2 = 35. The right has only (1 + 3) / 2 = 2 for its first output, so its second output
    // is filled with 128, which is 8-bit silence.
    EXPECT_EQ(out.right, (U8{2, 128}));
}

TEST(PcmConverterRateTest, RisingStepsFromEachSampleTowardTheNext)
{
    struct Case {
        int inputRate;
        int outputRate;
        S16 in;
        S16 out;
    };
    // Each input sample gives UpFactor outputs, starting at the sample and adding (next - sample)
    // / UpFactor each time. {-32768, 32767} needs a difference of 65535 wider than 16 bits: the
    // step is 32767, so the outputs are -32768 and -1.
    const Case cases[] = {
        {11025, 22050, {0, 100}, {0, 50}},
        {11025, 22050, {0, 100, 0}, {0, 50, 100, 50}},
        // Each step adds to the previous value: 10 / 4 = 2, not an exact share of 10.
        {11025, 44100, {0, 10}, {0, 2, 4, 6}},
        {11025, 44100, {0, -10}, {0, -2, -4, -6}},
        {11025, 22050, {0, -101}, {0, -50}},
        {11025, 22050, {-32768, 32767}, {-32768, -1}},
        // One sample has no neighbour to step toward.
        {11025, 22050, {42}, {}},
        {11025, 22050, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.inputRate << " " << c.outputRate << " " << c.in.size());
        PcmConverter converter;
        converter.Configure(c.inputRate, 1, 16, c.outputRate, 1, 16);
        EXPECT_EQ(Convert<std::int16_t>(converter, c.in).left, c.out);
    }

    PcmConverter converter;
    converter.Configure(11025, 1, 8, 22050, 1, 8);
    // Steps are taken on unsigned 8-bit values: 255 toward 0 steps by -127, giving 128, and 0
    // toward 255 steps by 127.
    EXPECT_EQ(Convert<std::uint8_t>(converter, U8{255, 0, 255}).left, (U8{255, 128, 0, 127}));
}

TEST(PcmConverterRateTest, RisingBlockDropsItsLastSampleAndCarriesNothing)
{
    PcmConverter converter;
    converter.Configure(11025, 2, 16, 22050, 2, 16);
    EXPECT_EQ(converter.UpFactor(), 2);
    EXPECT_EQ(converter.DownFactor(), 1);
    EXPECT_EQ(converter.Ratio(), 2);

    const S16 left = Noise(1152, 1);
    const Block<std::int16_t> out = Convert<std::int16_t>(converter, left, Noise(1152, 2));
    // The last of 1152 inputs has no neighbour, so 1151 * 2 = 2302 samples come out per channel.
    // Each pair starts with its source sample, so output 2300 is input 1150.
    EXPECT_EQ(out.left.size(), 2302u);
    EXPECT_EQ(out.right.size(), 2302u);
    EXPECT_EQ(out.left[2300], left[1150]);

    // Nothing was carried, so the next block starts from its own first sample: 200 then 250, and 0
    // then 5.
    const Block<std::int16_t> next = Convert<std::int16_t>(converter, S16{200, 300}, S16{0, 10});
    EXPECT_EQ(next.left, (S16{200, 250}));
    EXPECT_EQ(next.right, (S16{0, 5}));
}

TEST(PcmConverterRateTest, OtherRatiosRepeatThenAverage)
{
    // 2 Hz to 3 Hz: each sample three times, averaged in pairs.
    PcmConverter converter;
    converter.Configure(2, 1, 16, 3, 1, 16);
    // Four samples repeated three times make 12 copies, and averaging them in pairs gives 6
    // outputs: (0 + 0), (0 + 10), (10 + 10), (20 + 20), (20 + 30), (30 + 30), each divided by 2.
    EXPECT_EQ(
        Convert<std::int16_t>(converter, S16{0, 10, 20, 30}).left, (S16{0, 5, 10, 20, 25, 30}));
    // (-1 + 0) / 2 truncates to 0.
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{-1, 0}).left, (S16{-1, 0, 0}));
    // The third copy of 7 waits for the next block.
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{7}).left, S16{7});
    EXPECT_EQ(Convert<std::int16_t>(converter, S16{9}).left, (S16{8, 9}));

    PcmConverter up;
    up.Configure(32000, 1, 16, 44100, 1, 16);
    // 32000:44100 reduces to 320:441. The bound of 2304 for 1152 inputs is above the 1587 actually
    // written.
    EXPECT_EQ(up.UpFactor(), 441);
    EXPECT_EQ(up.DownFactor(), 320);
    EXPECT_EQ(up.Ratio(), 1);
    EXPECT_EQ(up.MaxOutputCount(1152), 2304u);
    const S16 constant(1152, -1234);
    // 1152 * 441 / 320 = 1587.6: 192 copies of the last sample are carried.
    EXPECT_EQ(Convert<std::int16_t>(up, constant).left, S16(1587, -1234));
    // 192 + 441 copies complete one more run.
    EXPECT_EQ(Convert<std::int16_t>(up, S16{-1234}).left, S16(1, -1234));
}

TEST(PcmConverterRateTest, BlocksConvertAsOneStream)
{
    struct Case {
        int inputRate;
        int outputRate;
        int bits;
    };
    // The cases raise and lower the rate, halve it exactly and use ratios that are not whole
    // numbers, in both widths.
    const Case cases[] = {{32000, 44100, 16}, {48000, 44100, 16}, {44100, 8000, 16},
        {44100, 22050, 16}, {22050, 5512, 8}, {8000, 22050, 8}};
    // The cuts include blocks of 0, 1 and 2 samples and sum to 2802, so the runs straddle
    // boundaries at many different points.
    const std::size_t cuts[] = {1, 7, 1152, 0, 319, 1000, 321, 2};
    std::size_t total = 0;
    for (std::size_t cut : cuts)
        total += cut;
    const S16 left16 = Noise(total, 3);
    const S16 right16 = Noise(total, 4);

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputRate << " " << c.outputRate << " " << c.bits);
        // The 8-bit cases take the high bytes, offset to unsigned.
        std::vector<std::uint8_t> left8;
        std::vector<std::uint8_t> right8;
        for (std::size_t i = 0; i < total; ++i) {
            // Integer division truncates toward zero, so each 8-bit value falls between 1 and 255.
            left8.push_back(static_cast<std::uint8_t>(128 + left16[i] / 256));
            right8.push_back(static_cast<std::uint8_t>(128 + right16[i] / 256));
        }
        // A templated lambda lets one body compare both widths.
        const auto run = [&]<typename Sample>(
                             const std::vector<Sample>& left, const std::vector<Sample>& right) {
            PcmConverter whole;
            whole.Configure(c.inputRate, 2, c.bits, c.outputRate, 2, c.bits);
            // Converting everything in one call gives the reference that the pieces must match.
            const Block<Sample> expected = Convert<Sample>(whole, left, right);
            EXPECT_FALSE(expected.left.empty());

            PcmConverter pieces;
            pieces.Configure(c.inputRate, 2, c.bits, c.outputRate, 2, c.bits);
            Block<Sample> joined;
            std::size_t from = 0;
            for (std::size_t cut : cuts) {
                const auto begin = static_cast<std::ptrdiff_t>(from);
                const auto end = static_cast<std::ptrdiff_t>(from + cut);
                // One converter takes the pieces in order, so whatever is carried between calls
                // must make the joined output equal to the whole.
                const Block<Sample> piece = Convert<Sample>(pieces,
                    std::vector<Sample>(left.begin() + begin, left.begin() + end),
                    std::vector<Sample>(right.begin() + begin, right.begin() + end));
                joined.left.insert(joined.left.end(), piece.left.begin(), piece.left.end());
                joined.right.insert(joined.right.end(), piece.right.begin(), piece.right.end());
                from += cut;
            }
            EXPECT_EQ(joined.left, expected.left);
            EXPECT_EQ(joined.right, expected.right);
        };
        if (c.bits == 16)
            run(left16, right16);
        else
            run(left8, right8);
    }
}

TEST(PcmConverterTest, StagesRunRateThenChannelsThenWidth)
{
    // Averaged in 8 bits to 1 and 3, then 2, then widened: -32256. Widened first, the same
    // averages would give -32128.
    PcmConverter down;
    down.Configure(22050, 2, 8, 11025, 1, 16);
    // Averaging first in 8 bits gives 1 and 3, mixing those gives 2, and widening gives (2 - 128)
    // * 256 = -32256.
    EXPECT_EQ(Convert<std::int16_t>(down, U8{1, 2}, U8{3, 4}).left, S16{(2 - 128) * 256});

    // Stepping in 16 bits before narrowing: the step is 511 / 2 = 255, where narrowed samples
    // 127 and 128 would step by 0.
    PcmConverter up;
    up.Configure(11025, 1, 16, 22050, 2, 8);
    const Block<std::uint8_t> out = Convert<std::uint8_t>(up, S16{-256, 255});
    // The outputs are -256 and -256 + 255 = -1 in 16 bits, which narrow toward zero to -1 and 0,
    // that is 127 and 128, on both output channels.
    EXPECT_EQ(out.left, (U8{127, 128}));
    EXPECT_EQ(out.right, (U8{127, 128}));
}

TEST(PcmConverterTest, RefusesFormatsItCannotHold)
{
    struct Case {
        int channels;
        int bits;
    };
    // The first is an unconfigured converter.
    const Case cases[] = {{-1, -1}, {0, 16}, {3, 16}, {1, 0}, {1, 12}, {2, 24}, {2, -8}};
    const S16 in = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.bits);
        // Each bad format is tried as the input side and as the output side.
        for (bool onOutput : {false, true}) {
            PcmConverter converter;
            if (c.channels != -1) {
                if (onOutput)
                    converter.Configure(44100, 1, 16, 44100, c.channels, c.bits);
                else
                    converter.Configure(44100, c.channels, c.bits, 44100, 1, 16);
            }
            S16 left(8, 999);
            S16 right(8, 999);
            std::size_t count = 12345;
            // A refused call must reset the count to 0 and leave both outputs untouched.
            EXPECT_FALSE(converter.Convert(
                in.data(), in.data(), in.size(), left.data(), right.data(), count));
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(left, S16(8, 999));
            EXPECT_EQ(right, S16(8, 999));
        }
    }
}

TEST(PcmConverterTest, RefusesMissingBuffersAndKeepsItsRun)
{
    PcmConverter converter;
    // Halving three 10s per channel writes one output and holds one 10 in each channel.
    converter.Configure(22050, 2, 16, 11025, 2, 16);
    const S16 in = {10, 10, 10};
    S16 left(4);
    S16 right(4);
    std::size_t count = 12345;
    ASSERT_TRUE(
        converter.Convert(in.data(), in.data(), in.size(), left.data(), right.data(), count));
    ASSERT_EQ(count, 1u);

    const S16 twenty = {20};
    // A missing left or right input is refused even though a stereo converter has the other
    // channel.
    const void* inputs[][2] = {{nullptr, twenty.data()}, {twenty.data(), nullptr}};
    for (const auto& input : inputs) {
        EXPECT_FALSE(converter.Convert(input[0], input[1], 1, left.data(), right.data(), count));
        EXPECT_EQ(count, 0u);
    }
    EXPECT_FALSE(converter.Convert(twenty.data(), twenty.data(), 1, nullptr, right.data(), count));
    EXPECT_FALSE(converter.Convert(twenty.data(), twenty.data(), 1, left.data(), nullptr, count));
    // Nothing to read or write needs no buffers.
    EXPECT_TRUE(converter.Convert(nullptr, nullptr, 0, nullptr, nullptr, count));
    EXPECT_EQ(count, 0u);

    // The refused calls left the carried 10 in place.
    ASSERT_TRUE(
        converter.Convert(twenty.data(), twenty.data(), 1, left.data(), right.data(), count));
    ASSERT_EQ(count, 1u);
    // The held 10 pairs with 20 to give 15 in each channel, so none of the refused calls consumed
    // or dropped it.
    EXPECT_EQ(left[0], 15);
    EXPECT_EQ(right[0], 15);
}

TEST(PcmConverterTest, RatesBelowOneLeaveTheRateAlone)
{
    const int rates[][2] = {{0, 44100}, {44100, 0}, {0, 0}, {-22050, 11025}, {22050, -11025}};
    const S16 in = {-5, 0, 5, 32767};
    for (const auto& rate : rates) {
        SCOPED_TRACE(testing::Message() << rate[0] << " " << rate[1]);
        PcmConverter converter;
        // The valid first configuration sets the factors; the second, with a rate below one,
        // switches the stage off without changing them.
        converter.Configure(22050, 1, 16, 11025, 1, 16);
        converter.Configure(rate[0], 1, 16, rate[1], 1, 16);
        // Factors as derived before; the stage is off all the same.
        EXPECT_EQ(converter.DownFactor(), 2);
        // With the stage off the bound is one output per input, and the samples pass through
        // unchanged.
        EXPECT_EQ(converter.MaxOutputCount(4), 4u);
        EXPECT_EQ(Convert<std::int16_t>(converter, in).left, in);
    }
}

TEST(PcmConverterTest, RefusesBlocksWhoseOutputCannotBeCounted)
{
    PcmConverter converter;
    // Going from 1 Hz to INT_MAX gives a Ratio equal to INT_MAX.
    converter.Configure(1, 1, 16, std::numeric_limits<int>::max(), 1, 16);
    EXPECT_EQ(converter.Ratio(), std::numeric_limits<int>::max());
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    // The bound stops at the largest size_t instead of wrapping around to a small number.
    EXPECT_EQ(converter.MaxOutputCount(huge), std::numeric_limits<std::size_t>::max());

    // Must be refused before anything is read: the buffers are tiny.
    const S16 in = {1, 2};
    S16 out(8);
    std::size_t count = 12345;
    // A count whose output cannot be represented is refused and sets the count to 0, before the
    // two-sample input is read.
    EXPECT_FALSE(converter.Convert(in.data(), nullptr, huge, out.data(), nullptr, count));
    EXPECT_EQ(count, 0u);
}

} // namespace
} // namespace wavelory
