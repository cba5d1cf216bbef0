// merge and info through the real program: tagged inputs join into one clean
// stream, and an AAC track shows what it decodes to.
#include "tests/cli/CliProcess.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::RunCli;
using test::TempFolder;

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// An input with an ID3v2 tag and LAME's Info frame, and one with a tag
// alone: the joined file holds their sound frames only, and decodes whole.
TEST(MergeInfoCliTest, MergeLeavesOutLeadingTagsAndInfoFrames)
{
    TempFolder folder;
    const std::vector<std::int16_t> tone = test::Sines(4410, 2, 44100, {440, 660});
    ASSERT_TRUE(test::WriteMp3(folder / "plain.mp3", tone, 2, 44100, 128));
    const Bytes frames = test::ReadWholeFile(folder / "plain.mp3");
    const Bytes withInfo = test::Mp3WithInfoFrame(tone, 2, 44100, 128);
    const Bytes id3v2 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 16, 'T', 'I', 'T', '2', 0, 0, 0, 6, 0, 0,
        3, 'I', 'n', 't', 'r', 'o'};
    folder.WriteFile("a.mp3", Joined({id3v2, withInfo}));
    folder.WriteFile("b.mp3", Joined({id3v2, frames}));

    const test::CliResult run = RunCli({"merge", "-o", "ab.mp3", "a.mp3", "b.mp3"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes joined = test::ReadWholeFile(folder / "ab.mp3");
    EXPECT_TRUE(joined == Joined({frames, frames})) << joined.size() << " bytes";
    const std::optional<test::ReferenceDecoding> decoded = test::DecodeMp3WithMpg123(joined);
    ASSERT_TRUE(decoded);
    const std::optional<test::ReferenceDecoding> one = test::DecodeMp3WithMpg123(frames);
    ASSERT_TRUE(one);
    EXPECT_EQ(decoded->sampleCount, 2 * one->sampleCount);
}

// The tags' flags say 44100 Hz stereo for every AAC track; info says what
// the stream's configuration and its frames decode to.
TEST(MergeInfoCliTest, InfoGivesAnAacTrackItsDecodedRateAndChannels)
{
    TempFolder folder;
    const test::RawAac mono =
        test::SplitAdtsStream(test::EncodeAdtsTone({22050, {440.0}, 0.5, 4096, 0}).stream);
    test::FlvBuilder flv;
    flv.AacSequenceHeader(mono.config);
    for (std::size_t i = 0; i < mono.frames.size(); ++i)
        flv.At(static_cast<std::uint32_t>(i * 46)).AacRaw(mono.frames[i]);
    folder.WriteFile("clip.flv", flv.bytes());
    const test::CliResult run = RunCli({"info", "clip.flv"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("    audio: AAC, 22050 Hz, mono"), std::string::npos) << run.out;
}

} // namespace
} // namespace wavelory
