// Audio files a movie embeds as binary data, taken through the outputs the
// conversion makes of every sound: a WAVE file at any rate, an MP3 of any
// MPEG version copied whole or decoded, each record the sink's own and held
// to what libmpg123 makes of the file.
#include "core/codecs/EmbeddedFile.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/convert/SoundOutput.h"
#include "core/transcode/SoundSampleCount.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveFiles.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::Joined;
using test::TempFolder;

struct Converted {
    SoundOutput::Written written;
    Bytes file;
};

// The output of the embedded file `blob` as `choice` asks, as a movie's
// conversion makes it: its sound opened, fed its one packet and finished.
std::optional<Converted> Convert(
    const TempFolder& folder, const Bytes& blob, const OutputChoice& choice)
{
    const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(blob);
    if (!sound)
        return std::nullopt;
    NellymoserNoise noise;
    std::unique_ptr<SoundOutput> output =
        SoundOutput::Open(folder.path(), sound->description, choice, {}, noise);
    if (!output)
        return std::nullopt;
    output->Feed(sound->Packet());
    std::optional<SoundOutput::Written> written = output->Finish();
    if (!written)
        return std::nullopt;
    const std::string path = folder / ("output" + std::string(ExtensionOf(written->sound.format)));
    if (output->TakeFile().ReplaceAs(path) != PendingFile::LinkResult::Linked)
        return std::nullopt;
    return Converted{*written, test::ReadWholeFile(path)};
}

Bytes SampleBytes(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    for (const std::int16_t sample : samples)
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

Bytes Mp3Of(const TempFolder& folder, int rate, int channels, int kbps)
{
    const std::string path = folder / "made.mp3";
    EXPECT_TRUE(test::WriteMp3(path,
        test::Sines(static_cast<std::size_t>(rate) / 2, channels, rate, {440, 660}), channels, rate,
        kbps));
    return test::ReadWholeFile(path);
}

// A WAVE file's samples are the WAV output's, at the file's own rate, in
// whichever chunk order; MP3 is encoded from them; the count an info listing
// makes is the one the output holds.
TEST(EmbeddedSoundTest, WaveFilesKeepTheirSamplesAndRate)
{
    const Bytes stereo = SampleBytes(test::Sines(4800, 2, 48000, {440, 660}));
    Bytes eightBit(2000);
    for (std::size_t i = 0; i < eightBit.size(); ++i)
        eightBit[i] = static_cast<std::uint8_t>(128 + (i % 40 < 20 ? 60 : -60));
    const struct {
        const char* name;
        Bytes blob;
        Bytes samples;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint16_t bits;
    } cases[] = {
        {"48 kHz 16-bit stereo", test::PcmWave({.sampleRate = 48000}, stereo), stereo, 48000, 2,
            16},
        {"8 kHz 8-bit mono, extensible, after a chunk",
            test::WaveFile({test::WaveChunk("LIST", {1, 2, 3}),
                test::WaveFormatChunk(
                    {.channels = 1, .sampleRate = 8000, .bitsPerSample = 8, .subformat = 1}),
                test::WaveChunk("data", eightBit)}),
            eightBit, 8000, 1, 8},
        {"no samples", test::PcmWave({.sampleRate = 96000}, {}), {}, 96000, 2, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t frames = c.samples.size() / (c.channels * c.bits / 8u);
        for (const OutputChoice& choice :
            {OutputChoice(OutputFormat::Wav), OutputChoice::Original()}) {
            TempFolder folder;
            const std::optional<Converted> wav = Convert(folder, c.blob, choice);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->written.sound.format, OutputFormat::Wav);
            EXPECT_EQ(wav->written.sound.sampleRate, c.rate);
            EXPECT_EQ(wav->written.sound.channels, c.channels);
            EXPECT_EQ(wav->written.sound.bitsPerSample, c.bits);
            EXPECT_EQ(wav->written.sound.frames, frames);
            EXPECT_FALSE(wav->written.converted);
            EXPECT_TRUE(wav->written.warnings.empty());
            const std::optional<test::WavContents> contents = test::ReadWavBytes(wav->file);
            ASSERT_TRUE(contents);
            EXPECT_EQ(contents->format.sampleRate, c.rate);
            EXPECT_EQ(contents->data, c.samples);
        }

        const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(c.blob);
        ASSERT_TRUE(sound);
        SoundSampleCount count(sound->description);
        count.Add(sound->Packet());
        count.Finish();
        EXPECT_EQ(count.Total(), frames);
        EXPECT_EQ(count.SampleRate(), c.rate);
        EXPECT_EQ(count.Channels(), c.channels);
    }

    // LAME takes 48000 Hz as it is; 8000 Hz it brings up to the table's
    // 11025. The record is what libmpg123 finds in the file.
    for (const auto& c : cases) {
        if (c.samples.empty())
            continue;
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::optional<Converted> mp3 = Convert(folder, c.blob, OutputFormat::Mp3);
        ASSERT_TRUE(mp3);
        EXPECT_TRUE(mp3->written.converted);
        const WrittenSound& sound = mp3->written.sound;
        EXPECT_EQ(sound.format, OutputFormat::Mp3);
        EXPECT_EQ(sound.sampleRate, c.rate == 48000 ? 44100u : 11025u);
        const std::optional<test::ReferenceDecoding> reference =
            test::DecodeMp3WithMpg123(mp3->file);
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->sampleRate, sound.sampleRate);
        EXPECT_EQ(reference->channels, sound.channels);
        EXPECT_EQ(reference->sampleCount, sound.frames);
        EXPECT_GE(sound.frames,
            c.samples.size() / (c.channels * c.bits / 8u) * sound.sampleRate / c.rate);
    }
}

