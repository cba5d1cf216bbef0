#include "app/RowTexts.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

ExtractedSound Sound(std::uint32_t rate, std::uint32_t samples, std::uint16_t channels = 2,
    OutputFormat format = OutputFormat::Mp3, bool onDisk = true)
{
    ExtractedSound sound;
    sound.sampleRate = rate;
    sound.sampleCount = samples;
    sound.channels = channels;
    sound.bitsPerSample = 16;
    sound.format = format;
    sound.path = "/music/intro_001.mp3";
    sound.onDisk = onDisk;
    return sound;
}

TEST(RowTextsTest, OutputRowsShowLengthRateAndChannels)
{
    EXPECT_EQ(MakeOutputRowTexts(3, Sound(44100, 441000)),
        OutputRowTexts({"3", "intro_001.mp3", "MP3", "00:10", "16", "44.1 kHz", "Stereo",
            "/music/intro_001.mp3"}));
    // A sound that was never written shows its whole path; no rate, no length.
    const OutputRowTexts unwritten =
        MakeOutputRowTexts(1, Sound(0, 5000, 1, OutputFormat::Wav, false));
    EXPECT_EQ(unwritten[kOutputFile], "/music/intro_001.mp3");
    EXPECT_EQ(unwritten[kOutputFormat], "WAV");
    EXPECT_EQ(unwritten[kOutputLength], "00:00");
    EXPECT_EQ(unwritten[kOutputFrequency], "0.0 kHz");
    EXPECT_EQ(unwritten[kOutputChannels], "Mono");
    EXPECT_EQ(MakeOutputRowTexts(1, Sound(8000, 8000 * 6001))[kOutputLength], "100:01");
}

TEST(RowTextsTest, MergeRowsShowAtLeastOneSecond)
{
    struct Case {
        std::uint32_t rate;
        std::uint32_t samples;
        const char* time;
    };
    for (const Case& c : {Case{22050, 0, "00:00:01"}, Case{0, 1000, "00:00:01"},
             Case{1000, 3661000, "01:01:01"}, Case{44100, 44099, "00:00:01"}}) {
        EXPECT_EQ(MakeMergeMp3RowTexts(1, Sound(c.rate, c.samples))[kMergeMp3Time], c.time)
            << c.rate << " Hz, " << c.samples << " samples";
    }
    EXPECT_EQ(MakeMergeMp3RowTexts(2, Sound(44100, 100, 1)),
        MergeMp3RowTexts(
            {"2", "intro_001.mp3", "00:00:01", "44.1 kHz", "Mono", "16", "/music/intro_001.mp3"}));

    SourceFile source;
    source.path = "/flash/intro.swf";
    source.outputs = {Sound(1, 1), Sound(1, 1)};
    EXPECT_EQ(MakeMergeSourceRowTexts(4, source),
        MergeSourceRowTexts({"4", "intro.swf", "2 Sound(s)", "/flash/intro.swf"}));
}

TEST(RowTextsTest, SourceRowsOfAMovieWithoutFrameRateHaveNoLength)
{
    SourceDetails details;
    details.version = 8;
    details.movie = {640, 480, 0, 300, 8};
    EXPECT_EQ(MakeSourceRowTexts(1, "/a/b.swf", details),
        SourceRowTexts({"1", "b.swf", "", "8", "640 x 480", "00:00", "0 Hz", "300", "/a/b.swf"}));
}

} // namespace
} // namespace wavelory
