/*
 * Tests how FlvFile pulls audio out of an FLV: each case builds FLV bytes with FlvBuilder, writes
 * them as clip.flv in a temporary folder, loads and walks the tags, then checks the chosen output
 * path, the reported format and the bytes on disk. PCM and MP3 payloads are copied as they are,
 * ADPCM is decoded one tag at a time, Nellymoser is decoded as one stream across tags, and AAC
 * frames are written with ADTS headers. An unsupported first codec produces no file, and taken
 * names move the output to the next free number.
 */
#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/WavFile.h"
#include "core/common/BitReader.h"
#include "core/common/FileSystem.h"
#include "core/common/OutputBuffer.h"
#include "core/flv/FlvFile.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::SoundFormat;
using test::TempFolder;

// Filler whose bytes differ from one position to the next and between seeds, wrapping to 8 bits;
// seed 1 gives 1, 8, 15, 22 and so on.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Extracts the audio of `flv` bytes written as clip.flv; the object keeps
// the result.
void Extract(FlvFile& flv, const TempFolder& folder, const Bytes& bytes)
{
    NullProgressSink progress;
    // A failed assertion here only returns from Extract, so the calling test goes on and fails at
    // its own checks.
    ASSERT_TRUE(flv.Load(folder.WriteFile("clip.flv", bytes), false));
    flv.WalkTags(progress);
}

TEST(FlvAudioOutputTest, CopiedStreamsKeepTheirBytes)
{
    const struct {
        const char* name;
        SoundFormat format;
        const char* file;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint16_t channels;
    } cases[] = {
        {"PCM 8-bit mono", {0, 1, false, false}, "clip.wav", 11025, 8, 1},
        {"PCM little-endian 16-bit stereo", {3, 3, true, true}, "clip.wav", 44100, 16, 2},
        {"MP3", {2, 2, true, true}, "clip.mp3", 22050, 16, 2},
        {"MP3 8 kHz", {14, 0, true, false}, "clip.mp3", 5512, 16, 1},
    };
    // The video tag between the two audio tags must add nothing to the output. The rate comes from
    // the tag's rate field, so the MP3 codec 14 case with field 0 reports 5512.
    for (const auto& c : cases) {
        TempFolder folder;
        const Bytes a = Pattern(64, 1);
        const Bytes b = Pattern(36, 2);
        FlvFile flv;
        Extract(flv, folder, FlvBuilder().Audio(c.format, a).Video(9).Audio(c.format, b).bytes());
        EXPECT_EQ(flv.outputPath(), folder / c.file) << c.name;
        EXPECT_EQ(flv.sampleRate(), c.rate) << c.name;
        EXPECT_EQ(flv.bitsPerSample(), c.bits) << c.name;
        EXPECT_EQ(flv.channels(), c.channels) << c.name;
        Bytes expected = a;
        expected.insert(expected.end(), b.begin(), b.end());
        // A WAV output is read through its header so that only the data chunk is compared; an MP3
        // output must be exactly a followed by b.
        if (flv.outputKind() == FlvFile::OutputKind::Wav) {
            const auto wav = test::ReadWav(flv.outputPath());
            ASSERT_TRUE(wav) << c.name;
            EXPECT_EQ(wav->format, MakeWavFormat(c.channels == 2, c.bits, c.rate)) << c.name;
            EXPECT_EQ(wav->data, expected) << c.name;
        } else {
            EXPECT_EQ(test::ReadWholeFile(flv.outputPath()), expected) << c.name;
        }
    }
}

