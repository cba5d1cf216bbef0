#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/G711Decoder.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/WavFile.h"
#include "core/common/BitReader.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/common/OutputBuffer.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/G711Encoder.h"
#include "tests/support/MemoryByteSink.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SpeexEncoder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

// A video's audio track converted into its one output: named after the
// video, in the video's folder or the fallback folder, with the records the
// window and the command line show.
namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::Joined;
using test::Pattern;
using test::RecordingProgress;
using test::SoundFormat;
using test::TempFolder;

constexpr SoundFormat kMp3Format{2, 2, true, false};

// Two seconds of a 22050 Hz mono tone as MP3 frames.
Bytes Mp3Tone()
{
    TempFolder scratch;
    const std::string mp3 = scratch / "tone.mp3";
    EXPECT_TRUE(test::WriteMp3(mp3, test::Sines(44100, 1, 22050, {440}), 1, 22050, 64));
    return test::ReadWholeFile(mp3);
}

// The MP3 frames split into tags of about 400 bytes, between video tags.
FlvBuilder Mp3Flv(const Bytes& frames)
{
    FlvBuilder builder;
    for (std::size_t at = 0; at < frames.size(); at += 400) {
        const std::size_t end = std::min(frames.size(), at + 400);
        builder.Audio(kMp3Format, Bytes(frames.begin() + at, frames.begin() + end)).Video(50);
    }
    return builder;
}

// Real LC AAC at 44100 Hz stereo, a fraction of a second, in AAC packets.
Bytes AacFlv()
{
    const test::RawAac raw = test::SplitAdtsStream(test::EncodeAdtsTone({}).stream);
    FlvBuilder builder;
    builder.AacSequenceHeader(raw.config);
    for (const Bytes& frame : raw.frames)
        builder.AacRaw(frame);
    return builder.bytes();
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

ConversionRequest Request(const std::string& path, OutputFormat target)
{
    ConversionRequest request;
    request.path = path;
    request.kind = SourceKind::Flv;
    request.output = target;
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    return request;
}

// The one output of `video` written as clip.flv, converted to `target`.
ConversionResult Convert(const TempFolder& folder, const Bytes& video, OutputFormat target)
{
    NullProgressSink progress;
    return ConvertVideo(Request(folder.WriteFile("clip.flv", video), target), progress);
}

// Every route a track takes to its output, and the records of the output
// as a player reading it back sees it: rate, bits, channels and frames of
// what it decodes to (the tags' channels where nothing decodes).
TEST(VideoConversionTest, OutputsAndTheirRecords)
{
    const Bytes a = Pattern(64, 1);
    const Bytes b = Pattern(36, 2);
    const Bytes mp3 = Mp3Tone();
    const Bytes nellymoser = test::AudibleNellymoserBlocks(64 * 250, 3); // 4 s at 16 kHz
    const Bytes silence(22050 * 2, 128); // two seconds of 8-bit silence
    const auto copied = [&](SoundFormat format) {
        return FlvBuilder().Audio(format, a).Video(9).Audio(format, b).bytes();
    };
    const struct {
        const char* name;
        Bytes video;
        OutputFormat target;
        const char* output;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint16_t channels;
        std::uint32_t count;
    } cases[] = {
        {"PCM 8-bit mono kept", copied({0, 1, false, false}), OutputFormat::Wav, "clip.wav", 11025,
            8, 1, 100},
        {"PCM little-endian 16-bit stereo kept", copied({3, 3, true, true}), OutputFormat::Wav,
            "clip.wav", 44100, 16, 2, 25},
        // Two seconds and the codec's delay and padding: 79 frames of 576.
        {"MP3 copied", Mp3Flv(mp3).bytes(), OutputFormat::Mp3, "clip.mp3", 22050, 16, 1, 45504},
        // Bytes that hold no frame: copied all the same; the record has
        // nothing to say of them.
        {"MP3 8 kHz copied", copied({14, 0, true, false}), OutputFormat::Mp3, "clip.mp3", 0, 0, 0,
            0},
        {"Nellymoser to WAV", FlvBuilder().Audio({4, 0, false, false}, nellymoser).bytes(),
            OutputFormat::Wav, "clip.wav", 16000, 16, 1, 4 * 16000},
        // Eleven AAC frames of 1024, or MP3 frames of 1152 made of them.
        {"AAC to WAV", AacFlv(), OutputFormat::Wav, "clip.wav", 44100, 16, 2, 11 * 1024},
        {"AAC to MP3", AacFlv(), OutputFormat::Mp3, "clip.mp3", 44100, 16, 2, 11 * 1152},
        {"MP3 to WAV", Mp3Flv(mp3).bytes(), OutputFormat::Wav, "clip.wav", 22050, 16, 1, 45504},
        {"PCM to MP3", FlvBuilder().Audio({0, 2, false, false}, silence).bytes(), OutputFormat::Mp3,
            "clip.mp3", 22050, 16, 1, 79 * 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string source = folder.WriteFile("clip.flv", c.video);
        RecordingProgress progress;
        const ConversionResult result = ConvertVideo(Request(source, c.target), progress);
        ASSERT_TRUE(result.converted());
        EXPECT_EQ(progress.captions, std::vector<std::string>{"Loading FLV..."});
        ASSERT_EQ(progress.stages.size(), 1u);
        EXPECT_EQ(progress.stages[0].caption, "Decoding FLV...");
        EXPECT_EQ(progress.stages[0].total, c.video.size());
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"clip.flv", c.output}));

        ExtractedSound expected;
        expected.channels = c.channels;
        expected.bitsPerSample = c.bits;
        expected.sampleRate = c.rate;
        expected.sampleCount = c.count;
        expected.format = c.target;
        expected.path = folder / c.output;
        expected.onDisk = true;
        expected.type = SoundType::Video;
        EXPECT_EQ(result.outputs, std::vector<ExtractedSound>{expected});
    }
}

