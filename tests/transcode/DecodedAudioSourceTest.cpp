#include "core/transcode/DecodedAudioSource.h"

#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace wavelory {
namespace {

using test::TempFolder;

constexpr std::size_t kBlock = AudioReader::kBlockFrames;

// Everything a source delivers, block by block, with a check on each block.
struct Delivered {
    std::vector<std::uint8_t> left; // raw bytes of the sample width
    std::vector<std::uint8_t> right;
    std::size_t blocks = 0;
    std::size_t largestBlock = 0;
};

Delivered ReadAll(DecodedAudioSource& source)
{
    Delivered delivered;
    const auto width = static_cast<std::size_t>(source.GetBitsPerSample() / 8);
    // Room for exactly one block, so that an overrun shows under the sanitizer.
    std::vector<std::uint8_t> left(kBlock * width), right(kBlock * width);
    for (;;) {
        const std::size_t frames = source.Read(left.data(), right.data());
        if (frames == 0)
            break;
        ++delivered.blocks;
        delivered.largestBlock = std::max(delivered.largestBlock, frames);
        delivered.left.insert(delivered.left.end(), left.begin(),
            left.begin() + static_cast<std::ptrdiff_t>(frames * width));
        delivered.right.insert(delivered.right.end(), right.begin(),
            right.begin() + static_cast<std::ptrdiff_t>(frames * width));
    }
    return delivered;
}

std::vector<std::uint8_t> Bytes16(
    const std::vector<std::int16_t>& samples, int channels, int channel)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size();
         i += static_cast<std::size_t>(channels)) {
        bytes.push_back(static_cast<std::uint8_t>(samples[i]));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) >> 8));
    }
    return bytes;
}

TEST(DecodedAudioSourceTest, WavDeliversItsOwnSamples)
{
    TempFolder folder;
    constexpr std::size_t kFrames = 3000;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::vector<std::int16_t> samples = test::Sines(kFrames, channels, 8000, {440, 1000});
        const std::string path = folder / ("sixteen" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(test::WriteWav16(path, samples, channels, 8000));

        DecodedAudioSource source;
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(source.GetSampleRate(), 8000);
        EXPECT_EQ(source.GetChannels(), channels);
        EXPECT_EQ(source.GetChannelCount(), channels);
        EXPECT_EQ(source.GetBitsPerSample(), 16);
        EXPECT_EQ(source.GetLength(), kFrames * 2 * static_cast<std::size_t>(channels));
        EXPECT_EQ(source.GetDuration(), 0); // 0.375 s, truncated
        const Delivered delivered = ReadAll(source);
        EXPECT_EQ(delivered.largestBlock, kBlock);
        EXPECT_EQ(delivered.left, Bytes16(samples, channels, 0));
        if (channels == 2) {
            EXPECT_EQ(delivered.right, Bytes16(samples, channels, 1));
        }
        EXPECT_EQ(source.GetPosition(), source.GetLength());
    }

    // 8 bits come as the file's own unsigned bytes, reported as 8 bits.
    std::vector<std::uint8_t> bytes(2 * 1500);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = folder / "eight.wav";
    ASSERT_TRUE(test::WriteWav8(path, bytes, 2, 11025));
    DecodedAudioSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(source.GetBitsPerSample(), 8);
    EXPECT_EQ(source.GetLength(), bytes.size());
    const Delivered delivered = ReadAll(source);
    ASSERT_EQ(delivered.left.size(), 1500u);
    for (std::size_t i = 0; i < 1500; ++i) {
        ASSERT_EQ(delivered.left[i], bytes[2 * i]);
        ASSERT_EQ(delivered.right[i], bytes[2 * i + 1]);
    }
}

TEST(DecodedAudioSourceTest, MonoLeavesTheRightBufferAlone)
{
    TempFolder folder;
    const std::string path = folder / "mono.wav";
    ASSERT_TRUE(test::WriteWav16(path, test::Sines(2000, 1, 8000, {300}), 1, 8000));
    DecodedAudioSource source;
    ASSERT_TRUE(source.Open(path));
    std::vector<std::int16_t> left(kBlock);
    EXPECT_EQ(source.Read(left.data(), nullptr), kBlock);
    std::vector<std::int16_t> right(kBlock, 1234);
    EXPECT_EQ(source.Read(left.data(), right.data()), 2000 - kBlock);
    EXPECT_EQ(right, std::vector<std::int16_t>(kBlock, 1234));
}