// Every tag is an ADPCM stream of its own, decoded until its data ends.
TEST(FlvAudioOutputTest, AdpcmIsDecodedTagByTag)
{
    for (const bool stereo : {false, true}) {
        const int channels = stereo ? 2 : 1;
        const Bytes first =
            test::EncodeAdpcm(test::Sines(5000, channels, 22050, {440, 660}), stereo, 4);
        const Bytes second =
            test::EncodeAdpcm(test::Sines(700, channels, 22050, {300, 900}), stereo, 2);
        Bytes expected;
        for (const Bytes* data : {&first, &second}) {
            // Enough room for the longest decode these tags can give; the size DecodeAdpcmUntilEnd
            // returns trims the buffer.
            Bytes out(8 * data->size() * 2 * 2);
            // A fresh reader for each tag mirrors FlvFile, which starts a new ADPCM stream in
            // every tag.
            BitReader reader(data->data(), data->size());
            out.resize(DecodeAdpcmUntilEnd(reader, stereo, true, out.size() / 4, out.data()));
            expected.insert(expected.end(), out.begin(), out.end());
        }
        TempFolder folder;
        FlvFile flv;
        const SoundFormat format{1, 2, true, stereo};
        Extract(flv, folder, FlvBuilder().Audio(format, first).Audio(format, second).bytes());
        const auto wav = test::ReadWav(folder / "clip.wav");
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, MakeWavFormat(stereo, 16, 22050));
        // The codes left in the last byte of each tag are not decoded.
        EXPECT_GE(expected.size(), (5000u + 690u) * channels * 2);
        EXPECT_EQ(wav->data, expected) << "stereo " << stereo;
    }
}

// Nellymoser blocks span tags; the decoder is fed across them and a partial
// last block is padded. The file is always 16-bit mono.
TEST(FlvAudioOutputTest, NellymoserIsDecodedAcrossTags)
{
    // 100 bytes are one full 64-byte block and a 36-byte remainder that is padded into a second
    // block, so 2 × 256 samples make 1024 bytes of 16-bit audio.
    const Bytes data = test::AudibleNellymoserBlocks(100, 7);
    // The same bytes decoded in one piece. Noise signs come from a generator
    // the whole process shares, so each decode starts from the same state.
    const std::uint32_t noiseState = NellymoserNoise::Process().State();
    TempFolder reference;
    std::optional<File> file = CreateWavFile(reference / "ref.wav", false, 16, 8000);
    ASSERT_TRUE(file);
    {
        OutputBuffer unbuffered(*file, 0);
        NellymoserDecoder decoder(&unbuffered);
        decoder.Feed(data.data(), data.size(), true);
    }
    FinishWavFile(*file);
    const auto expected = test::ReadWav(reference / "ref.wav");
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->data.size(), 512u * 2);

    const struct {
        std::uint8_t codec;
        std::uint32_t rate;
    } cases[] = {{4, 16000}, {5, 8000}, {6, 22050}};
    for (const auto& c : cases) {
        TempFolder folder;
        FlvFile flv;
        NellymoserNoise::Process() = NellymoserNoise(noiseState);
        const SoundFormat format{c.codec, 2, false, true}; // bits that must be ignored
        // A split at byte 30 falls inside the first 64-byte block, so the decoder has to carry a
        // partial block from one tag into the next.
        const Bytes a(data.begin(), data.begin() + 30);
        const Bytes b(data.begin() + 30, data.end());
        Extract(flv, folder, FlvBuilder().Audio(format, a).Audio(format, b).bytes());
        const auto wav = test::ReadWav(folder / "clip.wav");
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, MakeWavFormat(false, 16, c.rate)) << int(c.codec);
        EXPECT_EQ(wav->data, expected->data) << int(c.codec);
    }
}