// Where each codec goes kept in its original format, and in FLAC: MP3
// copied, AAC reframed as ADTS, the rest decoded into WAV; everything
// decoded into FLAC.
TEST(VideoConversionTest, OriginalAndFlacRoutesOfEveryCodec)
{
    const Bytes mp3 = Mp3Tone();
    const test::RawAac aac = test::SplitAdtsStream(test::EncodeAdtsTone({}).stream);
    const Bytes nellymoser = test::AudibleNellymoserBlocks(64 * 250, 3); // 4 s at 16 kHz
    Bytes pcm;
    for (const std::int16_t sample : test::Sines(2000, 1, 22050, {440}))
        test::AppendU16(pcm, static_cast<std::uint16_t>(sample));
    const Bytes adpcm = test::EncodeAdpcm(test::Sines(4096, 1, 22050, {440}), false, 4);
    const Bytes aLaw = test::EncodeG711(G711Law::ALaw, test::Sines(8000, 1, 8000, {1000}));
    FlvBuilder speex; // one packet of two frames a tag
    for (const Bytes& packet : test::EncodeSpeex(test::Sines(16000, 1, 16000, {1000}), {2}))
        speex.Audio({11, 0, false, true}, packet);
    const struct {
        const char* name;
        Bytes video;
        const char* original;
        OutputFormat originalFormat;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t frames;
    } cases[] = {
        {"MP3", Mp3Flv(mp3).bytes(), "clip.mp3", OutputFormat::Mp3, 22050, 1, 45504},
        {"AAC", AacFlv(), "clip.aac", OutputFormat::Aac, 44100, 2, 11 * 1024},
        {"Nellymoser", FlvBuilder().Audio({4, 0, false, false}, nellymoser).bytes(), "clip.wav",
            OutputFormat::Wav, 16000, 1, 4 * 16000},
        {"PCM", FlvBuilder().Audio({3, 2, true, false}, pcm).bytes(), "clip.wav", OutputFormat::Wav,
            22050, 1, 2000},
        {"ADPCM", FlvBuilder().Audio({1, 2, true, false}, adpcm).bytes(), "clip.wav",
            OutputFormat::Wav, 22050, 1, 4096},
        {"G.711", FlvBuilder().Audio({7, 0, false, true}, aLaw).bytes(), "clip.wav",
            OutputFormat::Wav, 8000, 1, 8000},
        {"Speex", speex.bytes(), "clip.wav", OutputFormat::Wav, 16000, 1, 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool original : {true, false}) {
            TempFolder folder;
            NullProgressSink progress;
            ConversionRequest request =
                Request(folder.WriteFile("clip.flv", c.video), OutputFormat::Flac);
            request.output.original = original;
            const ConversionResult result = ConvertVideo(request, progress);
            ASSERT_TRUE(result.converted()) << result.reason;
            EXPECT_EQ(result.warnings, std::vector<std::string>{});
            const std::string name = original ? c.original : "clip.flac";
            EXPECT_EQ(folder.List(), Sorted({"clip.flv", name}));
            ExtractedSound expected;
            expected.channels = c.channels;
            expected.bitsPerSample = 16;
            expected.sampleRate = c.rate;
            expected.sampleCount = c.frames;
            expected.format = original ? c.originalFormat : OutputFormat::Flac;
            expected.path = folder / name;
            expected.onDisk = true;
            expected.type = SoundType::Video;
            EXPECT_EQ(result.outputs, std::vector<ExtractedSound>{expected});

            const Bytes written = test::ReadWholeFile(folder / name);
            if (!original) {
                const std::optional<test::DecodedFlac> flac = test::DecodeFlac(written);
                ASSERT_TRUE(flac);
                EXPECT_EQ(flac->sampleRate, c.rate);
                EXPECT_EQ(flac->channels, c.channels);
                EXPECT_EQ(flac->totalSamples, c.frames);
                if (std::string_view(c.name) == "PCM") {
                    EXPECT_EQ(flac->samples, test::Samples16(pcm));
                }
            } else if (expected.format == OutputFormat::Mp3) {
                EXPECT_EQ(written, mp3);
            } else if (expected.format == OutputFormat::Aac) {
                // The headers parse back to the configuration and the frames.
                const test::RawAac back = test::SplitAdtsStream(written);
                EXPECT_EQ(back.config, aac.config);
                EXPECT_EQ(back.frames, aac.frames);
            } else {
                const std::optional<test::WavContents> wav = test::ReadWavBytes(written);
                ASSERT_TRUE(wav);
                EXPECT_EQ(wav->format, MakeWavFormat(false, 16, c.rate));
                EXPECT_EQ(wav->data.size(), c.frames * 2u);
            }
        }
    }
}

