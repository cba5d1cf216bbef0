#include "app/RowTexts.h"

#include "tests/app/CellTexts.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::TextsOf;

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
    const OutputRowTexts row = MakeOutputRowTexts(3, Sound(44100, 441000 + 44099));
    EXPECT_EQ(TextsOf(row),
        (std::array<std::string, kOutputColumnCount>{"3", "intro_001.mp3", "MP3", "00:10", "16",
            "44.1 kHz", "Stereo", "/music/intro_001.mp3"}));
    // The length sorts by the whole seconds it shows, the rate by Hz.
    EXPECT_EQ(row[kOutputLength].value, SortValue(std::int64_t{10}));
    EXPECT_EQ(row[kOutputFrequency].value, SortValue(std::int64_t{44100}));
    // A sound that was never written shows its whole path; no rate, no length.
    const OutputRowTexts unwritten =
        MakeOutputRowTexts(1, Sound(0, 5000, 1, OutputFormat::Wav, false));
    EXPECT_EQ(unwritten[kOutputFile].text, "/music/intro_001.mp3");
    EXPECT_EQ(unwritten[kOutputFormat].text, "WAV");
    EXPECT_EQ(unwritten[kOutputLength], (ListCell{"00:00", std::int64_t{0}}));
    EXPECT_EQ(unwritten[kOutputFrequency], (ListCell{"0.0 kHz", std::int64_t{0}}));
    EXPECT_EQ(unwritten[kOutputChannels], TextCell("Mono"));
    EXPECT_EQ(MakeOutputRowTexts(1, Sound(8000, 8000 * 6001))[kOutputLength],
        (ListCell{"100:01", std::int64_t{6001}}));
}

TEST(RowTextsTest, TheFormatColumnNamesEveryFormat)
{
    const std::pair<OutputFormat, std::string> cases[] = {{OutputFormat::Mp3, "MP3"},
        {OutputFormat::Wav, "WAV"}, {OutputFormat::Flac, "FLAC"}, {OutputFormat::Aac, "AAC"}};
    for (const auto& [format, text] : cases)
        EXPECT_EQ(MakeOutputRowTexts(1, Sound(44100, 1, 2, format))[kOutputFormat].text, text);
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
        EXPECT_EQ(MakeMergeMp3RowTexts(1, Sound(c.rate, c.samples))[kMergeMp3Time].text, c.time)
            << c.rate << " Hz, " << c.samples << " samples";
    }
    // The merge dialog's cells, its numbers too, sort as the texts they show.
    const MergeMp3RowTexts mp3 = MakeMergeMp3RowTexts(2, Sound(44100, 100, 1));
    EXPECT_EQ(mp3,
        (MergeMp3RowTexts{TextCell("2"), TextCell("intro_001.mp3"), TextCell("00:00:01"),
            TextCell("44.1 kHz"), TextCell("Mono"), TextCell("16"),
            TextCell("/music/intro_001.mp3")}));

    SourceFile source;
    source.path = "/flash/intro.swf";
    source.outputs = {Sound(1, 1), Sound(1, 1)};
    EXPECT_EQ(MakeMergeSourceRowTexts(4, source),
        (MergeSourceRowTexts{TextCell("4"), TextCell("intro.swf"), TextCell("2 Sound(s)"),
            TextCell("/flash/intro.swf")}));
    // An archive's entry, as the main window names it.
    source.path = "/flash/pack.zip";
    source.entry = ArchiveEntry{"games/intro.swf", 1, 100, SourceKind::Swf, ""};
    EXPECT_EQ(MakeMergeSourceRowTexts(1, source)[kMergeSourceFile].text,
        "pack.zip \u203A games/intro.swf");
    EXPECT_EQ(MakeMergeSourceRowTexts(1, source)[kMergeSourcePath].text,
        "/flash/pack.zip \u203A games/intro.swf");
}

TEST(RowTextsTest, SourceRowsOfAMovieWithoutFrameRateHaveNoLength)
{
    SourceDetails details;
    details.version = 8;
    details.movie = {640, 480, 0, 300, 8};
    EXPECT_EQ(TextsOf(MakeSourceRowTexts(1, "/a/b.swf", details)),
        (std::array<std::string, kSourceColumnCount>{
            "1", "b.swf", "", "8", "640 x 480", "00:00", "0 Hz", "300", "/a/b.swf"}));
}

} // namespace
} // namespace wavelory
