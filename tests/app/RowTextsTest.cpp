/*
 * Tests the cell texts and sort values of rows in the main window's output and source lists and in
 * the merge dialog's lists. Each Make...RowTexts builds one row from a number and a sound, source
 * or details record. The cases show lengths in whole seconds rounded down, with the merge dialog
 * showing at least one second. WholeSeconds is checked on its own edge cases.
 */
#include "app/RowTexts.h"

#include "tests/app/CellTexts.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::TextsOf;

// Builds a 16-bit sound record at a fixed path; format and onDisk default to an MP3 that was
// written.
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
    // 485099 samples at 44100 Hz are 10.9999 seconds, shown as 00:10.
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
    // 6001 seconds stay in minutes, 100:01, rather than turning into hours.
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
    // A zero count, a zero rate, or 44099 samples at 44100 Hz still show one second. 3661000
    // samples at 1000 Hz are 3661 seconds, 01:01:01.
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
    // Two outputs give the count text; what they hold does not matter.
    source.outputs = {Sound(1, 1), Sound(1, 1)};
    EXPECT_EQ(MakeMergeSourceRowTexts(4, source),
        (MergeSourceRowTexts{TextCell("4"), TextCell("intro.swf"), TextCell("2 Sound(s)"),
            TextCell("/flash/intro.swf")}));
    // An archive's entry, as the main window names it.
    source.path = "/flash/pack.zip";
    source.entry = ArchiveEntry{"games/intro.swf", 1, 100, SourceKind::Swf, ""};
    // The file column joins the archive's file name and the entry path with a right-pointing angle
    // mark; the path column starts from the archive's full path.
    EXPECT_EQ(MakeMergeSourceRowTexts(1, source)[kMergeSourceFile].text,
        "pack.zip \u203A games/intro.swf");
    EXPECT_EQ(MakeMergeSourceRowTexts(1, source)[kMergeSourcePath].text,
        "/flash/pack.zip \u203A games/intro.swf");
}

// One length as each list meets it: a movie's frames at its 8.8 frame
// rate, a video's duration, a sound's samples at its rate. Each list shows
// the whole seconds, rounded down; the merge dialog shows one second rather
// than none.
TEST(RowTextsTest, EveryListRoundsLengthsDownToWholeSeconds)
{
    const struct {
        const char* name;
        std::uint32_t frames;
        std::uint16_t frameRate; // 8.8 fixed point
        double duration;
        std::uint32_t samples;
        std::uint32_t sampleRate;
        const char* list;
        const char* merge;
    } cases[] = {
        {"299.96 s", 7499, 25 << 8, 299.96, 13228236, 44100, "04:59", "00:04:59"},
        {"300 s", 7500, 25 << 8, 300, 13230000, 44100, "05:00", "00:05:00"},
        {"0.4 s", 10, 25 << 8, 0.4, 17640, 44100, "00:00", "00:00:01"},
        // 29.97 frames a second are 29 + 248/256: not 29, nor 30.
        {"300.01 s at 29.97 fps", 8991, 0x1DF8, 300.01, 13230441, 44100, "05:00", "00:05:00"},
        {"299.92 s at 12.5 fps", 3749, 0x0C80, 299.92, 6613236, 22050, "04:59", "00:04:59"},
        {"an hour", 90000, 25 << 8, 3600, 158760000, 44100, "60:00", "01:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceDetails movie;
        // The 8.8 rate is split into its whole part and its fraction, which are separate fields of
        // the movie info. For 0x1DF8 these are 29 and 248, about 29.97 frames a second, so 8991
        // frames last just over 300 seconds.
        movie.movie = {550, 400, static_cast<std::uint32_t>(c.frameRate >> 8), c.frames, 10,
            static_cast<std::uint8_t>(c.frameRate & 0xFF)};
        EXPECT_EQ(MakeSourceRowTexts(1, "/a.swf", movie)[kSourceLength].text, c.list);
        SourceDetails video;
        video.kind = SourceKind::Flv;
        // A video's length comes from its metadata duration in seconds.
        video.video.metadata.emplace().duration = c.duration;
        EXPECT_EQ(MakeSourceRowTexts(1, "/a.flv", video)[kSourceLength].text, c.list);
        const ExtractedSound sound = Sound(c.sampleRate, c.samples);
        EXPECT_EQ(MakeOutputRowTexts(1, sound)[kOutputLength].text, c.list);
        EXPECT_EQ(MakeMergeMp3RowTexts(1, sound)[kMergeMp3Time].text, c.merge);
    }

    const struct {
        double seconds;
        std::uint64_t whole;
    } durations[] = {{0.999, 0}, {1, 1}, {-3, 0}, {std::nan(""), 0}, {1e30, UINT64_MAX}};
    for (const auto& d : durations)
        EXPECT_EQ(WholeSeconds(d.seconds), d.whole) << d.seconds;
}

TEST(RowTextsTest, SourceRowsOfAMovieWithoutFrameRateHaveNoLength)
{
    SourceDetails details;
    details.version = 8;
    // A frame rate of zero leaves the length at 00:00 and the rate at 0 Hz, while the frame count
    // still shows.
    details.movie = {640, 480, 0, 300, 8};
    EXPECT_EQ(TextsOf(MakeSourceRowTexts(1, "/a/b.swf", details)),
        (std::array<std::string, kSourceColumnCount>{
            "1", "b.swf", "", "8", "640 x 480", "00:00", "0 Hz", "300", "/a/b.swf"}));
}

} // namespace
} // namespace wavelory
