/*
 * Runs TranscodeToMp3 and TranscodeToWav end to end on files written into a fresh TempFolder: WAV
 * of 8 and 16 bits, a six-channel ADTS stream, an MP3 and bytes no decoder takes. Each run reports
 * to a RecordingProgress, whose stages, positions and cancel point the tests read back. Results
 * are judged from the bytes on disk: MP3 frame headers walked one by one, WAV header fields at
 * fixed offsets, and samples read back with WavSamples. Listing the folder afterwards shows that
 * failed, cancelled or refused runs leave nothing behind. BestAlignment finds the delay that lines
 * a round-tripped tone up with its source.
 */
#include "core/transcode/Transcode.h"

#include "core/common/FileSystem.h"
#include "core/transcode/DecodedAudioSource.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace wavelory {
namespace {

using test::RecordingProgress;
using test::TempFolder;

// Takes every 16-bit sample after a fixed 44-byte header, so it only fits WAVs whose data chunk
// starts at byte 44; a trailing odd byte is dropped by the i + 1 bound.
std::vector<std::int16_t> WavSamples(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = test::ReadWholeFile(path);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// The rate, bitrate and channel mode come from the source's rate and
// channels; six channels count as stereo.
TEST(TranscodeTest, Mp3SettingsFollowTheSource)
{
    TempFolder folder;
    // The six-channel source is one ADTS stream written once, since a WAV is only written for
    // cases of one or two channels.
    const std::string sixChannels =
        folder.WriteFile("six.aac", test::AdtsStream({2, 3 /* 48000 */, 6, false}, 30));
    const struct {
        int rate;
        int channels;
        int outputRate;
        int kbps;
    } cases[] = {
        {44100, 2, 44100, 128},
        {22050, 1, 22050, 48},
        {8000, 1, 11025, 24},
        {11025, 2, 11025, 48},
        {16000, 2, 22050, 64},
        {48000, 1, 44100, 96},
        {48000, 6, 44100, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        std::string input = sixChannels;
        // Cases of one or two channels get half a second of two sines at the case's rate,
        // rewriting input.wav each round.
        if (c.channels <= 2) {
            input = folder / "input.wav";
            ASSERT_TRUE(test::WriteWav16(input,
                test::Sines(static_cast<std::size_t>(c.rate) / 2, c.channels, c.rate, {440, 700}),
                c.channels, c.rate));
        }
        const std::string output = folder / "output.mp3";
        RecordingProgress progress;
        std::int32_t outputRate = 0;
        ASSERT_TRUE(TranscodeToMp3(input, output, &outputRate, progress));
        // The rate comes back through the pointer; per the table 8000 Hz becomes 11025, 16000
        // becomes 22050 and 48000 becomes 44100.
        EXPECT_EQ(outputRate, c.outputRate);

        const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(output));
        ASSERT_EQ(walk.error, "");
        for (const test::Mp3FrameHeader& frame : walk.frames) {
            ASSERT_EQ(frame.sampleRate, c.outputRate);
            ASSERT_EQ(frame.bitrate, c.kbps);
            // A source of two or more channels, the six-channel one included, must give joint
            // stereo in every frame.
            ASSERT_EQ(frame.channelMode, c.channels >= 2 ? 1 : 3); // joint stereo or mono
        }
        // Removed before the next case, as the transcoder refuses an output name that already
        // exists.
        ASSERT_TRUE(files::Remove(output));
    }
}

// Progress is counted in decoded bytes: the stage starts with the source's
// length and the last position reported is that length, never going back.
TEST(TranscodeTest, ProgressEndsAtTheStageTotal)
{
    TempFolder folder;
    const std::string input = folder / "input.wav";
    constexpr std::size_t kFrames = 10000;
    ASSERT_TRUE(test::WriteWav16(input, test::Sines(kFrames, 2, 22050, {440}), 2, 22050));
    for (const bool toMp3 : {true, false}) {
        SCOPED_TRACE(toMp3);
        RecordingProgress progress;
        const std::string output = folder / (toMp3 ? "out.mp3" : "out.wav");
        ASSERT_TRUE(toMp3 ? TranscodeToMp3(input, output, nullptr, progress)
                          : TranscodeToWav(input, output, progress));
        ASSERT_EQ(progress.stages.size(), 1u);
        const RecordingProgress::Stage& stage = progress.stages[0];
        EXPECT_EQ(stage.caption, toMp3 ? "Converting to MP3..." : "Converting to WAV...");
        // 10000 frames of 16-bit stereo at 4 bytes a frame make a total of 40000.
        EXPECT_EQ(stage.total, kFrames * 4);
        // Blocks are 1152 frames, so (10000 + 1151) / 1152 = 9 blocks and 11 positions are
        // expected in all.
        ASSERT_FALSE(stage.positions.empty());
        EXPECT_EQ(stage.positions.front(), 0u);
        EXPECT_EQ(stage.positions.back(), stage.total);
        EXPECT_TRUE(std::is_sorted(stage.positions.begin(), stage.positions.end()));
        // One report before the blocks, one per block, one at the end.
        EXPECT_EQ(stage.positions.size(), 2 + (kFrames + 1151) / 1152);
    }
}

// Cancel before the first block and in the middle: false, no output left,
// the input untouched.
TEST(TranscodeTest, CancelLeavesNoOutput)
{
    TempFolder folder;
    const std::string input = folder / "input.wav";
    ASSERT_TRUE(test::WriteWav16(input, test::Sines(20000, 1, 11025, {440}), 1, 11025));
    const std::vector<std::uint8_t> before = test::ReadWholeFile(input);
    // With 0 reports the report made before the loop is still recorded, hence max(reports, 1);
    // 20000 frames make 18 blocks of 1152, so cancelling after 5 falls mid-stream.
    for (const std::size_t reports : {0, 1, 5}) {
        for (const bool toMp3 : {true, false}) {
            SCOPED_TRACE(testing::Message() << reports << (toMp3 ? " mp3" : " wav"));
            RecordingProgress progress;
            progress.CancelAfter(reports);
            // The same name serves every round only because a cancelled run leaves no file under
            // it.
            const std::string output = folder / "out";
            EXPECT_FALSE(toMp3 ? TranscodeToMp3(input, output, nullptr, progress)
                               : TranscodeToWav(input, output, progress));
            EXPECT_FALSE(files::Exists(output));
            // Reports stop once the flag is seen: the first report comes
            // before the loop, then one per block read.
            EXPECT_EQ(progress.stages.at(0).positions.size(), std::max<std::size_t>(reports, 1));
        }
    }
    // Nothing but the input is left in the folder, so no partial or temporary output survives a
    // cancel.
    EXPECT_EQ(test::ReadWholeFile(input), before);
    EXPECT_EQ(folder.List(), std::vector<std::string>{"input.wav"});
}

TEST(TranscodeTest, FailuresLeaveNoOutput)
{
    TempFolder folder;
    // 5000 bytes of one repeated value, which neither transcode may accept as audio.
    const std::string garbage =
        folder.WriteFile("garbage.mp3", std::vector<std::uint8_t>(5000, 0x11));
    const std::string good = folder / "good.wav";
    ASSERT_TRUE(test::WriteWav16(good, test::Sines(1000, 1, 8000, {440}), 1, 8000));
    const struct {
        std::string input;
        std::string output;
    } cases[] = {
        {garbage, folder / "out"},
        {folder / "missing.wav", folder / "out"},
        {good, folder / "no-folder/out"},
    };
    // Each bad case is tried through both transcodes, and neither may leave a file at the output
    // path.
    for (const auto& c : cases) {
        RecordingProgress progress;
        EXPECT_FALSE(TranscodeToMp3(c.input, c.output, nullptr, progress)) << c.input;
        EXPECT_FALSE(TranscodeToWav(c.input, c.output, progress)) << c.input;
        EXPECT_FALSE(files::Exists(c.output));
    }
}

// Output names are chosen free, but a file can take one before the
// transcoder gets there: that file is never replaced, nor removed on failure.
TEST(TranscodeTest, NeverReplacesWhatHasTheOutputName)
{
    TempFolder folder;
    const std::string input = folder / "input.wav";
    ASSERT_TRUE(test::WriteWav16(input, test::Sines(2000, 1, 11025, {440}), 1, 11025));
    const std::vector<std::uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    const std::string taken = folder.WriteFile("taken", theirs);
    const std::string dangling = folder / "dangling";
    // The link points at a name that does not exist, so opening the link to write would create
    // that target; the listing at the end checks it was not.
    std::filesystem::create_symlink(folder / "nowhere", dangling);
    for (const bool toMp3 : {true, false}) {
        for (const std::string& output : {taken, dangling}) {
            SCOPED_TRACE(output + (toMp3 ? " mp3" : " wav"));
            RecordingProgress progress;
            EXPECT_FALSE(toMp3 ? TranscodeToMp3(input, output, nullptr, progress)
                               : TranscodeToWav(input, output, progress));
        }
    }
    EXPECT_EQ(test::ReadWholeFile(taken), theirs);
    EXPECT_EQ(std::filesystem::read_symlink(dangling), folder / "nowhere");
    // Only the input, the link and the other file remain: no link target was created and no output
    // was left.
    EXPECT_EQ(folder.List(), std::vector<std::string>({"dangling", "input.wav", "taken"}));
}

// 8-bit audio is widened as (value - 128) * 256; a stereo WAV of n frames is
// 44 + 4n bytes with sizes 36 + 4n and 4n.
TEST(TranscodeTest, WavOutputIsSixteenBit)
{
    TempFolder folder;
    std::vector<std::uint8_t> eightBit;
    // Every 8-bit value once, so the widened file has 256 samples: 0 gives -32768, 128 gives 0,
    // 255 gives 32512.
    for (int value = 0; value < 256; ++value)
        eightBit.push_back(static_cast<std::uint8_t>(value));
    const std::string mono8 = folder / "mono8.wav";
    ASSERT_TRUE(test::WriteWav8(mono8, eightBit, 1, 8000));
    RecordingProgress progress;
    ASSERT_TRUE(TranscodeToWav(mono8, folder / "mono16.wav", progress));
    const std::vector<std::int16_t> widened = WavSamples(folder / "mono16.wav");
    ASSERT_EQ(widened.size(), 256u);
    for (int value = 0; value < 256; ++value)
        ASSERT_EQ(widened[static_cast<std::size_t>(value)], (value - 128) * 256);

    constexpr std::uint32_t kFrames = 3001;
    // The name ends in .mp3 but WriteWav16 puts WAV data there, and the transcode must still
    // succeed, so the input is read by its content.
    const std::string stereo = folder / "stereo.mp3";
    ASSERT_TRUE(test::WriteWav16(stereo, test::Sines(kFrames, 2, 32000, {440, 660}), 2, 32000));
    ASSERT_TRUE(TranscodeToWav(stereo, folder / "stereo.wav", progress));
    const std::vector<std::uint8_t> bytes = test::ReadWholeFile(folder / "stereo.wav");
    // For 3001 frames: 44 + 12004 = 12048 bytes, RIFF size 36 + 12004 = 12040 at offset 4, data
    // size 12004 at offset 40, channels at 22 and rate at 24.
    ASSERT_EQ(bytes.size(), 44 + 4 * kFrames);
    EXPECT_EQ(test::U32At(bytes, 4), 36 + 4 * kFrames);
    EXPECT_EQ(test::U32At(bytes, 40), 4 * kFrames);
    EXPECT_EQ(test::U16At(bytes, 22), 2); // channels
    EXPECT_EQ(test::U32At(bytes, 24), 32000u);
}

// MP3 to WAV keeps the stream's own rate and every decoded sample.
TEST(TranscodeTest, Mp3ToWavKeepsEverySample)
{
    TempFolder folder;
    for (const int rate : {11025, 22050, 44100}) {
        SCOPED_TRACE(rate);
        const std::string mp3 = folder / "in.mp3";
        ASSERT_TRUE(test::WriteMp3(
            mp3, test::Sines(static_cast<std::size_t>(rate), 1, rate, {440}), 1, rate, 32));
        // The length is taken as decoded PCM bytes, since the WAV must be exactly the 44-byte
        // header plus it.
        DecodedAudioSource source;
        ASSERT_TRUE(source.Open(mp3));
        const std::uint64_t length = source.GetLength();
        source.Close();

        RecordingProgress progress;
        const std::string wav = folder / ("out" + std::to_string(rate) + ".wav");
        ASSERT_TRUE(TranscodeToWav(mp3, wav, progress));
        const std::vector<std::uint8_t> bytes = test::ReadWholeFile(wav);
        EXPECT_EQ(bytes.size(), 44 + length);
        EXPECT_EQ(test::U32At(bytes, 24), static_cast<std::uint32_t>(rate));
    }
}

// The delay, in frames, that lines `output` up best with `input`, and the
// correlation there.
std::pair<std::size_t, double> BestAlignment(
    const std::vector<std::int16_t>& output, const std::vector<std::int16_t>& input, int channels)
{
    // Only the first half of the input is compared, so that windows shifted by a delay still fit
    // in the output.
    const std::size_t compare = input.size() / 2;
    std::pair<std::size_t, double> best{0, 0};
    const auto perFrame = static_cast<std::size_t>(channels);
    // Delay counts frames, scaled by channels into an offset into the interleaved samples; the
    // search stops at 3000 frames or when the window would pass the output's end.
    for (std::size_t delay = 0; delay < 3000 && delay * perFrame + compare <= output.size();
         ++delay) {
        const double correlation =
            test::Correlation(output.data() + delay * perFrame, input.data(), compare);
        // Starting from correlation 0, only positive correlations are recorded; if none is
        // positive the result stays at delay 0 with correlation 0.
        if (correlation > best.second)
            best = {delay, correlation};
    }
    return best;
}

// A tone through WAV -> MP3 -> WAV comes back as the same tone once the
// encoder's delay is allowed for, from 16-bit stereo and from 8-bit mono.
TEST(TranscodeTest, RoundTripKeepsTheSignal)
{
    TempFolder folder;
    constexpr int kRate = 44100;
    const std::vector<std::int16_t> stereo = test::Sines(kRate, 2, kRate, {440, 1250}, 10000);
    ASSERT_TRUE(test::WriteWav16(folder / "stereo.wav", stereo, 2, kRate));
    const std::vector<std::int16_t> mono = test::Sines(kRate / 2, 1, kRate / 2, {300}, 100 * 256);
    std::vector<std::uint8_t> mono8;
    for (std::int16_t sample : mono)
        mono8.push_back(static_cast<std::uint8_t>(sample / 256 + 128));
    ASSERT_TRUE(test::WriteWav8(folder / "mono8.wav", mono8, 1, kRate / 2));

    const struct {
        std::string input;
        const std::vector<std::int16_t>& samples;
        int channels;
    } cases[] = {{folder / "stereo.wav", stereo, 2}, {folder / "mono8.wav", mono, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        RecordingProgress progress;
        const std::string mid = c.input + ".mp3";
        const std::string out = c.input + ".out.wav";
        ASSERT_TRUE(TranscodeToMp3(c.input, mid, nullptr, progress));
        ASSERT_TRUE(TranscodeToWav(mid, out, progress));
        const std::vector<std::int16_t> output = WavSamples(out);
        // BestAlignment reads half the input's length of samples at each delay, so the output must
        // be at least as long as the input.
        ASSERT_GE(output.size(), c.samples.size());
        const auto [delay, correlation] = BestAlignment(output, c.samples, c.channels);
        // Only the best correlation over all delays counts, so the encoder's delay and any padding
        // do not lower it.
        EXPECT_GT(correlation, 0.98) << "delay " << delay;
    }
}

} // namespace
} // namespace wavelory