// MP3 at the stream's own rate and channels, every MPEG version, with a
// length that is exactly what decoding delivers.
TEST(DecodedAudioSourceTest, Mp3LengthIsExact)
{
    TempFolder folder;
    const struct {
        int rate;
        int channels;
        int kbps;
    } cases[] = {{8000, 1, 16}, {11025, 1, 24}, {22050, 2, 64}, {24000, 1, 48}, {44100, 2, 128},
        {48000, 1, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = folder / (std::to_string(c.rate) + ".mp3");
        const auto frames = static_cast<std::size_t>(c.rate) * 3 / 2;
        ASSERT_TRUE(test::WriteMp3(
            path, test::Sines(frames, c.channels, c.rate, {440, 660}), c.channels, c.rate, c.kbps));

        DecodedAudioSource source;
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(source.GetSampleRate(), c.rate);
        EXPECT_EQ(source.GetChannels(), c.channels);
        EXPECT_EQ(source.GetBitsPerSample(), 16);
        EXPECT_EQ(source.GetDuration(), 1);
        const Delivered delivered = ReadAll(source);
        EXPECT_LE(delivered.largestBlock, kBlock);
        EXPECT_EQ(delivered.left.size() * static_cast<std::size_t>(c.channels), source.GetLength());
        EXPECT_EQ(source.GetPosition(), source.GetLength());
        // The encoder adds its delay and pads the last frame.
        EXPECT_GE(delivered.left.size() / 2, frames);
    }
}

// The decoder is chosen by the content; the extension only breaks ties.
TEST(DecodedAudioSourceTest, ContentDecidesTheDecoder)
{
    TempFolder folder;
    const std::string mp3 = folder / "really-mp3.wav";
    ASSERT_TRUE(test::WriteMp3(mp3, test::Sines(22050, 1, 22050, {440}), 1, 22050, 48));
    const std::string wav = folder / "really-wav.mp3";
    ASSERT_TRUE(test::WriteWav16(wav, test::Sines(800, 2, 16000, {440}), 2, 16000));

    DecodedAudioSource source;
    ASSERT_TRUE(source.Open(mp3));
    EXPECT_EQ(source.GetSampleRate(), 22050);
    ASSERT_TRUE(source.Open(wav));
    EXPECT_EQ(source.GetSampleRate(), 16000);
    EXPECT_EQ(source.GetLength(), 800u * 4);
}

TEST(DecodedAudioSourceTest, RefusesWhatDoesNotDecode)
{
    TempFolder folder;
    std::mt19937 random(4);
    std::vector<std::uint8_t> noise(20000);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random() & 0xDF); // no 0xFF, so no sync anywhere
    const std::string headerOnly = folder / "empty.wav";
    ASSERT_TRUE(test::WriteWav16(headerOnly, {}, 2, 44100));
    const std::string paths[] = {
        folder / "missing.mp3",
        folder.WriteFile("empty.mp3", {}),
        folder.WriteFile("noise.mp3", noise),
        folder.WriteFile("noise.aac", noise),
        folder.WriteFile("noise.wav", noise),
        headerOnly,
        folder.path(),
    };
    for (const std::string& path : paths) {
        DecodedAudioSource source;
        EXPECT_FALSE(source.Open(path)) << path;
        EXPECT_EQ(source.GetLength(), 0u);
        std::int16_t block[kBlock];
        EXPECT_EQ(source.Read(block, block), 0u);
    }
}

// A file cut inside a frame decodes up to the damage and ends there.
TEST(DecodedAudioSourceTest, CutMp3EndsCleanly)
{
    TempFolder folder;
    const std::string whole = folder / "whole.mp3";
    ASSERT_TRUE(test::WriteMp3(whole, test::Sines(44100, 2, 44100, {440, 880}), 2, 44100, 128));
    std::vector<std::uint8_t> bytes = test::ReadWholeFile(whole);
    bytes.resize(bytes.size() / 2 + 77);
    const std::string cut = folder.WriteFile("cut.mp3", bytes);

    DecodedAudioSource source;
    ASSERT_TRUE(source.Open(cut));
    const Delivered delivered = ReadAll(source);
    EXPECT_GT(delivered.left.size(), 0u);
    EXPECT_LE(delivered.left.size() * 2, source.GetLength());
    EXPECT_EQ(source.GetPosition(), delivered.left.size() * 2);
}

