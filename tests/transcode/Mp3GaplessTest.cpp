// MP3s encoded with LAME's Info frame: what a gapless decoder gives back is
// the sound, and the sink's record says exactly that many samples; without
// the frame, the record counts every frame's samples as before.
#include "core/codecs/Mp3Frames.h"
#include "core/common/File.h"
#include "core/transcode/Mp3InfoFrame.h"
#include "core/transcode/Mp3Sink.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::Mp3Trim;
using test::TempFolder;

struct Encoded {
    WrittenSound written;
    Bytes bytes;
};

// `frames` frames of a tone through an MP3 sink into a fresh file, after
// `prefix` bytes already in it.
Encoded Encode(std::uint32_t rate, unsigned channels, std::size_t frames, bool gapless,
    const Bytes& prefix = {})
{
    TempFolder folder;
    const std::string path = folder / "out.mp3";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file && file->Write(prefix.data(), prefix.size()));
    Encoded encoded;
    {
        Mp3Sink sink(*file, 0, gapless);
        Bytes pcm;
        for (const std::int16_t sample :
            test::Sines(frames, static_cast<int>(channels), static_cast<int>(rate), {440, 660}))
            test::AppendU16(pcm, static_cast<std::uint16_t>(sample));
        EXPECT_TRUE(sink.Begin({rate, channels, 16}));
        EXPECT_TRUE(sink.Write(pcm));
        EXPECT_TRUE(sink.Finish());
        encoded.written = sink.Written();
    }
    file->Close();
    encoded.bytes = test::ReadWholeFile(path);
    return encoded;
}

TEST(Mp3GaplessTest, RecordCountsWhatADecoderGivesBack)
{
    const struct {
        std::uint32_t rate;
        unsigned channels;
        std::size_t frames;
    } cases[] = {
        {22050, 1, 1}, // less than one frame
        {22050, 1, 22050}, {44100, 2, 1152 * 3}, // whole frames
        {44100, 2, 44101}, {11025, 2, 5000}, {5512, 1, 3333}, // resampled up to 11025 Hz
        {8000, 1, 12345}, // to 11025 Hz
        {16000, 2, 7777}, // to 22050 Hz
        {48000, 1, 48000}, // down to 44100 Hz
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
            std::to_string(c.frames) + " frames");
        const Encoded gapless = Encode(c.rate, c.channels, c.frames, true);
        const std::optional<test::ReferenceDecoding> trimmed =
            test::DecodeMp3WithMpg123(gapless.bytes, Mp3Trim::Gapless);
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(gapless.written.frames, trimmed->sampleCount);
        EXPECT_EQ(gapless.written.sampleRate, trimmed->sampleRate);
        EXPECT_EQ(gapless.written.channels, trimmed->channels);
        if (gapless.written.sampleRate == c.rate) {
            EXPECT_EQ(gapless.written.frames, c.frames); // the sound, no more, no less
        }

        const Encoded whole = Encode(c.rate, c.channels, c.frames, false);
        const std::optional<test::ReferenceDecoding> untrimmed =
            test::DecodeMp3WithMpg123(whole.bytes, Mp3Trim::Whole);
        ASSERT_TRUE(untrimmed);
        EXPECT_EQ(whole.written.frames, untrimmed->sampleCount);
        EXPECT_GT(whole.written.frames, gapless.written.frames);
        // The Info frame takes the place of a frame LAME left empty: the
        // audio frames after it are those of the file without it.
        ASSERT_GT(gapless.bytes.size(), whole.bytes.size());
        EXPECT_TRUE(std::equal(whole.bytes.begin(), whole.bytes.end(),
            gapless.bytes.end() - static_cast<std::ptrdiff_t>(whole.bytes.size())));
    }
}

// The Info frame goes where the sink began writing, not at the file's start.
TEST(Mp3GaplessTest, InfoFrameGoesWhereTheSinkBegan)
{
    const Bytes prefix(100, 0x55);
    const Encoded encoded = Encode(22050, 1, 10000, true, prefix);
    ASSERT_GT(encoded.bytes.size(), 200u);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), encoded.bytes.begin()));
    const Bytes mp3(encoded.bytes.begin() + 100, encoded.bytes.end());
    const std::optional<test::ReferenceDecoding> trimmed =
        test::DecodeMp3WithMpg123(mp3, Mp3Trim::Gapless);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->sampleCount, 10000u);
    EXPECT_EQ(encoded.written.frames, 10000u);
}

// At every rate and channel count the Info frame is one whole frame of the
// stream's version that frame counters leave out, as they do LAME's own.
TEST(Mp3GaplessTest, InfoFrameIsAFrameOfItsStream)
{
    EXPECT_EQ(LameCrc16(0, Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xBB3D);
    for (const std::uint32_t rate :
        {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
        for (const bool mono : {true, false}) {
            SCOPED_TRACE(std::to_string(rate) + (mono ? " Hz mono" : " Hz stereo"));
            Mp3InfoFacts facts;
            facts.sampleRate = rate;
            facts.mono = mono;
            const Bytes frame = MakeMp3InfoFrame(facts);
            ASSERT_EQ(frame.size(), Mp3InfoFrameSize(rate, mono));
            const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(frame);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->length, frame.size());
            EXPECT_EQ(header->sampleRate, rate);
            EXPECT_EQ(header->channels, mono ? 1 : 2);
            Mp3FrameCounter counter;
            counter.Feed(test::Joined({frame, frame}));
            counter.Finish();
            EXPECT_EQ(counter.frames(), 1u);
        }
    }
    EXPECT_EQ(Mp3InfoFrameSize(44000, true), 0u);
}

} // namespace
} // namespace wavelory