// AAC whose configuration ADTS cannot carry is decoded into WAV when kept
// in its original format, and says so; frames after a later such
// configuration are left out of an .aac file.
TEST(VideoConversionTest, AacThatAdtsCannotCarry)
{
    const test::RawAac aac = test::SplitAdtsStream(test::EncodeAdtsTone({}).stream);
    // LC at 44100 Hz, its channels given by a program configuration (one
    // channel pair) rather than by a channel configuration.
    const Bytes inProgram{0x12, 0x00, 0x05, 0x04, 0x00, 0x00, 0x20, 0x00};
    FlvBuilder fallback;
    fallback.AacSequenceHeader(inProgram);
    for (const Bytes& frame : aac.frames)
        fallback.AacRaw(frame);
    TempFolder folder;
    ConversionRequest request = Request(folder.WriteFile("clip.flv", fallback.bytes()), {});
    request.output.original = true;
    NullProgressSink progress;
    const ConversionResult result = ConvertVideo(request, progress);
    ASSERT_TRUE(result.converted()) << result.reason;
    EXPECT_EQ(result.warnings,
        std::vector<std::string>{
            "the AAC configuration does not fit ADTS headers: the sound is saved decoded, as WAV"});
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0].format, OutputFormat::Wav);
    EXPECT_EQ(result.outputs[0].path, folder / "clip.wav");
    const std::optional<test::WavContents> wav = test::ReadWav(folder / "clip.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->data.size(), 11u * 1024 * 4);

    FlvBuilder switched;
    switched.AacSequenceHeader(aac.config);
    for (std::size_t i = 0; i < aac.frames.size(); ++i) {
        if (i == 4)
            switched.AacSequenceHeader(inProgram);
        switched.AacRaw(aac.frames[i]);
    }
    TempFolder other;
    request = Request(other.WriteFile("clip.flv", switched.bytes()), {});
    request.output.original = true;
    const ConversionResult kept = ConvertVideo(request, progress);
    ASSERT_TRUE(kept.converted()) << kept.reason;
    const test::RawAac back = test::SplitAdtsStream(test::ReadWholeFile(other / "clip.aac"));
    EXPECT_EQ(back.frames, std::vector<Bytes>(aac.frames.begin(), aac.frames.begin() + 4));
}

// A bitrate asked for where the MP3's rate takes none such: the nearest one
// it takes, and a warning.
TEST(VideoConversionTest, Mp3BitrateBeyondTheRateIsFitted)
{
    const Bytes video = FlvBuilder().Audio({3, 2, true, false}, Pattern(22050 * 2, 5)).bytes();
    const struct {
        int asked;
        int kbps;
        std::vector<std::string> warnings;
    } cases[] = {
        {64, 64, {}},
        {320, 160, {"320 kbit/s does not suit MP3 at 22050 Hz: 160 kbit/s is used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TempFolder folder;
        ConversionRequest request = Request(folder.WriteFile("clip.flv", video), OutputFormat::Mp3);
        request.output.mp3Kbps = c.asked;
        NullProgressSink progress;
        const ConversionResult result = ConvertVideo(request, progress);
        ASSERT_TRUE(result.converted()) << result.reason;
        EXPECT_EQ(result.warnings, c.warnings);
        const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(folder / "clip.mp3"));
        ASSERT_EQ(walk.error, "");
        ASSERT_FALSE(walk.frames.empty());
        for (const test::Mp3FrameHeader& frame : walk.frames)
            EXPECT_EQ(frame.bitrate, c.kbps);
    }
}

// The record tells what the output holds, not what the tags claim: every
// frame of a track shorter than a second, and the channels the decoder
// found where the tags' flags say otherwise (AAC tags always say stereo).
TEST(VideoConversionTest, RecordsComeFromWhatWasDecoded)
{
    TempFolder scratch;
    const std::string tone = scratch / "mono.mp3";
    ASSERT_TRUE(test::WriteMp3(tone, test::Sines(11025, 1, 22050, {440}), 1, 22050, 32));
    const Bytes monoMp3 = test::ReadWholeFile(tone);
    test::AdtsToneOptions options;
    options.frequencies = {440.0};
    options.samples = 3000;
    const test::RawAac monoAac = test::SplitAdtsStream(test::EncodeAdtsTone(options).stream);
    FlvBuilder aac;
    aac.AacSequenceHeader(monoAac.config);
    for (const Bytes& frame : monoAac.frames)
        aac.AacRaw(frame);
    const struct {
        const char* name;
        Bytes video;
        OutputFormat target;
        std::uint16_t channels;
        std::uint32_t frames; // checked against the WAV file's data too
    } cases[] = {
        // 0.42 s of 8-bit mono at 11025 Hz; the MP3 is a half second and the
        // codec's delay and padding, 22 frames of 576.
        {"PCM kept", FlvBuilder().Audio({0, 1, false, false}, Bytes(4630, 128)).bytes(),
            OutputFormat::Wav, 1, 4630},
        {"mono AAC to WAV", aac.bytes(), OutputFormat::Wav, 1, 4 * 1024},
        {"mono MP3 flagged stereo, to WAV", FlvBuilder().Audio({2, 2, true, true}, monoMp3).bytes(),
            OutputFormat::Wav, 1, 22 * 576},
        {"mono MP3 flagged stereo, copied", FlvBuilder().Audio({2, 2, true, true}, monoMp3).bytes(),
            OutputFormat::Mp3, 1, 22 * 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const ConversionResult result = Convert(folder, c.video, c.target);
        ASSERT_TRUE(result.converted()) << result.reason;
        ASSERT_EQ(result.outputs.size(), 1u);
        const ExtractedSound& sound = result.outputs[0];
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.sampleCount, c.frames);
        if (c.target == OutputFormat::Wav) {
            const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->format.channels, c.channels);
            EXPECT_EQ(wav->data.size() / wav->format.blockAlign, c.frames);
        }
    }
}