std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

std::vector<std::uint8_t> Concatenated(const std::vector<std::vector<std::uint8_t>>& parts)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A stream whose rate and channels change midway (two MP3 sounds joined)
// comes out in the first part's format throughout; mpg123 counts it short
// of what it delivers, and the position stops at the length so that
// progress ends at its total.
TEST(DecodedAudioSourceTest, MixedMp3KeepsTheFirstFormat)
{
    TempFolder folder;
    ASSERT_TRUE(
        test::WriteMp3(folder / "a.mp3", test::Sines(44100, 2, 44100, {440, 660}), 2, 44100, 128));
    ASSERT_TRUE(
        test::WriteMp3(folder / "b.mp3", test::Sines(22050, 1, 22050, {440}), 1, 22050, 48));
    const std::string joined = folder.WriteFile("joined.mp3",
        Concatenated(
            {test::ReadWholeFile(folder / "a.mp3"), test::ReadWholeFile(folder / "b.mp3")}));

    DecodedAudioSource source;
    ASSERT_TRUE(source.Open(joined));
    EXPECT_EQ(source.GetSampleRate(), 44100);
    EXPECT_EQ(source.GetChannels(), 2);
    const Delivered delivered = ReadAll(source);
    // Both seconds, the second resampled to 44100 Hz stereo.
    EXPECT_GE(delivered.left.size() / 2, 2u * 44100);
    EXPECT_EQ(source.GetPosition(), source.GetLength());
}

// Silent ADTS streams of every layout the extractors meet: the channels the
// decoder reports, the first two delivered (six channels in blocks of 384
// frames), and a length of exactly frames x 1024 x channels x 2 bytes.
TEST(DecodedAudioSourceTest, AacReportsWhatTheDecoderDelivers)
{
    TempFolder folder;
    const struct {
        unsigned channelConfig;
        unsigned rateIndex;
        int rate;
        bool crc;
        int channelCount;
        std::size_t largestBlock;
    } cases[] = {
        {1, 4, 44100, false, 1, kBlock},
        {2, 7, 22050, false, 2, kBlock},
        {2, 11, 8000, true, 2, kBlock},
        {6, 3, 48000, false, 6, 384},
    };
    constexpr std::size_t kFrames = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelConfig);
        const test::AdtsFormat format{2, c.rateIndex, c.channelConfig, c.crc};
        const std::string path = folder.WriteFile("silence.aac", test::AdtsStream(format, kFrames));
        DecodedAudioSource source;
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(source.GetChannelCount(), c.channelCount);
        EXPECT_EQ(source.GetChannels(), std::min(c.channelCount, 2));
        EXPECT_EQ(source.GetSampleRate(), c.rate);
        EXPECT_EQ(source.GetBitsPerSample(), 16);
        EXPECT_EQ(
            source.GetLength(), kFrames * 1024 * static_cast<std::size_t>(c.channelCount) * 2);
        const Delivered delivered = ReadAll(source);
        EXPECT_EQ(delivered.largestBlock, c.largestBlock);
        EXPECT_EQ(delivered.left, std::vector<std::uint8_t>(kFrames * 1024 * 2, 0));
        EXPECT_EQ(source.GetPosition(), source.GetLength());
    }
}

