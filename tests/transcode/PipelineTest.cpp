#include "core/codecs/Mp3Frames.h"
#include "core/codecs/WavFile.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"
#include "core/transcode/WavSink.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/MemoryPcmSink.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/Sha256.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The in-memory pipeline: a sound fed in pieces to its stream decoder, PCM
// pushed into an MP3 or WAV sink writing into an open file. Outputs that no
// rule states sample by sample (LAME's frames, mpg123's and libavcodec's
// samples) are pinned by their SHA-256, recorded when the pipeline wrote,
// byte for byte, what the file-based transcoder it replaced wrote.
namespace wavelory {
namespace {

using test::Bytes;
using test::Joined;
using test::TempFolder;

enum class Output { Mp3, Wav };

constexpr Output kOutputs[] = {Output::Mp3, Output::Wav};

const char* NameOf(Output output)
{
    return output == Output::Mp3 ? "MP3" : "WAV";
}

// One sound's trip through the pipeline.
struct Produced {
    Bytes bytes; // the output file
    StreamResult result = StreamResult::Failed;
    std::int32_t mp3Rate = 0; // of an MP3 output
    PcmFormat format; // what the decoder delivered
    std::uint64_t frames = 0;
};

using MakeDecoder = std::function<std::unique_ptr<StreamDecoder>(PcmSink&)>;
using FeedSound = std::function<void(StreamDecoder&)>;

// The pipeline into a fresh file; an MP3 at `kbps` when not 0.
Produced ThroughPipeline(Output output, const TempFolder& folder, const MakeDecoder& make,
    const FeedSound& feed, int kbps = 0)
{
    const std::string path = folder / "pipeline.out";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    Produced produced;
    {
        Mp3Sink mp3(*file, kbps);
        WavSink wav(*file);
        std::unique_ptr<StreamDecoder> decoder =
            make(output == Output::Mp3 ? static_cast<PcmSink&>(mp3) : wav);
        feed(*decoder);
        produced.result = decoder->Finish();
        produced.format = decoder->Format();
        produced.frames = decoder->Frames();
        produced.mp3Rate = mp3.OutputRate();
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

MakeDecoder Aac(const Bytes& config)
{
    return [config](PcmSink& sink) {
        auto decoder = std::make_unique<AacStreamDecoder>(sink);
        EXPECT_TRUE(decoder->Configure(config));
        return decoder;
    };
}

// The feeders keep their own copies: a case table's temporaries are gone by
// the time the feeder runs.
FeedSound Pieces(Bytes bytes, bool whole = false)
{
    return [bytes = std::move(bytes), whole](StreamDecoder& decoder) {
        FeedInPieces(decoder, bytes, whole);
    };
}

FeedSound Frames(std::vector<Bytes> frames)
{
    return [frames = std::move(frames)](StreamDecoder& decoder) {
        for (const Bytes& frame : frames)
            decoder.Feed(frame);
    };
}

// Everything the decoder delivers, into memory.
test::MemoryPcmSink Decode(const MakeDecoder& make, const FeedSound& feed)
{
    test::MemoryPcmSink sink;
    std::unique_ptr<StreamDecoder> decoder = make(sink);
    feed(*decoder);
    EXPECT_EQ(decoder->Finish(), StreamResult::Finished);
    return sink;
}

// The digests of a sound's two outputs.
struct Pinned {
    const char* mp3;
    const char* wav;
};

// Both outputs of the sound, from every way of feeding it, against their
// pinned digests; the MP3 holds nothing but audio frames. Returns the WAV.
Produced ExpectPinned(const TempFolder& folder, const MakeDecoder& make,
    const std::vector<FeedSound>& feeds, const Pinned& pinned)
{
    Produced wav;
    for (const Output output : kOutputs) {
        SCOPED_TRACE(NameOf(output));
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            SCOPED_TRACE(i);
            Produced produced = ThroughPipeline(output, folder, make, feeds[i]);
            EXPECT_EQ(produced.result, StreamResult::Finished);
            EXPECT_EQ(
                test::Sha256Hex(produced.bytes), output == Output::Mp3 ? pinned.mp3 : pinned.wav);
            if (output == Output::Mp3) {
                EXPECT_EQ(test::WalkMp3Frames(produced.bytes).error, "");
            } else if (i == 0) {
                wav = std::move(produced);
            }
        }
    }
    return wav;
}

// Every frame of an MP3 output is of the given settings: joint stereo for
// two channels or more, else mono.
void ExpectMp3Settings(const Produced& mp3, int rate, int kbps, bool stereo)
{
    EXPECT_EQ(mp3.mp3Rate, rate);
    const test::Mp3Walk walk = test::WalkMp3Frames(mp3.bytes);
    ASSERT_EQ(walk.error, "");
    ASSERT_FALSE(walk.frames.empty());
    for (const test::Mp3FrameHeader& frame : walk.frames) {
        ASSERT_EQ(frame.sampleRate, rate);
        ASSERT_EQ(frame.bitrate, kbps);
        ASSERT_EQ(frame.channelMode, stereo ? 1 : 3);
    }
}

// A WAV output: 16-bit at `rate`, stereo from two channels, holding `frames`.
void ExpectWav(const Produced& wav, std::uint32_t rate, unsigned channels, std::uint64_t frames)
{
    const std::optional<test::WavContents> contents = test::ReadWavBytes(wav.bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->format, MakeWavFormat(channels >= 2, 16, rate));
    EXPECT_EQ(contents->data.size(), frames * std::min(channels, 2u) * 2);
}

Bytes SampleBytes(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    for (const std::int16_t sample : samples)
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

Bytes EightBit(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    for (const std::int16_t sample : samples)
        bytes.push_back(static_cast<std::uint8_t>(sample / 256 + 128));
    return bytes;
}

// Every PCM layout a Flash sound decodes to, at the rates of Flash sounds and
// of Nellymoser, with an odd number of frames: the WAV holds the samples,
// 8 bits widened; the MP3 is pinned.
TEST(PipelineTest, PcmOutputs)
{
    const struct {
        int rate;
        unsigned bits;
        unsigned channels;
        const char* mp3;
    } cases[] = {
        {5512, 8, 1, "545401f31f5fc4cd53b8775368a3f1ed5b41762266b70c92aa586f9edfcd8f7e"},
        {5512, 8, 2, "bfd55fe5420863e564acba4343c17ae157d7f15a2c8a94eaecb00ecfbfb5fed0"},
        {5512, 16, 1, "e062715fbf128e239e5efd8e5ef0ac5f9594a0d6635d490fb50622dc3f584b4b"},
        {5512, 16, 2, "8bd72dd4f39b141e907255e9934534402919cf0564efe99193d73fe913afe437"},
        {8000, 8, 1, "96aaecb04d4124cbeaf5b2f1c79dedbc78653e93136c7c361d46e47f914e732c"},
        {8000, 8, 2, "c17eed0756515ea85a579cc674fff806468e23fd0fec52ea3768c864d8815814"},
        {8000, 16, 1, "455e15764b84125c4f06a6d87cfc38f5da18f791af8594f4df1176f0c9226aa1"},
        {8000, 16, 2, "40e2a57c415a7fae41f8069bde1d661e10c282acee733d3866be8a426e3588ec"},
        {11025, 8, 1, "1326014ffd20e25eb6566908e7dca6fe4c0d259607487ba410c50d259057662e"},
        {11025, 8, 2, "f509b2ba7f3d5a860a9c36c913076d30b5abf89c96f136eb4db857f66b33e929"},
        {11025, 16, 1, "7e0594a94ec46e9d69c2c9132fd9e240d22b45441ba53aaccadbe683ced7b607"},
        {11025, 16, 2, "4b3a3142cd1cdc181c6965e363e2471afd14dba18b9297388e904a41235a62e4"},
        {16000, 8, 1, "9cd3c94dcdfde6b8dbbaded73a6b1e996d091d3604ca7b2f1c2996a1da229298"},
        {16000, 8, 2, "86e5a9189c30865ec2b34e98315c4692dfb9244e785d3d10f4698b66a9e9e56b"},
        {16000, 16, 1, "29b2b6daf824729abe5832ecf095c9f94e966f3827b39ad5a1a63b728c4ee186"},
        {16000, 16, 2, "1664f06c6cbd537e9c958907da597d89af397453170927e68ccd082e5298cbdf"},
        {22050, 8, 1, "7d5ca4a281a111daf506c9b737d9b135834f98962af5e489cce898883a1a4693"},
        {22050, 8, 2, "2d8078502dbd884a38853eecc4a3639af69b51e8b77816186a181e097151e349"},
        {22050, 16, 1, "16f9fbfdeb123ed5253a2022f66ebb6ef78e4a4b7f40b409d02c3830050b12ee"},
        {22050, 16, 2, "9910ad6a5e612f74fb5a72944d0a40881060f5a360918c5c221e9de813190001"},
        {44100, 8, 1, "4a45c330e40029b3af9c98a3a068eb250f503a7008bff9b9db89687324aea4d1"},
        {44100, 8, 2, "296f20e2440e12eed6ad75bbe243f3c8ea1bc4d4c5911a4f34936d06ae88b679"},
        {44100, 16, 1, "0d1f68bc334c17789bea372f894f495abdd08b5948bde32b7a0b186db1113155"},
        {44100, 16, 2, "6c0eb1a73e7bb28c5c545b2fca7463aaff271b64d9bfd4c0fa364634550f8503"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.rate << " Hz, " << c.bits << " bits, " << c.channels << " channels");
        const std::size_t frames = static_cast<std::size_t>(c.rate) / 3 + 3;
        const std::vector<std::int16_t> samples =
            test::Sines(frames, static_cast<int>(c.channels), c.rate, {440, 1250}, 14000);
        const Bytes data = c.bits == 16 ? SampleBytes(samples) : EightBit(samples);
        const PcmFormat format{static_cast<std::uint32_t>(c.rate), c.channels, c.bits};
        const MakeDecoder make = Pcm(format);
        const std::vector<FeedSound> feeds = {Pieces(data), Pieces(data, true)};

        for (const FeedSound& feed : feeds) {
            const Produced mp3 = ThroughPipeline(Output::Mp3, folder, make, feed);
            EXPECT_EQ(test::Sha256Hex(mp3.bytes), c.mp3);
            EXPECT_EQ(test::WalkMp3Frames(mp3.bytes).error, "");

            const Produced wav = ThroughPipeline(Output::Wav, folder, make, feed);
            EXPECT_EQ(wav.result, StreamResult::Finished);
            const std::optional<test::WavContents> contents = test::ReadWavBytes(wav.bytes);
            ASSERT_TRUE(contents);
            // The WAV file holds the samples as they came, 8 bits too.
            EXPECT_EQ(contents->format,
                MakeWavFormat(c.channels == 2, static_cast<std::uint16_t>(c.bits),
                    static_cast<std::uint32_t>(c.rate)));
            EXPECT_EQ(contents->data, data);
        }
    }
}

// A stereo WAV of n frames is 44 + 4n bytes with sizes 36 + 4n and 4n.
TEST(PipelineTest, WavSizesCountTheFrames)
{
    TempFolder folder;
    constexpr std::uint32_t kFrames = 3001;
    const Bytes stereo = SampleBytes(test::Sines(kFrames, 2, 32000, {440, 660}));
    const Bytes bytes =
        ThroughPipeline(Output::Wav, folder, Pcm({32000, 2, 16}), Pieces(stereo)).bytes;
    ASSERT_EQ(bytes.size(), 44 + 4 * kFrames);
    EXPECT_EQ(test::U32At(bytes, 4), 36 + 4 * kFrames);
    EXPECT_EQ(test::U32At(bytes, 40), 4 * kFrames);
    EXPECT_EQ(test::U16At(bytes, 22), 2); // channels
    EXPECT_EQ(test::U32At(bytes, 24), 32000u);
}

// PCM cut inside a frame: the part never reaches the sink, and a sound
// shorter than a frame gives nothing at all.
TEST(PipelineTest, PcmTrailingPartialFrameIsDropped)
{
    TempFolder folder;
    const PcmFormat format{22050, 2, 16};
    const Bytes whole = SampleBytes(test::Sines(1001, 2, 22050, {300, 500}));
    for (const std::size_t extra : {1u, 2u, 3u}) {
        SCOPED_TRACE(extra);
        Bytes data = whole;
        data.insert(data.end(), {0x11, 0x22, 0x33});
        data.resize(whole.size() + extra);
        test::MemoryPcmSink sink = Decode(Pcm(format), Pieces(data));
        EXPECT_EQ(sink.bytes(), whole);

        const Bytes tooShort(extra, 0x40);
        for (const Output output : kOutputs) {
            const Produced produced =
                ThroughPipeline(output, folder, Pcm(format), Pieces(tooShort));
            EXPECT_TRUE(produced.bytes.empty());
            EXPECT_EQ(produced.result, StreamResult::NoAudio);
        }
    }
}

Bytes Mp3Bytes(const TempFolder& folder, int rate, int channels, int kbps, double seconds)
{
    const std::string path = folder / "made.mp3";
    const auto frames = static_cast<std::size_t>(rate * seconds);
    EXPECT_TRUE(test::WriteMp3(
        path, test::Sines(frames, channels, rate, {440, 660}), channels, rate, kbps));
    return test::ReadWholeFile(path);
}

// MP3 of every MPEG version, mono and stereo, at its own rate and channels,
// every frame encoded coming out; two sounds of different formats joined
// (the second comes out in the first's format); a stream cut inside a
// frame; junk before the first frame.
TEST(PipelineTest, Mp3Outputs)
{
    TempFolder folder;
    const Bytes stereo44 = Mp3Bytes(folder, 44100, 2, 128, 1);
    const Bytes cut(
        stereo44.begin(), stereo44.begin() + static_cast<std::ptrdiff_t>(stereo44.size() / 2 + 77));
    const struct {
        const char* name;
        Bytes bytes;
        std::uint32_t rate;
        unsigned channels;
        std::uint64_t atLeast; // frames: what was encoded, the encoder's delay on top
        Pinned pinned;
    } cases[] = {
        {"8000 mono", Mp3Bytes(folder, 8000, 1, 16, 1.5), 8000, 1, 12000,
            {"6551ec91ec1158180fe4c30958908352eb0141bbee7a0947173753e6eebc9ada",
                "d1f0f9713aa6041dac0f1820d1796420325ce7b46f216a5f4115447ac8f3630f"}},
        {"11025 mono", Mp3Bytes(folder, 11025, 1, 24, 1.5), 11025, 1, 16537,
            {"8582112533ab4c2ffe7b8b71292111e7143f2ede0d94f17710eafecf580de049",
                "66b4c94391ed455bf454b679e8abc2d79faf3274f7290b02733ba6034ab142eb"}},
        {"22050 stereo", Mp3Bytes(folder, 22050, 2, 64, 1.5), 22050, 2, 33075,
            {"c00fea1e36ad660dc5e48cb5f8d4f37541a306bc9480fa911e896657d0989f4d",
                "a0e68361e6e218b86436bbba5952a6b37be51929299e215ad953cff847b5d720"}},
        {"24000 mono", Mp3Bytes(folder, 24000, 1, 48, 1.5), 24000, 1, 36000,
            {"a1a6d881e8529df3e2355625851997565dec3397d7e31c7797db1a73be7e665a",
                "6351cb80d8d32c88edbe0765256acbb89b02045c5622204b35e5533228dbfb59"}},
        {"44100 stereo", stereo44, 44100, 2, 44100,
            {"96aa1c1acadbe7dfd1ef6a684fb46303a25edd352e639a11ba81c0c6b589ff99",
                "78274f612a06221c88028d2fb6a92e39354febd451b18182b6d17a419a5083c6"}},
        {"48000 mono", Mp3Bytes(folder, 48000, 1, 96, 1), 48000, 1, 48000,
            {"7149487dae5aff16a88e437250dea4c3bd985e8ab398db9f3da9961f750acb30",
                "eeea84718d340779deb1558ec161efac64b188ab891dd0be91efecaef2130ce7"}},
        {"joined", Joined({stereo44, Mp3Bytes(folder, 22050, 1, 48, 1)}), 44100, 2, 2 * 44100,
            {"3cf279599ffb3f1d5b1d0b73bc2141d9e2d872ebe97c7440732dd89d44a4287e",
                "0358233bcd812ce9d037a45201d853a95cf84f98d962c87543b67ca139836ae4"}},
        {"cut", cut, 44100, 2, 1,
            {"f19f01c9f6c51f2b8b13d56c08be266a0d796b44c77e2352d6082a554512dfbc",
                "2d068bf4b6e429fa99c99467e9dc0374f910ed09638576f1a55f67d014a6d182"}},
        {"junk first", Joined({Bytes(300, 0x20), Mp3Bytes(folder, 32000, 2, 96, 0.5)}), 32000, 2,
            16000,
            {"0fc0a1f63409e53ca3cc3535d48c7b2e3bab6b7ff7c018239bc0f9ebd8d1255d",
                "f4f88d62efb55684fdb9d426eb9086c6c0e60fb9697d200980e138a2830db40d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Produced wav =
            ExpectPinned(folder, Mp3(), {Pieces(c.bytes), Pieces(c.bytes, true)}, c.pinned);
        EXPECT_EQ(wav.format, (PcmFormat{c.rate, c.channels, 16}));
        EXPECT_GE(wav.frames, c.atLeast);
        ExpectWav(wav, c.rate, c.channels, wav.frames);
    }
}

// With LAME's Info frame first, the Info frame itself is skipped and every
// other frame comes out whole, as a decoder without gapless trimming reads
// it: what the frame headers count, more than the samples encoded.
TEST(PipelineTest, Mp3WithInfoFrameComesOutFrameByFrame)
{
    TempFolder folder;
    const struct {
        int rate;
        int channels;
        int kbps;
    } cases[] = {{11025, 1, 48}, {22050, 2, 96}, {32000, 1, 64}, {44100, 2, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::size_t frames = static_cast<std::size_t>(c.rate) * 17 / 10;
        const Bytes mp3 = test::Mp3WithInfoFrame(
            test::Sines(frames, c.channels, c.rate, {440, 700}), c.channels, c.rate, c.kbps);
        ASSERT_FALSE(mp3.empty());
        Mp3FrameCounter counter;
        counter.Feed(mp3);
        counter.Finish();
        const Produced wav = ThroughPipeline(Output::Wav, folder, Mp3(), Pieces(mp3));
        EXPECT_EQ(wav.result, StreamResult::Finished);
        EXPECT_EQ(wav.frames, counter.samples());
        EXPECT_GT(wav.frames, frames);
        ExpectWav(wav, static_cast<std::uint32_t>(c.rate), static_cast<unsigned>(c.channels),
            counter.samples());
    }
}

// A tone through PCM -> MP3 -> PCM comes back as the same tone once the
// encoder's delay is allowed for, from 16-bit stereo and from 8-bit mono.
TEST(PipelineTest, RoundTripKeepsTheSignal)
{
    TempFolder folder;
    constexpr int kRate = 44100;
    const std::vector<std::int16_t> stereo = test::Sines(kRate, 2, kRate, {440, 1250}, 10000);
    const std::vector<std::int16_t> mono = test::Sines(kRate / 2, 1, kRate / 2, {300}, 100 * 256);
    const Bytes stereoBytes = SampleBytes(stereo);
    const Bytes monoBytes = EightBit(mono);
    const struct {
        const char* name;
        const std::vector<std::int16_t>& samples;
        const Bytes& data;
        PcmFormat format;
    } cases[] = {
        {"16-bit stereo", stereo, stereoBytes, {kRate, 2, 16}},
        {"8-bit mono", mono, monoBytes, {kRate / 2, 1, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Produced mp3 = ThroughPipeline(Output::Mp3, folder, Pcm(c.format), Pieces(c.data));
        ASSERT_EQ(mp3.result, StreamResult::Finished);
        const test::MemoryPcmSink decoded = Decode(Mp3(), Pieces(mp3.bytes));
        EXPECT_EQ(decoded.format(), (PcmFormat{c.format.sampleRate, c.format.channels, 16}));
        const std::vector<std::int16_t> output = decoded.Samples();
        ASSERT_GE(output.size(), c.samples.size());
        // The delay, in frames, that lines the output up best with the input.
        const std::size_t compare = c.samples.size() / 2;
        double best = 0;
        for (std::size_t delay = 0;
             delay < 3000 && delay * c.format.channels + compare <= output.size(); ++delay)
            best = std::max(best,
                test::Correlation(
                    output.data() + delay * c.format.channels, c.samples.data(), compare));
        EXPECT_GT(best, 0.98);
    }
}

// The MP3's rate, bitrate and channel mode come from the source's rate and
// channels; six channels count as stereo.
TEST(PipelineTest, Mp3SettingsFollowTheSource)
{
    TempFolder folder;
    const test::RawAac six =
        test::SplitAdtsStream(test::AdtsStream({2, 3 /* 48000 */, 6, false}, 30));
    const struct {
        int rate;
        unsigned channels;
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
        const Bytes data = SampleBytes(test::Sines(static_cast<std::size_t>(c.rate) / 2,
            static_cast<int>(c.channels), c.rate, {440, 700}));
        const Produced mp3 = c.channels == 6
            ? ThroughPipeline(Output::Mp3, folder, Aac(six.config), Frames(six.frames))
            : ThroughPipeline(Output::Mp3, folder,
                  Pcm({static_cast<std::uint32_t>(c.rate), c.channels, 16}), Pieces(data));
        ASSERT_EQ(mp3.result, StreamResult::Finished);
        ExpectMp3Settings(mp3, c.outputRate, c.kbps, c.channels >= 2);
    }
}

// A bitrate asked for is the frames' bitrate where the MP3's rate takes it,
// else the nearest one it takes, the lower of two as near.
TEST(PipelineTest, Mp3BitrateAskedForIsFittedToTheRate)
{
    TempFolder folder;
    const struct {
        int rate;
        unsigned channels;
        int asked;
        int outputRate;
        int kbps;
    } cases[] = {
        {44100, 2, 320, 44100, 320},
        {44100, 1, 8, 44100, 32},
        {44100, 2, 144, 44100, 128},
        {22050, 1, 144, 22050, 144},
        {22050, 2, 320, 22050, 160},
        {16000, 1, 8, 22050, 8},
        {8000, 1, 128, 11025, 64},
        {11025, 2, 40, 11025, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.asked << " kbit/s");
        const Bytes data = SampleBytes(test::Sines(static_cast<std::size_t>(c.rate) / 2,
            static_cast<int>(c.channels), c.rate, {440, 700}));
        const Produced mp3 = ThroughPipeline(Output::Mp3, folder,
            Pcm({static_cast<std::uint32_t>(c.rate), c.channels, 16}), Pieces(data), c.asked);
        ASSERT_EQ(mp3.result, StreamResult::Finished);
        ExpectMp3Settings(mp3, c.outputRate, c.kbps, c.channels >= 2);
        EXPECT_EQ(FitMp3Bitrate(c.asked, c.outputRate), c.kbps);
    }
    // Standard bitrates of some MPEG version, and nothing else.
    for (const int kbps : {8, 16, 64, 144, 160, 192, 320})
        EXPECT_TRUE(IsMp3Bitrate(kbps)) << kbps;
    for (const int kbps : {0, 7, 100, 129, 161, 384, -32})
        EXPECT_FALSE(IsMp3Bitrate(kbps)) << kbps;
}

// A raw frame garbled from byte `from` on.
Bytes Damaged(const Bytes& frame, std::size_t from = 0)
{
    Bytes damaged = frame;
    for (std::size_t i = from; i < damaged.size(); ++i)
        damaged[i] ^= 0x5A;
    return damaged;
}

test::AdtsTone Tone(unsigned rate, std::vector<double> frequencies, std::size_t samples)
{
    test::AdtsToneOptions options;
    options.sampleRate = rate;
    options.frequencies = std::move(frequencies);
    options.samples = samples;
    return test::EncodeAdtsTone(options);
}

// Tones of one, two and six channels (the front pair of six reaches the
// outputs), silence, and a tone whose first frames and one in the middle do
// not decode.
TEST(PipelineTest, AacOutputs)
{
    TempFolder folder;
    const test::AdtsTone stereo = Tone(22050, {440, 1250}, 12 * 1024);
    test::RawAac damaged = test::SplitAdtsStream(stereo.stream);
    for (const std::size_t frame : {0u, 1u, 6u})
        damaged.frames[frame] = Damaged(damaged.frames[frame], 7);

    const struct {
        const char* name;
        test::RawAac raw;
        std::uint32_t rate;
        unsigned channels;
        Pinned pinned;
    } cases[] = {
        {"mono", test::SplitAdtsStream(Tone(44100, {440}, 12 * 1024).stream), 44100, 1,
            {"25ab263c8ddacbc38de6a453f67f1f0d2b474f822c20a8cdcb676720656aad2d",
                "8df540d80e807f6513521b3fe713aebf46f71c370cd5b38d7a5074d10521657c"}},
        {"stereo", test::SplitAdtsStream(stereo.stream), 22050, 2,
            {"fd4f0239d1e50416f708ca9cb194e0765698234102552a73fe9b414901af1c68",
                "fd17c56de4cc12dae2eefa8b2013c516fc77c7e9c3b922d6fe26e149e2253634"}},
        {"six channels",
            test::SplitAdtsStream(Tone(48000, {500, 900, 1500, 100, 2500, 3100}, 12 * 1024).stream),
            48000, 6,
            {"8e253b59fa91b8fa0ef9656430c848cc59b7a98ae5142cb9e3191e24c772b5ef",
                "7bacc8cd1523216dc2cd0cc6512c84bce3f1cbe11c528c1f72558d003144c44d"}},
        {"silent mono", test::SplitAdtsStream(test::AdtsStream({2, 11, 1, false}, 9)), 8000, 1,
            {"14742ee4cc4b4c5759f030e9719402fd0e8523838d5d8acd8712ab56a1571496",
                "287d36ff0a027a571099569a089680a222277d7368b1de7b1ed41fa4d4ca419b"}},
        {"silent stereo", test::SplitAdtsStream(test::AdtsStream({2, 7, 2, true}, 9)), 22050, 2,
            {"dc4ab446d225ead8a8f3b124cc2214562d3d0045f86e80b98c9daac44e4af7c0",
                "fa2c365ec689a9cda4809bffae6c2eb486b5b40120c2d90f6345f5e0cef9ae44"}},
        {"damaged", damaged, 22050, 2,
            {"e1870181dfa6d35a343e2d42504b62f9823eda57928fe18fc8dff8d236df24ef",
                "57b54093c2243159aad8932255b56e520c8855588697c124768250a74f750c95"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Produced wav =
            ExpectPinned(folder, Aac(c.raw.config), {Frames(c.raw.frames)}, c.pinned);
        EXPECT_EQ(wav.format, (PcmFormat{c.rate, c.channels, 16}));
        ExpectWav(wav, c.rate, c.channels, c.raw.frames.size() * 1024);
    }
}

// Silent frames of every layout: the channels the decoder delivers, the
// configured rate, 1024 zero samples per frame and channel.
TEST(PipelineTest, AacDeliversWhatTheDecoderDecodes)
{
    const struct {
        unsigned channelConfig;
        unsigned rateIndex;
        std::uint32_t rate;
    } cases[] = {{1, 4, 44100}, {2, 7, 22050}, {2, 11, 8000}, {6, 3, 48000}};
    constexpr std::size_t kFrames = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelConfig);
        const test::RawAac raw = test::SplitAdtsStream(
            test::AdtsStream({2, c.rateIndex, c.channelConfig, false}, kFrames));
        const test::MemoryPcmSink sink = Decode(Aac(raw.config), Frames(raw.frames));
        EXPECT_EQ(sink.format(), (PcmFormat{c.rate, c.channelConfig, 16}));
        EXPECT_EQ(sink.bytes(), Bytes(kFrames * 1024 * c.channelConfig * 2, 0));
    }
}

// Real LC AAC: each channel is its own tone, rounded to 16 bits.
TEST(PipelineTest, AacTonesReachTheirChannels)
{
    const struct {
        unsigned rate;
        std::vector<double> frequencies;
    } cases[] = {{44100, {440}}, {22050, {440, 1250}}, {48000, {500, 900, 1500, 100, 2500, 3100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequencies.size());
        const test::AdtsTone tone = Tone(c.rate, c.frequencies, 8 * 1024);
        const test::RawAac raw = test::SplitAdtsStream(tone.stream);
        const test::MemoryPcmSink sink = Decode(Aac(raw.config), Frames(raw.frames));
        const auto channels = static_cast<unsigned>(c.frequencies.size());
        ASSERT_EQ(sink.format(), (PcmFormat{c.rate, channels, 16}));
        ASSERT_EQ(sink.bytes().size(), tone.frames * 1024 * channels * 2);
        // Steady frames: past the encoder's priming and the tone's first
        // frame, before its last.
        const std::size_t from = tone.primingSamples + 1024;
        const std::size_t count = 4 * 1024;
        const std::vector<std::int16_t> expected = test::Sines(from - tone.primingSamples + count,
            static_cast<int>(channels), static_cast<int>(c.rate), c.frequencies, 0.5 * 32768);
        // The LFE channel keeps only its lowest band: its 100 Hz tone alone is
        // not compared.
        for (unsigned channel = 0; channel < channels; ++channel) {
            if (channels == 6 && channel == 3)
                continue;
            SCOPED_TRACE(channel);
            std::vector<std::int16_t> wanted;
            for (std::size_t i = 0; i < count; ++i)
                wanted.push_back(expected[(from - tone.primingSamples + i) * channels + channel]);
            const std::vector<std::int16_t> got = sink.Channel(channel);
            EXPECT_GT(test::Correlation(got.data() + from, wanted.data(), count), 0.99);
        }
    }
}

// Every frame fed gives one frame of output, so later audio stays in time:
// frames before the first that decodes come out as silence of its length,
// a later frame that does not decode as one frame of silence. After that
// frame the decoder's overlap differs for one frame, then the audio is the
// clean stream's again.
TEST(PipelineTest, AacDamageCostsOnlyItself)
{
    const test::AdtsTone tone = Tone(44100, {440}, 8 * 1024);
    const test::RawAac clean = test::SplitAdtsStream(tone.stream);
    const std::vector<std::int16_t> cleanRun =
        Decode(Aac(clean.config), Frames(clean.frames)).Samples();
    ASSERT_EQ(cleanRun.size(), clean.frames.size() * 1024);
    const struct {
        const char* name;
        std::vector<std::size_t> damaged;
        std::size_t sameUntil; // frames identical to the clean run's
        std::size_t alikeFrom; // the first frame like the clean run's again
    } cases[] = {
        {"in the middle", {3}, 3, 5},
        {"the first two", {0, 1}, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> frames = clean.frames;
        for (const std::size_t frame : c.damaged)
            frames[frame] = Damaged(frames[frame]);
        const std::vector<std::int16_t> run = Decode(Aac(clean.config), Frames(frames)).Samples();
        ASSERT_EQ(run.size(), cleanRun.size());
        for (const std::size_t frame : c.damaged)
            EXPECT_EQ(std::vector<std::int16_t>(
                          run.begin() + frame * 1024, run.begin() + (frame + 1) * 1024),
                std::vector<std::int16_t>(1024, 0));
        EXPECT_TRUE(std::equal(run.begin(), run.begin() + c.sameUntil * 1024, cleanRun.begin()));
        EXPECT_GT(test::Correlation(
                      run.data() + c.alikeFrom * 1024, cleanRun.data() + c.alikeFrom * 1024, 1024),
            0.99);
    }
}

// Frames that no ADTS header could describe, empty or longer than its 13-bit
// length allows, are left out: they give no output at all, not even silence.
TEST(PipelineTest, AacFramesAdtsCannotHoldAreLeftOut)
{
    const test::RawAac tone = test::SplitAdtsStream(Tone(44100, {440}, 4 * 1024).stream);
    std::vector<Bytes> frames;
    for (const Bytes& frame : tone.frames) {
        frames.push_back({});
        frames.push_back(frame);
        frames.push_back(Bytes(AacStreamDecoder::kMaxFrameBytes + 1, 0x21));
    }
    const test::MemoryPcmSink clean = Decode(Aac(tone.config), Frames(tone.frames));
    EXPECT_EQ(Decode(Aac(tone.config), Frames(frames)).bytes(), clean.bytes());
    EXPECT_EQ(clean.bytes().size(), tone.frames.size() * 1024 * 2);
}

// Nothing that decodes leaves the sink's file untouched: MP3 noise with no
// frame sync or a lone frame, AAC frames with no configuration or a refused
// one, PCM of a format that is not taken, and nothing at all.
TEST(PipelineTest, NothingDecodedLeavesTheFileEmpty)
{
    TempFolder folder;
    const test::RawAac aac = test::SplitAdtsStream(Tone(44100, {440, 660}, 6 * 1024).stream);
    Bytes noise(20000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 7919 + i / 13) & 0xDF); // no 0xFF anywhere
    // mpg123 trusts a first frame only when a second one follows it.
    const Bytes stereo = Mp3Bytes(folder, 44100, 2, 128, 0.1);
    const Bytes oneFrame(stereo.begin(),
        stereo.begin() + static_cast<std::ptrdiff_t>(test::ParseMp3FrameHeader(stereo, 0)->length));
    const Bytes nothing;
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
        {"MP3 noise", Mp3(), Pieces(noise)},
        {"MP3 of one frame", Mp3(), Pieces(oneFrame)},
        {"MP3 of nothing", Mp3(), Pieces(nothing)},
        {"AAC without configuration",
            [](PcmSink& sink) { return std::make_unique<AacStreamDecoder>(sink); },
            Frames(aac.frames)},
        {"AAC empty configuration", aacWith({}, false), Frames(aac.frames)},
        {"AAC one byte of configuration", aacWith({0x12}, false), Frames(aac.frames)},
        {"AAC configuration FF FF", aacWith({0xFF, 0xFF}, false), Frames(aac.frames)},
        {"AAC configuration 00 00", aacWith({0x00, 0x00}, false), Frames(aac.frames)},
        {"AAC noise frames", Aac(aac.config),
            Frames({noise, Bytes(noise.begin(), noise.begin() + 500)})},
        {"PCM of three channels", Pcm({22050, 3, 16}), Pieces(noise)},
        {"PCM of 24 bits", Pcm({22050, 2, 24}), Pieces(noise)},
        {"PCM at 0 Hz", Pcm({0, 2, 16}), Pieces(noise)},
        {"PCM of nothing", Pcm({22050, 2, 16}), Pieces(nothing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Output output : kOutputs) {
            const Produced produced = ThroughPipeline(output, folder, c.make, c.feed);
            EXPECT_TRUE(produced.bytes.empty());
            EXPECT_EQ(produced.result, StreamResult::NoAudio);
        }
    }
    // The good configuration decodes the same frames.
    const Produced good = ThroughPipeline(Output::Wav, folder, Aac(aac.config), Frames(aac.frames));
    EXPECT_FALSE(good.bytes.empty());
    EXPECT_EQ(good.result, StreamResult::Finished);
}

// Frames of noise after a good configuration neither crash nor stall the
// decoder, and whatever decodes keeps one frame of output per frame fed.
TEST(PipelineTest, AacNoiseFramesStayInTime)
{
    TempFolder folder;
    const test::RawAac tone = test::SplitAdtsStream(Tone(44100, {440, 660}, 6 * 1024).stream);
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
    frames.insert(frames.begin() + 100, tone.frames[3]); // at least one that decodes
    std::optional<File> file = File::CreateOrReplace(folder / "noise.wav");
    ASSERT_TRUE(file);
    WavSink sink(*file);
    AacStreamDecoder decoder(sink);
    ASSERT_TRUE(decoder.Configure(tone.config));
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
        for (const Output output : kOutputs) {
            SCOPED_TRACE(testing::Message()
                << (fullDisk ? "full disk" : "read-only") << ", " << NameOf(output));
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
            WavSink wav(*file);
            PcmStreamDecoder decoder(
                output == Output::Mp3 ? static_cast<PcmSink&>(mp3) : wav, {44100, 2, 16});
            const bool fed = decoder.Feed(data);
            EXPECT_EQ(fed, output == Output::Mp3);
            EXPECT_EQ(decoder.Finish(), StreamResult::Failed);
            EXPECT_FALSE(decoder.Feed(data));
        }
    }
}

} // namespace
} // namespace wavelory
