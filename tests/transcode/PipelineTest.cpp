#include "core/codecs/WavFile.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/common/ProgressSink.h"
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/AdtsFrameReader.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"
#include "core/transcode/Transcode.h"
#include "core/transcode/Wav16Sink.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The in-memory pipeline against the file-based path it replaces: the same
// sound, given to TranscodeToMp3 / TranscodeToWav as the intermediate file the
// extractors wrote, and to a stream decoder and sink in pieces of odd sizes,
// must give the same output file byte for byte.
namespace wavelory {
namespace {

using test::Bytes;
using test::TempFolder;

enum class Output { Mp3, Wav };

struct Produced {
    Bytes bytes;
    std::int32_t rate = 0; // of an MP3
};

// Today's path, from the intermediate file; nothing when it fails.
std::optional<Produced> ThroughFile(
    const std::string& input, Output output, const TempFolder& folder)
{
    NullProgressSink progress;
    const std::string path = folder / "file-path.out";
    Produced produced;
    const bool ok = output == Output::Mp3 ? TranscodeToMp3(input, path, &produced.rate, progress)
                                          : TranscodeToWav(input, path, progress);
    if (!ok)
        return std::nullopt;
    produced.bytes = test::ReadWholeFile(path);
    files::Remove(path);
    return produced;
}

using MakeDecoder = std::function<std::unique_ptr<StreamDecoder>(PcmSink&)>;
using FeedSound = std::function<void(StreamDecoder&)>;

// The pipeline into a fresh file; `result` receives how it ended.
Produced ThroughPipeline(Output output, const TempFolder& folder, const MakeDecoder& make,
    const FeedSound& feed, StreamResult& result)
{
    const std::string path = folder / "pipeline.out";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    Produced produced;
    {
        Mp3Sink mp3(*file);
        Wav16Sink wav(*file);
        std::unique_ptr<StreamDecoder> decoder =
            make(output == Output::Mp3 ? static_cast<PcmSink&>(mp3) : wav);
        feed(*decoder);
        result = decoder->Finish();
        produced.rate = mp3.OutputRate();
    }
    file->Close();
    produced.bytes = test::ReadWholeFile(path);
    files::Remove(path);
    return produced;
}

// Pieces of 1, 7 and 417 bytes in turn, so that pieces end anywhere in a
// frame, or the whole sound at once.
constexpr std::size_t kPieceSizes[] = {1, 7, 417};

void FeedInPieces(StreamDecoder& decoder, const Bytes& bytes, bool whole)
{
    if (whole) {
        decoder.Feed(bytes);
        return;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t size = std::min(kPieceSizes[i % 3], bytes.size() - at);
        decoder.Feed(std::span(bytes).subspan(at, size));
        at += size;
    }
}

testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual)
{
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (e == expected.end() && a == actual.end())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                       << ", first difference at byte " << (e - expected.begin());
}

// Both outputs of `input` through the file against the pipeline's.
void ExpectSameOutputs(const std::string& input, const TempFolder& folder, const MakeDecoder& make,
    const FeedSound& feed)
{
    for (const Output output : {Output::Mp3, Output::Wav}) {
        SCOPED_TRACE(output == Output::Mp3 ? "to MP3" : "to WAV");
        const std::optional<Produced> expected = ThroughFile(input, output, folder);
        ASSERT_TRUE(expected);
        StreamResult result = StreamResult::Failed;
        const Produced actual = ThroughPipeline(output, folder, make, feed, result);
        EXPECT_EQ(result, StreamResult::Finished);
        EXPECT_TRUE(SameBytes(expected->bytes, actual.bytes));
        if (output == Output::Mp3) {
            EXPECT_EQ(actual.rate, expected->rate);
        }
    }
}

MakeDecoder Pcm(PcmFormat format)
{
    return [format](PcmSink& sink) {
        return std::make_unique<PcmStreamDecoder>(sink, format);
    };
}

MakeDecoder Mp3()
{
    return [](PcmSink& sink) {
        return std::make_unique<Mp3StreamDecoder>(sink);
    };
}

FeedSound Pieces(const Bytes& bytes, bool whole)
{
    return [&bytes, whole](StreamDecoder& decoder) {
        FeedInPieces(decoder, bytes, whole);
    };
}

Bytes SampleBytes(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    for (const std::int16_t sample : samples)
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

// Every PCM layout a Flash sound decodes to, at the rates of Flash sounds and
// of Nellymoser, with an odd number of frames.
TEST(PipelineEquivalenceTest, PcmMatchesTheWavPath)
{
    TempFolder folder;
    for (const int rate : {5512, 8000, 11025, 16000, 22050, 44100}) {
        for (const unsigned bits : {8u, 16u}) {
            for (const unsigned channels : {1u, 2u}) {
                SCOPED_TRACE(testing::Message()
                    << rate << " Hz, " << bits << " bits, " << channels << " channels");
                const std::vector<std::int16_t> samples =
                    test::Sines(static_cast<std::size_t>(rate) / 3 + 3, static_cast<int>(channels),
                        rate, {440, 1250}, 14000);
                const std::string input = folder / "input.wav";
                Bytes data;
                if (bits == 16) {
                    ASSERT_TRUE(test::WriteWav16(input, samples, static_cast<int>(channels), rate));
                    data = SampleBytes(samples);
                } else {
                    for (const std::int16_t sample : samples)
                        data.push_back(static_cast<std::uint8_t>(sample / 256 + 128));
                    ASSERT_TRUE(test::WriteWav8(input, data, static_cast<int>(channels), rate));
                }
                const PcmFormat format{static_cast<std::uint32_t>(rate), channels, bits};
                for (const bool whole : {false, true})
                    ExpectSameOutputs(input, folder, Pcm(format), Pieces(data, whole));
            }
        }
    }
}

// The extractors wrote PCM as it came, so the intermediate file could end
// inside a frame; that part was never read back, and a sound shorter than a
// frame gave nothing at all.
TEST(PipelineEquivalenceTest, PcmTrailingPartialFrameIsDropped)
{
    TempFolder folder;
    const PcmFormat format{22050, 2, 16};
    const Bytes whole = SampleBytes(test::Sines(1001, 2, 22050, {300, 500}));
    for (const std::size_t extra : {1u, 2u, 3u}) {
        SCOPED_TRACE(extra);
        Bytes data = whole;
        data.insert(data.end(), {0x11, 0x22, 0x33});
        data.resize(whole.size() + extra);
        const std::string input = folder / "input.wav";
        std::optional<File> file = CreateWavFile(input, true, 16, 22050);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(data.data(), data.size()));
        ASSERT_TRUE(FinishWavFile(*file));
        ExpectSameOutputs(input, folder, Pcm(format), Pieces(data, false));

        const Bytes tooShort(extra, 0x40);
        for (const Output output : {Output::Mp3, Output::Wav}) {
            StreamResult result = StreamResult::Finished;
            EXPECT_TRUE(
                ThroughPipeline(output, folder, Pcm(format), Pieces(tooShort, false), result)
                    .bytes.empty());
            EXPECT_EQ(result, StreamResult::NoAudio);
        }
    }
}

Bytes Concatenated(const std::vector<Bytes>& parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

Bytes Mp3Bytes(const TempFolder& folder, int rate, int channels, int kbps, double seconds)
{
    const std::string path = folder / "made.mp3";
    const auto frames = static_cast<std::size_t>(rate * seconds);
    EXPECT_TRUE(test::WriteMp3(
        path, test::Sines(frames, channels, rate, {440, 660}), channels, rate, kbps));
    return test::ReadWholeFile(path);
}

// MP3 of every MPEG version, mono and stereo; two sounds of different
// formats joined (the second comes out converted to the first's); a stream
// cut inside a frame; junk before the first frame.
TEST(PipelineEquivalenceTest, Mp3MatchesTheMp3Path)
{
    TempFolder folder;
    const Bytes stereo44 = Mp3Bytes(folder, 44100, 2, 128, 1);
    const Bytes cut(
        stereo44.begin(), stereo44.begin() + static_cast<std::ptrdiff_t>(stereo44.size() / 2 + 77));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"8000 mono", Mp3Bytes(folder, 8000, 1, 16, 1.5)},
        {"11025 mono", Mp3Bytes(folder, 11025, 1, 24, 1.5)},
        {"22050 stereo", Mp3Bytes(folder, 22050, 2, 64, 1.5)},
        {"24000 mono", Mp3Bytes(folder, 24000, 1, 48, 1.5)},
        {"44100 stereo", stereo44},
        {"48000 mono", Mp3Bytes(folder, 48000, 1, 96, 1)},
        {"joined", Concatenated({stereo44, Mp3Bytes(folder, 22050, 1, 48, 1)})},
        {"cut", cut},
        {"junk first", Concatenated({Bytes(300, 0x20), Mp3Bytes(folder, 32000, 2, 96, 0.5)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = folder.WriteFile("input.mp3", c.bytes);
        for (const bool whole : {false, true})
            ExpectSameOutputs(input, folder, Mp3(), Pieces(c.bytes, whole));
    }
}

std::vector<std::int16_t> Samples16(const Bytes& wav)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = kWavHeaderSize; i + 1 < wav.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8));
    return samples;
}

