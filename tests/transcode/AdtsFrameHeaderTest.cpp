/*
 * Tests writing and reading ADTS frame headers. AdtsFrameHeader packs profile, rate index, channel
 * configuration and raw length into a 7-byte header, and ReadAdtsFrameHeader parses one back.
 * AdtsParametersOf maps an AudioSpecificConfig to the parameters such a header can carry. Expected
 * bytes are either literal tables or streams from the tests' own ADTS encoder.
 */
#include "core/transcode/AdtsFrameHeader.h"

#include "tests/support/AdtsBuilder.h"

#include <gtest/gtest.h>
#include <optional>

namespace wavelory {
namespace {

using test::Bytes;

// Copies the header's range into Bytes so it compares directly with the literal vectors below.
Bytes HeaderBytes(
    std::int32_t profile, std::int32_t rateIndex, std::int32_t channelConfig, std::size_t rawLength)
{
    const auto header = AdtsFrameHeader(profile, rateIndex, channelConfig, rawLength);
    return Bytes(header.begin(), header.end());
}

// Each value is masked to its field width, so an oversized value cannot spill into a neighbouring
// field. For example, LC 44100 Hz stereo with 100 raw bytes: byte 2 is 1<<6 | 4<<2 = 0x50. The
// frame length is 107, so byte 4 is 107>>3 = 0x0D and byte 5 is (107&7)<<5 | 0x1F = 0x7F.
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
    // In the last case the masks leave profile 3, rate index 1 and channel 1, and the 13-bit
    // length field is full at 8191.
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
            // The ADTS profile field holds the object type minus one, so LC (object type 2) is
            // written as 1.
            const Bytes header = HeaderBytes(static_cast<std::int32_t>(tone.format.objectType) - 1,
                static_cast<std::int32_t>(tone.format.sampleRateIndex),
                static_cast<std::int32_t>(tone.format.channelConfig), frame.size());
            stream.insert(stream.end(), header.begin(), header.end());
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        // Byte equality means every header bit matches the encoder's framing, including the fixed
        // tail bytes.
        EXPECT_EQ(stream, tone.stream) << frequencies.size();
    }
}

// What ADTS headers carry of an AudioSpecificConfig, and what they cannot.
TEST(AdtsFrameHeaderTest, ParametersOfAConfiguration)
{
    const struct {
        const char* name;
        Bytes config;
        std::optional<AdtsParameters> parameters;
    } cases[] = {
        {"LC 44100 Hz stereo", {0x12, 0x10}, AdtsParameters{1, 4, 2}},
        {"Main 48000 Hz mono", {0x09, 0x88}, AdtsParameters{0, 3, 1}},
        {"LTP 8000 Hz 5.1", {0x25, 0xB0}, AdtsParameters{3, 11, 6}},
        // HE-AAC: SBR at 44100 Hz over LC at 22050 Hz, carried as its core.
        {"SBR over LC", {0x2B, 0x92, 0x08, 0x00}, AdtsParameters{1, 7, 2}},
        {"PS over LC", {0xEB, 0x92, 0x08, 0x00}, AdtsParameters{1, 7, 2}},
        {"ER AAC LD", {0xBA, 0x10}, std::nullopt},
        {"escaped object type", {0xF8, 0x08, 0x40}, std::nullopt},
        {"rate given in full", {0x17, 0x80, 0x56, 0x22, 0x10}, std::nullopt},
        {"reserved rate index", {0x16, 0x90}, std::nullopt},
        {"channels in a program configuration", {0x12, 0x00}, std::nullopt},
        {"channel configuration 8", {0x12, 0x40}, std::nullopt},
        {"SBR over an SBR", {0x2B, 0x92, 0x14}, std::nullopt},
        {"cut short", {0x12}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdtsParametersOf(c.config), c.parameters) << c.name;
    // The tests' own configurations of each ADTS format.
    const test::AdtsFormat format{4, 10, 7, false};
    // Object type 4 gives profile 3; the rate index and channel configuration pass through
    // unchanged.
    EXPECT_EQ(AdtsParametersOf(test::AudioSpecificConfig(format)), (AdtsParameters{3, 10, 7}));
}

// A header read back gives what was written, and its configuration the
// one it came from; what is no header of one raw block is refused.
TEST(AdtsFrameHeaderTest, HeadersReadBackAsWritten)
{
    for (const AdtsParameters& parameters :
        {AdtsParameters{1, 4, 2}, AdtsParameters{0, 3, 1}, AdtsParameters{3, 11, 6}}) {
        const auto header = AdtsFrameHeader(
            parameters.profile, parameters.sampleRateIndex, parameters.channelConfig, 300);
        const std::optional<AdtsFrame> read = ReadAdtsFrameHeader(header);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->parameters, parameters);
        EXPECT_EQ(read->headerBytes, 7u);
        // The frame length counts the 7 header bytes plus the 300 raw bytes.
        EXPECT_EQ(read->frameBytes, 307u);
        // Turning parameters into a configuration and back must be lossless for each profile that
        // ADTS can express.
        EXPECT_EQ(AdtsParametersOf(AudioSpecificConfigOf(parameters)), parameters);
    }
    const auto written = AdtsFrameHeader(1, 4, 2, 300);
    const Bytes good(written.begin(), written.end());
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Clearing the protection-absent bit announces a CRC, which lengthens the header to 9 bytes.
    Bytes protectedHeader = changed(1, 0xF0);
    EXPECT_EQ(ReadAdtsFrameHeader(protectedHeader)->headerBytes, 9u);
    // Refused in order: a broken sync word, nonzero layer bits, a raw-block count above one,
    // reserved rate index 15, a header cut to 6 bytes, and no bytes at all.
    for (const Bytes& bad : {changed(0, 0xFE), changed(1, 0xF3), changed(6, 0xFD), changed(2, 0x7C),
             Bytes(good.begin(), good.begin() + 6), Bytes{}})
        EXPECT_FALSE(ReadAdtsFrameHeader(bad)) << testing::PrintToString(bad);
}

} // namespace
} // namespace wavelory
