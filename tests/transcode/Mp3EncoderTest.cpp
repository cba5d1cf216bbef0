/*
 * Checks Mp3Encoder around LAME: setters hold their values in range, Close and the encoding calls
 * do nothing or report failure on an encoder that is not open, Open refuses a path that already
 * names a file or a dangling link, and a finished file holds only MPEG audio frames. The order of
 * use these tests follow is Open, the setters, InitParams, then EncodeInterleaved, with Close or
 * the destructor ending the file.
 */
#include "core/transcode/Mp3Encoder.h"

#include "tests/support/Mp3Frames.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace wavelory {
namespace {

using test::TempFolder;

// Out-of-range settings are brought into range before LAME sees them.
TEST(Mp3EncoderTest, SettersKeepTheirBounds)
{
    TempFolder folder;
    Mp3Encoder encoder;
    ASSERT_TRUE(encoder.Open(folder / "bounds.mp3"));
    const struct {
        int kbps;
        int expected;
    } bitrates[] = {{4, 8}, {8, 8}, {128, 128}, {320, 320}, {448, 320}};
    for (const auto& b : bitrates) {
        // 4 kbps rises to the floor of 8 and 448 falls to the ceiling of 320; SetBitrate is
        // expected to move the minimum VBR bitrate to the same value.
        encoder.SetBitrate(b.kbps);
        EXPECT_EQ(encoder.GetBitrate(), b.expected) << b.kbps;
        EXPECT_EQ(encoder.GetMinimumVbrBitrate(), b.expected) << b.kbps;
    }
    const struct {
        int mode;
        int expected;
    } modes[] = {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& m : modes) {
        encoder.SetMode(m.mode);
        EXPECT_EQ(encoder.GetMode(), m.expected) << m.mode;
    }
    const struct {
        int channels;
        int expected;
    } channelCounts[] = {{0, 1}, {1, 1}, {2, 2}, {6, 2}};
    for (const auto& c : channelCounts) {
        encoder.SetChannels(c.channels);
        EXPECT_EQ(encoder.GetChannels(), c.expected) << c.channels;
    }
}

TEST(Mp3EncoderTest, CloseWithoutOpenOrTwiceDoesNothing)
{
    Mp3Encoder never;
    never.Close();
    never.Close();
    EXPECT_FALSE(never.IsOpen());
    // With no file open, InitParams and EncodeInterleaved report failure instead of acting; 4 is
    // the frame count passed with an 8-sample buffer.
    EXPECT_FALSE(never.InitParams());
    const std::int16_t samples[8] = {};
    EXPECT_FALSE(never.EncodeInterleaved(samples, 4));

    TempFolder folder;
    Mp3Encoder encoder;
    // A failed Open, here into a folder that does not exist, still lets the same encoder Open
    // another path.
    EXPECT_FALSE(encoder.Open(folder / "no-such-folder/x.mp3"));
    ASSERT_TRUE(encoder.Open(folder / "twice.mp3"));
    encoder.Close();
    encoder.Close();
    EXPECT_FALSE(encoder.IsOpen());
}

// The name was free when it was chosen; a file that took it since is kept.
TEST(Mp3EncoderTest, NeverReplacesWhatHasTheName)
{
    TempFolder folder;
    const std::vector<std::uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    const std::string taken = folder.WriteFile("taken.mp3", theirs);
    // A link to a missing file: opening through it would create nowhere.mp3, which the listing at
    // the end shows never appears.
    std::filesystem::create_symlink(folder / "nowhere.mp3", folder / "dangling.mp3");
    Mp3Encoder encoder;
    EXPECT_FALSE(encoder.Open(taken));
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_FALSE(encoder.Open(folder / "dangling.mp3"));
    encoder.Close();
    EXPECT_EQ(test::ReadWholeFile(taken), theirs);
    // Only the two names made above are listed, so neither refused Open left a file behind.
    EXPECT_EQ(folder.List(), std::vector<std::string>({"dangling.mp3", "taken.mp3"}));
}

// Silence, mono and stereo, MPEG 1 and 2: the file is MPEG audio frames from
// the first byte to the last, with no tag and no Info/Xing frame.
TEST(Mp3EncoderTest, WritesOnlyAudioFrames)
{
    TempFolder folder;
    const struct {
        int channels;
        int rate;
        int kbps;
    } cases[] = {{1, 22050, 48}, {2, 44100, 128}, {1, 11025, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = folder / ("silence" + std::to_string(c.rate) + ".mp3");
        {
            Mp3Encoder encoder;
            ASSERT_TRUE(encoder.Open(path));
            encoder.SetChannels(c.channels);
            encoder.SetInputRate(c.rate);
            encoder.SetWriteInfoFrame(false);
            encoder.SetBitrate(c.kbps);
            encoder.SetOutputRate(c.rate);
            encoder.SetMode(c.channels == 2 ? 1 : 3);
            ASSERT_TRUE(encoder.InitParams());
            // 1152 sample frames per call, times the channel count because samples are
            // interleaved; 20 calls give 23040 frames per channel.
            const std::vector<std::int16_t> silence(1152 * static_cast<std::size_t>(c.channels));
            for (int block = 0; block < 20; ++block)
                ASSERT_TRUE(encoder.EncodeInterleaved(silence.data(), 1152));
        } // the destructor flushes and closes
        const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(path));
        // An empty error means the walk found frames end to end; each must then carry the rate,
        // bitrate and channel mode that were set.
        ASSERT_EQ(walk.error, "");
        for (const test::Mp3FrameHeader& frame : walk.frames) {
            ASSERT_EQ(frame.sampleRate, c.rate);
            ASSERT_EQ(frame.bitrate, c.kbps);
            ASSERT_EQ(frame.channelMode == 3, c.channels == 1);
        }
    }
}

} // namespace
} // namespace wavelory