// Real LC AAC: each delivered channel is its own tone, rounded to 16 bits;
// of six channels the front pair comes out.
TEST(DecodedAudioSourceTest, AacTonesReachTheirChannels)
{
    TempFolder folder;
    const struct {
        unsigned rate;
        std::vector<double> frequencies;
    } cases[] = {{44100, {440}}, {22050, {440, 1250}}, {48000, {500, 900, 1500, 100, 2500, 3100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequencies.size());
        test::AdtsToneOptions options;
        options.sampleRate = c.rate;
        options.frequencies = c.frequencies;
        options.samples = 8 * 1024;
        const test::AdtsTone tone = test::EncodeAdtsTone(options);
        const std::string path = folder.WriteFile("tone.aac", tone.stream);

        DecodedAudioSource source;
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(source.GetLength(), tone.frames * 1024 * c.frequencies.size() * 2);
        const Delivered delivered = ReadAll(source);
        ASSERT_EQ(delivered.left.size(), tone.frames * 1024 * 2);
        // Steady frames: past the encoder's priming and the tone's first
        // frame, before its last.
        const std::size_t from = tone.primingSamples + 1024;
        const std::size_t count = 4 * 1024;
        const std::vector<std::int16_t> expected =
            test::Sines(from + count, 2, static_cast<int>(c.rate), c.frequencies, 0.5 * 32768);
        std::vector<std::int16_t> expectedLeft, expectedRight;
        for (std::size_t i = 0; i < count; ++i) {
            expectedLeft.push_back(expected[2 * (from - tone.primingSamples + i)]);
            expectedRight.push_back(expected[2 * (from - tone.primingSamples + i) + 1]);
        }
        const std::vector<std::int16_t> left = Samples16(delivered.left);
        EXPECT_GT(test::Correlation(left.data() + from, expectedLeft.data(), count), 0.99);
        if (c.frequencies.size() > 1) {
            const std::vector<std::int16_t> right = Samples16(delivered.right);
            EXPECT_GT(test::Correlation(right.data() + from, expectedRight.data(), count), 0.99);
        }
    }
}

// Junk between frames is passed over, a damaged frame becomes one frame of
// silence (the length stays exact and later audio stays in time), and a
// frame cut by the end of the file is dropped.
TEST(DecodedAudioSourceTest, AacDamageCostsOnlyItself)
{
    test::AdtsToneOptions options;
    options.frequencies = {440};
    options.samples = 6 * 1024;
    const test::AdtsTone tone = test::EncodeAdtsTone(options);
    // Split the stream back into frames by their length fields.
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t at = 0; at < tone.stream.size();) {
        const std::size_t length =
            (tone.stream[at + 3] & 3u) << 11 | tone.stream[at + 4] << 3 | tone.stream[at + 5] >> 5;
        frames.emplace_back(tone.stream.begin() + static_cast<std::ptrdiff_t>(at),
            tone.stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    ASSERT_EQ(frames.size(), tone.frames);
    std::vector<std::uint8_t> damaged = frames[3];
    for (std::size_t i = 7; i < damaged.size(); ++i)
        damaged[i] ^= 0x5A;
    // Junk that starts like a header whose frame would cover the next real
    // one; it must not swallow it.
    const std::vector<std::uint8_t> junk = {0xFF, 0xF1, 0x50, 0x80, 0x10, 0x1F, 0xFC, 0x00};
    std::vector<std::vector<std::uint8_t>> parts = {frames[0], junk, frames[1], frames[2], damaged};
    for (std::size_t i = 4; i < frames.size(); ++i)
        parts.push_back(frames[i]);
    parts.push_back(std::vector<std::uint8_t>(frames[1].begin(), frames[1].begin() + 20));

    TempFolder folder;
    const std::string path = folder.WriteFile("damaged.aac", Concatenated(parts));
    DecodedAudioSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(source.GetLength(), tone.frames * 1024 * 2);
    const std::vector<std::int16_t> damagedRun = [&] {
        const Delivered delivered = ReadAll(source);
        return Samples16(delivered.left);
    }();
    ASSERT_EQ(damagedRun.size(), tone.frames * 1024);

    const std::string cleanPath = folder.WriteFile("clean.aac", tone.stream);
    ASSERT_TRUE(source.Open(cleanPath));
    const std::vector<std::int16_t> clean = Samples16(ReadAll(source).left);
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i / 1024 == 3) {
            ASSERT_EQ(damagedRun[i], 0) << i;
        } else if (i / 1024 < 3) {
            ASSERT_EQ(damagedRun[i], clean[i]) << i;
        }
    }
    // After the gap the decoder's overlap state differs for one frame, then
    // the audio is the same as the clean stream's again.
    EXPECT_GT(test::Correlation(damagedRun.data() + 5 * 1024, clean.data() + 5 * 1024, 1024), 0.99);
}

} // namespace
} // namespace wavelory