// With LAME's Info frame first, both paths trim the stream back to exactly
// the samples encoded. Only for MPEG 2 and 2.5 do they differ: the file
// path's length scan seeks back to the start, and mpg123, restarting there
// past the encoder's delay, comes out a step off in a few samples; the
// pipeline decodes straight through, as mpg123 does without the scan.
TEST(PipelineEquivalenceTest, Mp3WithInfoFrameIsTrimmedAlike)
{
    TempFolder folder;
    const struct {
        int rate;
        int channels;
        int kbps;
        bool identical;
    } cases[] = {
        {11025, 1, 48, false}, {22050, 2, 96, false}, {32000, 1, 64, true}, {44100, 2, 128, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::size_t frames = static_cast<std::size_t>(c.rate) * 17 / 10;
        const Bytes mp3 = test::Mp3WithInfoFrame(
            test::Sines(frames, c.channels, c.rate, {440, 700}), c.channels, c.rate, c.kbps);
        ASSERT_FALSE(mp3.empty());
        const std::optional<Produced> expected =
            ThroughFile(folder.WriteFile("input.mp3", mp3), Output::Wav, folder);
        ASSERT_TRUE(expected);
        StreamResult result = StreamResult::Failed;
        const Produced actual =
            ThroughPipeline(Output::Wav, folder, Mp3(), Pieces(mp3, false), result);
        EXPECT_EQ(result, StreamResult::Finished);
        const std::vector<std::int16_t> before = Samples16(expected->bytes);
        const std::vector<std::int16_t> after = Samples16(actual.bytes);
        ASSERT_EQ(after.size(), frames * static_cast<std::size_t>(c.channels));
        ASSERT_EQ(before.size(), after.size());
        EXPECT_TRUE(std::equal(
            actual.bytes.begin(), actual.bytes.begin() + kWavHeaderSize, expected->bytes.begin()));
        if (c.identical) {
            EXPECT_EQ(after, before);
        } else {
            for (std::size_t i = 0; i < after.size(); ++i)
                ASSERT_LE(std::abs(after[i] - before[i]), 1) << i;
        }
    }
}

// A stream split back into its raw frames, and the AudioSpecificConfig that
// its ADTS headers stand for: object type (profile + 1), rate index and
// channel configuration, then three zero bits.
struct RawAac {
    Bytes config;
    std::vector<Bytes> frames;
};

RawAac StripAdts(const Bytes& stream)
{
    RawAac raw;
    for (std::size_t at = 0; at < stream.size();) {
        AdtsHeader header;
        const std::span<const std::uint8_t> rest = std::span(stream).subspan(at);
        if (!ParseAdtsHeader(rest, header) || header.frameLength > rest.size()) {
            ADD_FAILURE() << "no ADTS frame at " << at;
            break;
        }
        if (raw.config.empty()) {
            const unsigned objectType = (stream[at + 2] >> 6) + 1u;
            raw.config = {static_cast<std::uint8_t>(objectType << 3 | header.sampleRateIndex >> 1),
                static_cast<std::uint8_t>(
                    (header.sampleRateIndex & 1) << 7 | header.channelConfig << 3)};
        }
        raw.frames.emplace_back(
            stream.begin() + static_cast<std::ptrdiff_t>(at + header.headerSize),
            stream.begin() + static_cast<std::ptrdiff_t>(at + header.frameLength));
        at += header.frameLength;
    }
    return raw;
}

MakeDecoder Aac(const Bytes& config)
{
    return [&config](PcmSink& sink) {
        auto decoder = std::make_unique<AacStreamDecoder>(sink);
        EXPECT_TRUE(decoder->Configure(config));
        return decoder;
    };
}

FeedSound Frames(const std::vector<Bytes>& frames)
{
    return [&frames](StreamDecoder& decoder) {
        for (const Bytes& frame : frames)
            decoder.Feed(frame);
    };
}

// ADTS with its raw frames and configuration, and with some frames damaged.
Bytes Damaged(const Bytes& frame)
{
    Bytes damaged = frame;
    for (std::size_t i = 7; i < damaged.size(); ++i)
        damaged[i] ^= 0x5A;
    return damaged;
}

Bytes Reframed(const test::AdtsFormat& format, const std::vector<Bytes>& raw)
{
    Bytes stream;
    for (const Bytes& frame : raw) {
        const Bytes adts = test::AdtsFrame(format, frame);
        stream.insert(stream.end(), adts.begin(), adts.end());
    }
    return stream;
}

// Tones of one, two and six channels, silence with and without a check
// word, and a tone whose first frames and one in the middle do not decode
// (silence in their place, the leading ones once the frame length is known).
TEST(PipelineEquivalenceTest, AacMatchesTheAdtsPath)
{
    TempFolder folder;
    const auto tone = [](unsigned rate, std::vector<double> frequencies) {
        test::AdtsToneOptions options;
        options.sampleRate = rate;
        options.frequencies = std::move(frequencies);
        options.samples = 12 * 1024;
        return test::EncodeAdtsTone(options);
    };
    const test::AdtsTone stereo = tone(22050, {440, 1250});
    std::vector<Bytes> damagedFrames = StripAdts(stereo.stream).frames;
    for (const std::size_t frame : {0u, 1u, 6u})
        damagedFrames[frame] = Damaged(damagedFrames[frame]);

    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"mono", tone(44100, {440}).stream},
        {"stereo", stereo.stream},
        {"six channels", tone(48000, {500, 900, 1500, 100, 2500, 3100}).stream},
        {"silent mono", test::AdtsStream({2, 11, 1, false}, 9)},
        {"silent stereo with a check word", test::AdtsStream({2, 7, 2, true}, 9)},
        {"damaged", Reframed(stereo.format, damagedFrames)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = folder.WriteFile("input.aac", c.stream);
        const RawAac raw = StripAdts(c.stream);
        ExpectSameOutputs(input, folder, Aac(raw.config), Frames(raw.frames));
    }
}