// An MP3 is copied byte for byte, tags and all, into an MP3 output and in
// its original format, and decoded whole (no event sound's trimming) into
// WAV; every count is libmpg123's.
TEST(EmbeddedSoundTest, Mp3FilesAreCopiedWholeOrDecoded)
{
    TempFolder made;
    const struct {
        const char* name;
        Bytes blob;
        std::uint32_t rate;
        std::uint16_t channels;
    } cases[] = {
        {"44.1 kHz stereo after an ID3v2 tag",
            Joined({test::Id3v2Tag(Bytes(200, 'T')), Mp3Of(made, 44100, 2, 128)}), 44100, 2},
        {"MPEG-2 at 22.05 kHz, mono", Mp3Of(made, 22050, 1, 32), 22050, 1},
        {"48 kHz with an Info frame, a tag with a footer first",
            Joined({test::Id3v2Tag({}, true),
                test::Mp3WithInfoFrame(test::Sines(24000, 2, 48000, {500}), 2, 48000, 160)}),
            48000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<test::ReferenceDecoding> reference = test::DecodeMp3WithMpg123(c.blob);
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->sampleRate, c.rate);
        EXPECT_EQ(reference->channels, c.channels);
        for (const OutputChoice& choice :
            {OutputChoice(OutputFormat::Mp3), OutputChoice::Original()}) {
            TempFolder folder;
            const std::optional<Converted> copy = Convert(folder, c.blob, choice);
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->file, c.blob);
            EXPECT_FALSE(copy->written.converted);
            EXPECT_EQ(copy->written.sound.format, OutputFormat::Mp3);
            EXPECT_EQ(copy->written.sound.sampleRate, reference->sampleRate);
            EXPECT_EQ(copy->written.sound.channels, reference->channels);
            EXPECT_EQ(copy->written.sound.frames, reference->sampleCount);
        }
        TempFolder folder;
        const std::optional<Converted> wav = Convert(folder, c.blob, OutputFormat::Wav);
        ASSERT_TRUE(wav);
        EXPECT_TRUE(wav->written.converted);
        EXPECT_TRUE(wav->written.warnings.empty());
        EXPECT_EQ(wav->written.sound.format, OutputFormat::Wav);
        EXPECT_EQ(wav->written.sound.sampleRate, reference->sampleRate);
        EXPECT_EQ(wav->written.sound.channels, reference->channels);
        EXPECT_EQ(wav->written.sound.frames, reference->sampleCount);
        const std::optional<test::WavContents> contents = test::ReadWavBytes(wav->file);
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->data.size(), reference->sampleCount * reference->channels * 2);
    }
}

} // namespace
} // namespace wavelory