// What a track keeps when it stays in its own format: the tags' bytes, MP3
// as they are, PCM in a WAV file of the track's format.
TEST(VideoConversionTest, KeptTracksHoldTheTagsBytes)
{
    const Bytes mp3 = Mp3Tone();
    const Bytes a = Pattern(64, 1);
    const Bytes b = Pattern(36, 2);
    const struct {
        const char* name;
        Bytes video;
        OutputFormat target;
        Bytes data;
        std::optional<WavFormat> wav;
    } cases[] = {
        {"MP3", Mp3Flv(mp3).bytes(), OutputFormat::Mp3, mp3, std::nullopt},
        {"MP3 8 kHz",
            FlvBuilder().Audio({14, 0, true, false}, a).Audio({2, 3, true, true}, b).bytes(),
            OutputFormat::Mp3, Joined({a, b}), std::nullopt},
        {"PCM 8-bit mono",
            FlvBuilder()
                .Audio({0, 1, false, false}, a)
                .Video(9)
                .Audio({0, 1, false, false}, b)
                .bytes(),
            OutputFormat::Wav, Joined({a, b}), MakeWavFormat(false, 8, 11025)},
        {"PCM 16-bit stereo",
            FlvBuilder().Audio({3, 3, true, true}, a).Video(9).Audio({3, 3, true, true}, b).bytes(),
            OutputFormat::Wav, Joined({a, b}), MakeWavFormat(true, 16, 44100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const ConversionResult result = Convert(folder, c.video, c.target);
        ASSERT_TRUE(result.converted());
        const Bytes written = test::ReadWholeFile(result.outputs.at(0).path);
        if (!c.wav) {
            EXPECT_EQ(written, c.data);
            continue;
        }
        const std::optional<test::WavContents> wav = test::ReadWavBytes(written);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, *c.wav);
        EXPECT_EQ(wav->data, c.data);
    }
}

// Every tag is an ADPCM stream of its own, decoded until its data ends.
TEST(VideoConversionTest, AdpcmIsDecodedTagByTag)
{
    for (const bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        const int channels = stereo ? 2 : 1;
        const Bytes first =
            test::EncodeAdpcm(test::Sines(5000, channels, 22050, {440, 660}), stereo, 4);
        const Bytes second =
            test::EncodeAdpcm(test::Sines(700, channels, 22050, {300, 900}), stereo, 2);
        Bytes expected;
        for (const Bytes* data : {&first, &second}) {
            Bytes out(8 * data->size() * 2 * 2);
            BitReader reader(data->data(), data->size());
            out.resize(DecodeAdpcmUntilEnd(reader, stereo, true, out.size() / 4, out.data()));
            expected.insert(expected.end(), out.begin(), out.end());
        }
        // The codes left in the last byte of each tag are not decoded.
        EXPECT_GE(expected.size(), (5000u + 690u) * channels * 2);

        TempFolder folder;
        const SoundFormat format{1, 2, true, stereo};
        const ConversionResult result = Convert(folder,
            FlvBuilder().Audio(format, first).Audio(format, second).bytes(), OutputFormat::Wav);
        ASSERT_TRUE(result.converted());
        const auto wav = test::ReadWav(folder / "clip.wav");
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, MakeWavFormat(stereo, 16, 22050));
        EXPECT_EQ(wav->data, expected);
    }
}

