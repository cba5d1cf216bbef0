#include "core/transcode/AdtsFrameHeader.h"

#include "tests/support/AdtsBuilder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;

Bytes HeaderBytes(
    std::int32_t profile, std::int32_t rateIndex, std::int32_t channelConfig, std::size_t rawLength)
{
    const auto header = AdtsFrameHeader(profile, rateIndex, channelConfig, rawLength);
    return Bytes(header.begin(), header.end());
}

TEST(AdtsFrameHeaderTest, FieldsKeepTheirOwnBits)
{
    const struct {
        const char* name;
        std::int32_t profile;
        std::int32_t rateIndex;
        std::int32_t channelConfig;
        std::size_t rawLength;
        Bytes header;
    } cases[] = {
        {"LC at 44100 Hz stereo", 1, 4, 2, 100, {0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}},
        {"LC at 48000 Hz mono", 1, 3, 1, 20, {0xFF, 0xF1, 0x4C, 0x40, 0x03, 0x7F, 0xFC}},
        // Object type 5 (SBR) is profile 4, of which two bits keep 0.
        {"profile 4", 4, 7, 2, 100, {0xFF, 0xF1, 0x1C, 0x80, 0x0D, 0x7F, 0xFC}},
        {"all zero", 0, 0, 0, 100, {0xFF, 0xF1, 0x00, 0x00, 0x0D, 0x7F, 0xFC}},
        {"every field too large", -1, 17, 9, kAdtsMaxRawFrame,
            {0xFF, 0xF1, 0xC4, 0x43, 0xFF, 0xFF, 0xFC}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderBytes(c.profile, c.rateIndex, c.channelConfig, c.rawLength), c.header)
            << c.name;
    }
}

// The raw frames of an encoded tone framed again give the stream back, as
// the tests' own ADTS writer made it.
TEST(AdtsFrameHeaderTest, ReframesAStream)
{
    for (const std::vector<double>& frequencies :
        {std::vector<double>{440}, std::vector<double>{440, 660}}) {
        test::AdtsToneOptions options;
        options.sampleRate = 22050;
        options.frequencies = frequencies;
        options.samples = 4 * 1024;
        const test::AdtsTone tone = test::EncodeAdtsTone(options);
        Bytes stream;
        for (const Bytes& frame : test::SplitAdtsStream(tone.stream).frames) {
            const Bytes header = HeaderBytes(static_cast<std::int32_t>(tone.format.objectType) - 1,
                static_cast<std::int32_t>(tone.format.sampleRateIndex),
                static_cast<std::int32_t>(tone.format.channelConfig), frame.size());
            stream.insert(stream.end(), header.begin(), header.end());
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        EXPECT_EQ(stream, tone.stream) << frequencies.size();
    }
}

} // namespace
} // namespace wavelory