std::vector<std::uint8_t> ToneFramesConfig(std::vector<Bytes>& frames)
{
    test::AdtsToneOptions options;
    options.samples = 6 * 1024;
    RawAac raw = StripAdts(test::EncodeAdtsTone(options).stream);
    frames = std::move(raw.frames);
    return raw.config;
}

// Nothing that decodes leaves the sink's file untouched: MP3 noise with no
// frame sync or a lone frame, AAC frames with no configuration or a refused one, PCM of a
// format that is not taken.
TEST(PipelineTest, NothingDecodedLeavesTheFileEmpty)
{
    TempFolder folder;
    std::vector<Bytes> aacFrames;
    const Bytes goodConfig = ToneFramesConfig(aacFrames);
    Bytes noise(20000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 7919 + i / 13) & 0xDF); // no 0xFF anywhere
    // mpg123 trusts a first frame only when a second one follows it; the
    // file path gave nothing for a single frame either.
    const Bytes stereo = Mp3Bytes(folder, 44100, 2, 128, 0.1);
    const Bytes oneFrame(stereo.begin(),
        stereo.begin() + static_cast<std::ptrdiff_t>(test::ParseMp3FrameHeader(stereo, 0)->length));
    {
        NullProgressSink progress;
        EXPECT_FALSE(
            TranscodeToWav(folder.WriteFile("one.mp3", oneFrame), folder / "one.wav", progress));
    }
    const auto aacWith = [&](Bytes config, bool accepted) -> MakeDecoder {
        return [config, accepted](PcmSink& sink) {
            auto decoder = std::make_unique<AacStreamDecoder>(sink);
            EXPECT_EQ(decoder->Configure(config), accepted);
            return decoder;
        };
    };
    const struct {
        const char* name;
        MakeDecoder make;
        FeedSound feed;
    } cases[] = {
        {"MP3 noise", Mp3(), Pieces(noise, false)},
        {"MP3 of one frame", Mp3(), Pieces(oneFrame, false)},
        {"AAC without configuration",
            [](PcmSink& sink) { return std::make_unique<AacStreamDecoder>(sink); },
            Frames(aacFrames)},
        {"AAC empty configuration", aacWith({}, false), Frames(aacFrames)},
        {"AAC one byte of configuration", aacWith({0x12}, false), Frames(aacFrames)},
        {"AAC configuration FF FF", aacWith({0xFF, 0xFF}, false), Frames(aacFrames)},
        {"AAC configuration 00 00", aacWith({0x00, 0x00}, false), Frames(aacFrames)},
        {"PCM of three channels", Pcm({22050, 3, 16}), Pieces(noise, false)},
        {"PCM of 24 bits", Pcm({22050, 2, 24}), Pieces(noise, false)},
        {"PCM at 0 Hz", Pcm({0, 2, 16}), Pieces(noise, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Output output : {Output::Mp3, Output::Wav}) {
            StreamResult result = StreamResult::Finished;
            EXPECT_TRUE(ThroughPipeline(output, folder, c.make, c.feed, result).bytes.empty());
            EXPECT_EQ(result, StreamResult::NoAudio);
        }
    }
    // The good configuration decodes the same frames.
    StreamResult result = StreamResult::Failed;
    EXPECT_FALSE(ThroughPipeline(Output::Wav, folder, Aac(goodConfig), Frames(aacFrames), result)
                     .bytes.empty());
    EXPECT_EQ(result, StreamResult::Finished);
}