// Nellymoser blocks span tags; the decoder is fed across them and a partial
// last block is padded. The file is always 16-bit mono.
TEST(VideoConversionTest, NellymoserIsDecodedAcrossTags)
{
    const Bytes data = test::AudibleNellymoserBlocks(100, 7);
    // The same bytes decoded in one piece, with the noise of a fresh source.
    test::MemoryByteSink expected;
    {
        NellymoserNoise noise;
        NellymoserDecoder decoder(&expected, noise);
        decoder.Feed(data.data(), data.size(), true);
    }
    ASSERT_EQ(expected.bytes.size(), 512u * 2);

    const struct {
        std::uint8_t codec;
        std::uint32_t rate;
    } cases[] = {{4, 16000}, {5, 8000}, {6, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.codec));
        TempFolder folder;
        const SoundFormat format{c.codec, 2, false, true}; // bits that must be ignored
        const Bytes a(data.begin(), data.begin() + 30);
        const Bytes b(data.begin() + 30, data.end());
        ASSERT_TRUE(Convert(
            folder, FlvBuilder().Audio(format, a).Audio(format, b).bytes(), OutputFormat::Wav)
                        .converted());
        const auto wav = test::ReadWav(folder / "clip.wav");
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, MakeWavFormat(false, 16, c.rate));
        EXPECT_EQ(wav->data, expected.bytes);
    }
}

// A track of an audio tag for each payload, between video tags.
FlvBuilder TrackOf(SoundFormat format, const std::vector<Bytes>& payloads)
{
    FlvBuilder flv;
    for (const Bytes& payload : payloads)
        flv.Audio(format, payload).Video(20);
    return flv;
}

std::vector<Bytes> Split(const Bytes& bytes, std::size_t size)
{
    std::vector<Bytes> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        const auto end = static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + size));
        pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + end);
    }
    return pieces;
}

// G.711 and Speex tracks decode to 16-bit mono, G.711 at 8 kHz and Speex at
// 16 kHz, whatever rate, size and type their tags claim; the output is a WAV
// file of that, or LAME's MP3 of it at its table's rate. A second of a 1 kHz
// tone comes through either way; a Speex packet that does not decode costs
// only its own frames.
TEST(VideoConversionTest, G711AndSpeexTracksDecode)
{
    const std::vector<std::int16_t> tone8k = test::Sines(8000, 1, 8000, {1000});
    const Bytes aLaw = test::EncodeG711(G711Law::ALaw, tone8k);
    const Bytes muLaw = test::EncodeG711(G711Law::MuLaw, tone8k);
    const auto expanded = [](G711Law law, const Bytes& codes) {
        std::vector<std::int16_t> samples(codes.size());
        ExpandG711(law, codes, samples.data());
        return samples;
    };
    // 25 packets of two 20 ms frames.
    std::vector<Bytes> speex = test::EncodeSpeex(test::Sines(16000, 1, 16000, {1000}), {2});
    ASSERT_EQ(speex.size(), 25u);
    std::vector<Bytes> damaged = speex;
    damaged[10] = Bytes(damaged[10].size(), 0x55);

    const struct {
        const char* name;
        Bytes video;
        std::uint32_t rate; // of the WAV file
        std::uint32_t mp3Rate;
        std::uint32_t frames;
        double tolerance; // of the tone's frequency
        std::vector<std::int16_t> samples; // checked when given
    } cases[] = {
        {"A-law", TrackOf({7, 0, false, true}, Split(aLaw, 800)).bytes(), 8000, 11025, 8000, 10,
            expanded(G711Law::ALaw, aLaw)},
        {"mu-law", TrackOf({8, 1, true, false}, Split(muLaw, 333)).bytes(), 8000, 11025, 8000, 10,
            expanded(G711Law::MuLaw, muLaw)},
        {"Speex", TrackOf({11, 0, false, true}, speex).bytes(), 16000, 22050, 16000, 10, {}},
        // The decoder takes a few frames to settle after the gap.
        {"Speex with a damaged packet", TrackOf({11, 3, true, false}, damaged).bytes(), 16000,
            22050, 48 * 320, 100, {}},
    };
    for (const auto& c : cases) {
        for (const OutputFormat target : {OutputFormat::Wav, OutputFormat::Mp3}) {
            SCOPED_TRACE(testing::Message()
                << c.name << (target == OutputFormat::Mp3 ? " to MP3" : " to WAV"));
            TempFolder folder;
            const ConversionResult result = Convert(folder, c.video, target);
            ASSERT_TRUE(result.converted()) << result.reason;
            ASSERT_EQ(result.outputs.size(), 1u);
            const ExtractedSound& sound = result.outputs[0];
            EXPECT_EQ(sound.format, target);
            EXPECT_EQ(sound.channels, 1);
            EXPECT_EQ(sound.bitsPerSample, 16);
            if (target == OutputFormat::Wav) {
                EXPECT_EQ(sound.sampleRate, c.rate);
                EXPECT_EQ(sound.sampleCount, c.frames);
                const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
                ASSERT_TRUE(wav);
                EXPECT_EQ(wav->format, MakeWavFormat(false, 16, c.rate));
                const std::vector<std::int16_t> samples = test::Samples16(wav->data);
                EXPECT_EQ(samples.size(), c.frames);
                if (!c.samples.empty()) {
                    EXPECT_EQ(samples, c.samples);
                }
                EXPECT_NEAR(
                    test::ToneFrequency(samples, static_cast<int>(c.rate)), 1000, c.tolerance);
            } else {
                EXPECT_EQ(sound.sampleRate, c.mp3Rate);
                const std::optional<test::DecodedMp3> mp3 =
                    test::DecodeMp3(test::ReadWholeFile(sound.path));
                ASSERT_TRUE(mp3);
                EXPECT_EQ(mp3->sampleRate, c.mp3Rate);
                EXPECT_EQ(mp3->channels, 1u);
                EXPECT_EQ(sound.sampleCount, mp3->samples.size());
                // The frames, resampled, and the codec's delay and padding.
                EXPECT_GE(mp3->samples.size(), std::uint64_t{c.frames} * c.mp3Rate / c.rate);
                EXPECT_NEAR(test::ToneFrequency(mp3->samples, static_cast<int>(c.mp3Rate)), 1000,
                    c.tolerance);
            }
        }
    }
}