// ADTS headers are made from the latest sequence header; frames before any
// use zeros.
TEST(FlvAudioOutputTest, AacFramesGetAdtsHeaders)
{
    const Bytes frame = Pattern(100, 5);
    const struct {
        const char* name;
        Bytes config;
        Bytes header;
    } cases[] = {
        {"LC at 44100 Hz stereo", {0x12, 0x10}, {0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}},
        // Object type 5 gives profile 4, of which the 2-bit field keeps 0;
        // bytes after the first two are not read.
        {"object type 5", {0x2B, 0x92, 0x08, 0x00}, {0xFF, 0xF1, 0x1C, 0x80, 0x0D, 0x7F, 0xFC}},
        {"no sequence header", {}, {0xFF, 0xF1, 0x00, 0x00, 0x0D, 0x7F, 0xFC}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        FlvFile flv;
        FlvBuilder builder;
        if (!c.config.empty())
            builder.AacSequenceHeader(c.config);
        Extract(flv, folder, builder.AacRaw(frame).bytes());
        EXPECT_EQ(flv.outputPath(), folder / "clip.aac") << c.name;
        Bytes expected = c.header;
        expected.insert(expected.end(), frame.begin(), frame.end());
        EXPECT_EQ(test::ReadWholeFile(folder / "clip.aac"), expected) << c.name;
    }
}

TEST(FlvAudioOutputTest, AacPacketsThatCarryNoFrame)
{
    TempFolder folder;
    FlvFile flv;
    const Bytes frame = Pattern(20, 1);
    FlvBuilder builder;
    // Only the last frame may reach the file. An 8185-byte frame plus 7 header bytes is 8192, one
    // more than the 13-bit length field holds, and the one-byte configuration leaves the earlier
    // one in force.
    builder.AacSequenceHeader({0x12, 0x10})
        .AacRaw({}) // an empty frame
        .Audio({10, 3, true, true}, {}) // no packet type
        .AacSequenceHeader({0x11}) // too short to say anything
        .AacRaw(Pattern(8185, 2)) // too long for an ADTS header
        .AacSequenceHeader({0x11, 0x88}) // LC, 48000 Hz, mono
        .AacRaw(frame);
    Extract(flv, folder, builder.bytes());
    EXPECT_EQ(flv.aacProfile(), 1);
    EXPECT_EQ(flv.aacSampleRateIndex(), 3);
    EXPECT_EQ(flv.aacChannelConfig(), 1);
    // 0x11 0x88 gives profile 1, rate index 3 and one channel: 0x40 | 3 << 2 = 0x4C, and a 27-byte
    // length gives 0x03 and 0x7F.
    Bytes expected{0xFF, 0xF1, 0x4C, 0x40, 0x03, 0x7F, 0xFC};
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(test::ReadWholeFile(folder / "clip.aac"), expected);

    TempFolder headersOnly;
    FlvFile onlyConfig;
    // A sequence header without frames still creates clip.aac, but leaves it empty.
    Extract(onlyConfig, headersOnly, FlvBuilder().AacSequenceHeader({0x12, 0x10}).bytes());
    EXPECT_TRUE(files::IsRegularFile(headersOnly / "clip.aac"));
    EXPECT_TRUE(test::ReadWholeFile(headersOnly / "clip.aac").empty());
}

TEST(FlvAudioOutputTest, UnsupportedFirstFormatStopsTheWalk)
{
    // Only the first audio tag's codec counts: the MP3 tag after it is never written, and the
    // folder keeps just the source.
    for (const std::uint8_t codec : {7, 8, 9, 11, 12, 13, 15}) {
        TempFolder folder;
        FlvFile flv;
        Extract(flv, folder,
            FlvBuilder()
                .Audio({codec, 1, true, false}, Pattern(10, 1))
                .Audio({2, 1, true, false}, Pattern(10, 2))
                .bytes());
        EXPECT_EQ(flv.outputPath(), "") << int(codec);
        EXPECT_EQ(flv.streamFormat(), codec);
        EXPECT_EQ(folder.List(), std::vector<std::string>{"clip.flv"}) << int(codec);
    }
}

TEST(FlvAudioOutputTest, TakesTheFirstFreeNumberedName)
{
    TempFolder folder;
    folder.WriteFile("clip.wav", {1});
    folder.WriteFile("clip_1.wav", {2});
    FlvFile flv;
    // clip.wav and clip_1.wav are taken, so the output becomes clip_2.wav and both existing files
    // keep their bytes.
    Extract(flv, folder, FlvBuilder().Audio({0, 1, false, false}, Pattern(10, 1)).bytes());
    EXPECT_EQ(flv.outputPath(), folder / "clip_2.wav");
    EXPECT_EQ(test::ReadWholeFile(folder / "clip.wav"), Bytes{1});
    EXPECT_EQ(test::ReadWholeFile(folder / "clip_1.wav"), Bytes{2});
}

} // namespace
} // namespace wavelory