// Frames of noise after a good configuration neither crash nor stall the
// decoder, and whatever decodes keeps one frame of output per frame fed.
TEST(PipelineTest, AacNoiseFramesStayInTime)
{
    TempFolder folder;
    std::vector<Bytes> toneFrames;
    const Bytes config = ToneFramesConfig(toneFrames);
    std::vector<Bytes> frames;
    std::uint32_t state = 12345;
    for (std::size_t f = 0; f < 200; ++f) {
        Bytes frame(1 + f * 37 % 900);
        for (std::uint8_t& byte : frame) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        frames.push_back(std::move(frame));
    }
    frames.insert(frames.begin() + 100, toneFrames[3]); // at least one that decodes
    std::optional<File> file = File::CreateOrReplace(folder / "noise.wav");
    ASSERT_TRUE(file);
    Wav16Sink sink(*file);
    AacStreamDecoder decoder(sink);
    ASSERT_TRUE(decoder.Configure(config));
    for (const Bytes& frame : frames)
        EXPECT_TRUE(decoder.Feed(frame));
    EXPECT_EQ(decoder.Finish(), StreamResult::Finished);
    EXPECT_EQ(decoder.Frames(), frames.size() * 1024);
    EXPECT_EQ(sink.DataSize(), frames.size() * 1024 * decoder.Format().channels * 2);
}