// Tracks that hold nothing or nothing sensible: each ends as a WAV file of
// what decodes, its record counting the file's samples, or, going to MP3
// with nothing decoded, as a failure that leaves no file.
TEST(VideoConversionTest, HostileG711AndSpeexTracks)
{
    std::vector<Bytes> oneByte;
    for (unsigned byte = 0; byte < 256; ++byte)
        oneByte.push_back({static_cast<std::uint8_t>(byte)});
    std::vector<Bytes> garbage;
    std::uint32_t state = 99;
    for (std::size_t size = 1; size < 3000; size += size / 2 + 1) {
        Bytes packet(size);
        for (std::uint8_t& byte : packet) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        garbage.push_back(packet);
    }
    const struct {
        const char* name;
        Bytes video;
        std::optional<std::uint32_t> frames; // to WAV; checked when given
    } cases[] = {
        {"A-law tags of no bytes", TrackOf({7, 1, true, false}, {{}, {}, {}}).bytes(), 0},
        {"mu-law tags of one byte", TrackOf({8, 1, true, false}, oneByte).bytes(), 256},
        {"Speex tags of no bytes", TrackOf({11, 1, true, false}, {{}, {}, {}}).bytes(), 0},
        {"Speex tags of one byte", TrackOf({11, 1, true, false}, oneByte).bytes(), std::nullopt},
        {"Speex tags of garbage", TrackOf({11, 1, true, false}, garbage).bytes(), std::nullopt},
        {"Speex tags of an invalid mode", TrackOf({11, 1, true, false}, {Bytes(500, 0x55)}).bytes(),
            0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const ConversionResult result = Convert(folder, c.video, OutputFormat::Wav);
        ASSERT_TRUE(result.converted()) << result.reason;
        const ExtractedSound& sound = result.outputs.at(0);
        const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
        ASSERT_TRUE(wav);
        EXPECT_EQ(sound.sampleCount, wav->data.size() / 2);
        if (c.frames) {
            EXPECT_EQ(sound.sampleCount, *c.frames);
        }

        TempFolder mp3Folder;
        const ConversionResult mp3 = Convert(mp3Folder, c.video, OutputFormat::Mp3);
        EXPECT_EQ(mp3.converted(), sound.sampleCount != 0) << mp3.reason;
        if (!mp3.converted()) {
            EXPECT_EQ(mp3Folder.List(), std::vector<std::string>{"clip.flv"});
        }
    }
}

// The output is named after the video, else with the first free number.
// A video that stops being readable midway (here it shrinks under the walk)
// keeps what was read before, and says the rest is missing: a partial
// result, never a plain success. One that fails before any audio fails.
TEST(VideoConversionTest, AReadThatFailsMidwayIsPartial)
{
    const Bytes frames = Mp3Tone();
    // An audio tag, a video tag larger than one read of the file, and more
    // audio behind it.
    const Bytes video = FlvBuilder()
                            .Audio(kMp3Format, frames)
                            .Video(std::size_t{3} << 20)
                            .Audio(kMp3Format, frames)
                            .bytes();
    // Shrinks the file to `size` the first time the walk has passed `after`.
    class Shrinking final : public ProgressSink {
    public:
        Shrinking(std::string path, std::uint64_t after, std::uint64_t size)
            : path_(std::move(path))
            , after_(after)
            , size_(size)
        {
        }
        void setStageCaption(const std::string&) override { }
        void beginStage(std::uint64_t, const std::string&) override { }
        void reportPosition(std::uint64_t position) override
        {
            if (!shrunk_ && position > after_) {
                shrunk_ = true;
                std::filesystem::resize_file(path_, size_);
            }
        }
        bool cancelRequested() const override { return false; }

    private:
        std::string path_;
        std::uint64_t after_;
        std::uint64_t size_;
        bool shrunk_ = false;
    };
    // Shrunk past the first audio tag, or inside the header of the first.
    for (const std::uint64_t size : {std::uint64_t{2} << 20, std::uint64_t{20}}) {
        SCOPED_TRACE(size);
        TempFolder folder;
        const ConversionRequest request =
            Request(folder.WriteFile("clip.flv", video), OutputFormat::Mp3);
        Shrinking progress(request.path, 0, size);
        const ConversionResult result = ConvertVideo(request, progress);
        if (size == 20) {
            EXPECT_EQ(result.status, ConversionStatus::Failed);
            EXPECT_EQ(result.reason, "the file got shorter while it was read");
            EXPECT_EQ(folder.List(), std::vector<std::string>{"clip.flv"});
            continue;
        }
        ASSERT_EQ(result.status, ConversionStatus::Partial) << result.reason;
        ASSERT_EQ(result.outputs.size(), 1u);
        // The first tag's frames, copied.
        EXPECT_EQ(test::ReadWholeFile(result.outputs[0].path), frames);
        const std::uint64_t second = video.size() - 4 - 11 - frames.size() - 1;
        EXPECT_EQ(result.warnings,
            std::vector<std::string>{"the file got shorter while it was read at byte " +
                std::to_string(second) + ": any sound after that point is missing"});
    }
}

TEST(VideoConversionTest, NamesSkipTakenFiles)
{
    const Bytes pcm = FlvBuilder().Audio({0, 1, false, false}, Pattern(10, 1)).bytes();
    const Bytes mp3 = Mp3Flv(Mp3Tone()).bytes();
    const struct {
        const char* name;
        Bytes video;
        OutputFormat target;
        std::vector<std::string> taken;
        const char* output;
    } cases[] = {
        {"MP3 free", mp3, OutputFormat::Mp3, {}, "clip.mp3"},
        {"MP3 taken", mp3, OutputFormat::Mp3, {"clip.mp3"}, "clip_1.mp3"},
        {"WAV of MP3 taken", mp3, OutputFormat::Wav, {"clip.wav"}, "clip_1.wav"},
        {"WAV taken twice", pcm, OutputFormat::Wav, {"clip.wav", "clip_1.wav"}, "clip_2.wav"},
        {"the other format taken", pcm, OutputFormat::Wav, {"clip.mp3"}, "clip.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::vector<std::string> expected = {"clip.flv", c.output};
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            folder.WriteFile(c.taken[i], {static_cast<std::uint8_t>(i)});
            expected.push_back(c.taken[i]);
        }
        const ConversionResult result = Convert(folder, c.video, c.target);
        ASSERT_TRUE(result.converted());
        EXPECT_EQ(result.outputs.at(0).path, folder / c.output);
        for (std::size_t i = 0; i < c.taken.size(); ++i)
            EXPECT_EQ(
                test::ReadWholeFile(folder / c.taken[i]), Bytes{static_cast<std::uint8_t>(i)});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.List(), expected);
    }
}

