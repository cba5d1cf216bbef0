#include "core/transcode/WavSink.h"

#include "core/common/File.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::U16At;
using test::U32At;

struct Sunk {
    bool finished = false;
    WrittenSound written;
    Bytes file;
};

Sunk Sink(
    const PcmFormat& format, const Bytes& frames, std::uint64_t maxDataBytes = kWavMaxDataSize)
{
    test::TempFolder folder;
    const std::string path = folder / "out.wav";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    Sunk sunk;
    WavSink sink(*file, maxDataBytes);
    sunk.finished = sink.Begin(format) && sink.Write(frames) && sink.Finish();
    sunk.written = sink.Written();
    file->Close();
    sunk.file = test::ReadWholeFile(path);
    return sunk;
}

Bytes Counting(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// 8- and 16-bit PCM of one or two channels goes out as it came, behind a
// header whose sizes and fields say so, and the sink's own count is what a
// reader of the header finds.
TEST(WavSinkTest, WritesPcmAsItComesAndCountsIt)
{
    const struct {
        PcmFormat format;
        std::size_t frames;
    } cases[] = {
        {{5512, 1, 8}, 551}, // an odd data size: no pad byte follows
        {{22050, 2, 8}, 300},
        {{44100, 1, 16}, 1000},
        {{11025, 2, 16}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.sampleRate << " " << c.format.channels);
        const Bytes data = Counting(c.frames * c.format.FrameBytes());
        const Sunk sunk = Sink(c.format, data);
        ASSERT_TRUE(sunk.finished);
        ASSERT_EQ(sunk.file.size(), kWavHeaderSize + data.size());
        EXPECT_EQ(U32At(sunk.file, 4), 36 + data.size());
        EXPECT_EQ(U16At(sunk.file, 22), c.format.channels);
        EXPECT_EQ(U32At(sunk.file, 24), c.format.sampleRate);
        EXPECT_EQ(U16At(sunk.file, 34), c.format.bitsPerSample);
        EXPECT_EQ(U32At(sunk.file, 40), data.size());
        EXPECT_EQ(Bytes(sunk.file.begin() + kWavHeaderSize, sunk.file.end()), data);
        EXPECT_EQ(sunk.written.format, OutputFormat::Wav);
        EXPECT_EQ(sunk.written.sampleRate, c.format.sampleRate);
        EXPECT_EQ(sunk.written.channels, c.format.channels);
        EXPECT_EQ(sunk.written.bitsPerSample, c.format.bitsPerSample);
        EXPECT_EQ(sunk.written.frames, c.frames);
        EXPECT_TRUE(sunk.written.warning.empty());
    }
}

// Of more than two channels the first two are kept, as 16 bits.
TEST(WavSinkTest, KeepsTheFirstTwoOfMoreChannels)
{
    Bytes six;
    for (std::uint16_t frame = 0; frame < 3; ++frame)
        for (std::uint16_t channel = 0; channel < 6; ++channel)
            test::AppendU16(six, static_cast<std::uint16_t>(frame * 10 + channel));
    const Sunk sunk = Sink({48000, 6, 16}, six);
    ASSERT_TRUE(sunk.finished);
    EXPECT_EQ(sunk.written.channels, 2);
    EXPECT_EQ(sunk.written.frames, 3u);
    const Bytes data(sunk.file.begin() + kWavHeaderSize, sunk.file.end());
    EXPECT_EQ(data, Bytes({0, 0, 1, 0, 10, 0, 11, 0, 20, 0, 21, 0}));
}

// Past the data limit the rest is left out, in whole frames, with a warning:
// what fits stays, and the count says what stays.
TEST(WavSinkTest, ALongSoundIsCutAtTheLimitWithAWarning)
{
    for (const std::size_t frames : {1000u, 1001u}) {
        SCOPED_TRACE(frames);
        const Sunk sunk = Sink({8000, 2, 16}, Counting(frames * 4), 4002);
        ASSERT_TRUE(sunk.finished);
        EXPECT_EQ(sunk.written.frames, 1000u);
        EXPECT_EQ(U32At(sunk.file, 40), 4000u);
        EXPECT_EQ(sunk.written.warning.empty(), frames == 1000);
    }
}

} // namespace
} // namespace wavelory