// A file that cannot be written is a failure, never a short output: a file
// open for reading only, and a full disk. The WAV header fails at once;
// LAME's output is gathered, so its failure can show only at the end.
TEST(PipelineTest, WriteErrorsFail)
{
    TempFolder folder;
    const Bytes data = SampleBytes(test::Sines(44100, 2, 44100, {440, 660}));
    for (const bool fullDisk : {false, true}) {
        for (const Output output : {Output::Mp3, Output::Wav}) {
            SCOPED_TRACE(testing::Message() << (fullDisk ? "full disk" : "read-only") << ", "
                                            << (output == Output::Mp3 ? "MP3" : "WAV"));
            std::optional<File> file;
            if (fullDisk) {
                const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    GTEST_SKIP() << "no /dev/full";
                file = File::FromDescriptor(fd);
            } else {
                folder.WriteFile("read-only", {});
                file = File::OpenForReading(folder / "read-only");
            }
            ASSERT_TRUE(file);
            Mp3Sink mp3(*file);
            Wav16Sink wav(*file);
            PcmStreamDecoder decoder(
                output == Output::Mp3 ? static_cast<PcmSink&>(mp3) : wav, {44100, 2, 16});
            const bool fed = decoder.Feed(data);
            EXPECT_EQ(fed, output == Output::Mp3);
            EXPECT_EQ(decoder.Finish(), StreamResult::Failed);
            EXPECT_FALSE(decoder.Feed(data));
        }
    }
}

// Data past the WAV limit fails the sound, as TranscodeToWav fails it; up to
// the limit is fine.
TEST(PipelineTest, WavLimitIsAFailure)
{
    TempFolder folder;
    constexpr std::uint64_t kLimit = 4000;
    for (const std::size_t frames : {1000u, 1001u}) {
        SCOPED_TRACE(frames);
        std::optional<File> file = File::CreateOrReplace(folder / "limited.wav");
        ASSERT_TRUE(file);
        Wav16Sink sink(*file, kLimit);
        PcmStreamDecoder decoder(sink, {8000, 2, 16});
        decoder.Feed(SampleBytes(test::Sines(frames, 2, 8000, {440})));
        EXPECT_EQ(decoder.Finish() == StreamResult::Finished, frames == 1000);
        if (frames == 1000) {
            const std::optional<test::WavContents> wav = test::ReadWav(folder / "limited.wav");
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->data.size(), kLimit);
        }
    }
}

} // namespace
} // namespace wavelory