// Every failure, cancels included, leaves the folder as it was.
TEST(VideoConversionTest, FailuresLeaveNothingBehind)
{
    const Bytes mp3 = Mp3Flv(Mp3Tone()).bytes();
    // Reports of a whole walk, so that a cancel can come after its last tag.
    std::size_t walkReports = 0;
    {
        TempFolder folder;
        RecordingProgress progress;
        ASSERT_TRUE(
            ConvertVideo(Request(folder.WriteFile("clip.flv", mp3), OutputFormat::Wav), progress)
                .converted());
        walkReports = progress.stages.at(0).positions.size();
        ASSERT_GT(walkReports, 10u);
    }
    const Bytes garbageMp3 = FlvBuilder().Audio(kMp3Format, Bytes(3000, 0x55)).bytes();
    const Bytes garbageAac = FlvBuilder()
                                 .AacSequenceHeader({0x12, 0x10})
                                 .AacRaw(Bytes(200, 0x21))
                                 .AacRaw(Bytes(300, 0x47))
                                 .bytes();
    struct Case {
        std::string name;
        Bytes video;
        OutputFormat target;
        std::optional<std::size_t> cancelAfter;
    };
    std::vector<Case> cases = {
        {"not an FLV", {'F', 'L', 'X', 1, 5, 0, 0, 0, 9}, OutputFormat::Mp3, {}},
        {"video only", FlvBuilder().Video(100).Video(30).bytes(), OutputFormat::Mp3, {}},
        {"MP3 that does not decode", garbageMp3, OutputFormat::Wav, {}},
        {"AAC that does not decode", garbageAac, OutputFormat::Wav, {}},
        {"AAC that does not decode", garbageAac, OutputFormat::Mp3, {}},
        {"cancel at once", mp3, OutputFormat::Mp3, 0},
        {"cancel while copying", mp3, OutputFormat::Mp3, 5},
        {"cancel while decoding", mp3, OutputFormat::Wav, 5},
        {"cancel after the last tag", mp3, OutputFormat::Wav, walkReports},
    };
    for (const std::uint8_t codec : {9, 12, 13, 15}) {
        cases.push_back({"codec " + std::to_string(codec),
            FlvBuilder()
                .Audio({codec, 1, true, false}, Pattern(10, 1))
                .Audio(kMp3Format, Pattern(10, 2))
                .bytes(),
            OutputFormat::Wav, {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string source = folder.WriteFile("clip.flv", c.video);
        RecordingProgress progress;
        if (c.cancelAfter)
            progress.CancelAfter(*c.cancelAfter);
        EXPECT_FALSE(ConvertVideo(Request(source, c.target), progress).converted());
        EXPECT_EQ(folder.List(), std::vector<std::string>{"clip.flv"});
    }
}

// A sink that pulls the output folder away once the conversion has chosen it.
class FolderRemovingProgress final : public ProgressSink {
public:
    explicit FolderRemovingProgress(std::string folder)
        : folder_(std::move(folder))
    {
    }
    void setStageCaption(const std::string&) override { }
    void reportPosition(std::uint64_t) override { }
    bool cancelRequested() const override { return false; }
    void beginStage(std::uint64_t, const std::string&) override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

// An output that could not be created is no success, even for a track that
// needs no conversion.
TEST(VideoConversionTest, OutputThatCannotBeCreatedFails)
{
    TempFolder folder;
    const std::string sub = folder / "videos";
    ASSERT_TRUE(files::CreateFolder(sub));
    const std::string source = folder.WriteFile(
        "videos/clip.flv", FlvBuilder().Audio({0, 1, false, false}, Bytes(100, 128)).bytes());
    FolderRemovingProgress progress(sub);
    EXPECT_FALSE(ConvertVideo(Request(source, OutputFormat::Wav), progress).converted());
    EXPECT_EQ(folder.List(), std::vector<std::string>{});
}

// A video whose folder takes no file has its output in FLV_MP3_Files in the
// documents folder, else in the program's folder; where neither takes one
// the conversion fails. The video is read through /proc/self/fd, a folder
// that takes no file even from root, so its output is named after the
// descriptor.
TEST(VideoConversionTest, OutputFallsBackWhenTheVideoFolderTakesNoFile)
{
    TempFolder folder;
    const std::string blocker = folder.WriteFile("blocker", {0});
    const std::string documents = folder / "documents";
    const std::string program = folder / "program";
    ASSERT_TRUE(files::CreateFolder(documents));
    ASSERT_TRUE(files::CreateFolder(program));
    std::optional<File> video =
        File::OpenForReading(folder.WriteFile("clip.flv", Mp3Flv(Mp3Tone()).bytes()));
    ASSERT_TRUE(video);
    const std::string name = std::to_string(video->Descriptor());
    const std::string source = "/proc/self/fd/" + name;

    const struct {
        const char* name;
        std::string documents;
        std::string program;
        std::string output; // empty: the conversion fails
    } cases[] = {
        {"the documents folder", documents, program, documents + "/FLV_MP3_Files/" + name + ".mp3"},
        {"the program's folder", blocker + "/documents", program,
            program + "/FLV_MP3_Files/" + name + ".mp3"},
        // A folder below a regular file refuses files even to root.
        {"nowhere", blocker + "/documents", blocker + "/program", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionRequest request = Request(source, OutputFormat::Mp3);
        request.places = {[&] { return c.documents; },
            [&] {
                return c.program;
            }};
        NullProgressSink progress;
        const ConversionResult result = ConvertVideo(request, progress);
        EXPECT_EQ(result.converted(), !c.output.empty());
        if (result.converted()) {
            EXPECT_EQ(result.outputs.at(0).path, c.output);
            // Said, so that a front end can tell where the outputs went.
            EXPECT_EQ(result.fallbackFolder, files::ParentFolder(c.output));
            EXPECT_TRUE(files::IsRegularFile(c.output));
            files::Remove(c.output);
        }
    }
    EXPECT_EQ(
        folder.List(), (std::vector<std::string>{"blocker", "clip.flv", "documents", "program"}));
    EXPECT_TRUE(files::ListFolder(documents + "/FLV_MP3_Files", "*").empty());
    EXPECT_TRUE(files::ListFolder(program + "/FLV_MP3_Files", "*").empty());
}

} // namespace
} // namespace wavelory
