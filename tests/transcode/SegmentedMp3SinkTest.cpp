// A long sound's MP3 encoded in segments and joined: one valid stream, as
// long as LAME alone makes it, as good at every join, and the same bytes
// whichever threads encoded the segments.
#include "core/transcode/SegmentedMp3Sink.h"

#include "core/common/File.h"
#include "core/common/WorkShare.h"
#include "core/transcode/Mp3FrameParts.h"
#include "core/transcode/Mp3InfoFrame.h"
#include "core/transcode/Mp3Sink.h"
#include "tests/support/BitWriter.h"
#include "tests/support/HelperThreads.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::Mp3Trim;
using test::TempFolder;

constexpr double kPi = 3.14159265358979323846;

// A signal that works the encoder: on the left a sine sweep from 60 Hz to
// 8 kHz and back; on the right a chord cut by bursts of noise, whose attacks
// make LAME switch to short blocks and draw on its bit reservoir.
std::vector<std::int16_t> Programme(
    std::size_t frames, unsigned channels, int rate, bool sweepOnly = false)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(frames * channels);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double phase = 0;
    const double seconds = static_cast<double>(frames) / rate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double position = std::fabs(std::fmod(t / seconds * 2, 2.0) - 1.0); // 0..1..0
        phase += 2 * kPi * 60 * std::pow(8000.0 / 60, 1 - position) / rate;
        const double sweep = 0.5 * std::sin(phase);
        double other = sweep;
        if (!sweepOnly) {
            const bool burst = std::fmod(t, 0.37) < 0.05;
            other = 0.2 *
                    (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277 * t) +
                        std::sin(2 * kPi * 330 * t)) +
                (burst ? 0.6 * noise(random) : 0.02 * noise(random));
        }
        pcm.push_back(
            static_cast<std::int16_t>(32767 * (channels == 2 ? sweep : (sweep + other) / 2)));
        if (channels == 2)
            pcm.push_back(static_cast<std::int16_t>(32767 * std::clamp(other, -1.0, 1.0)));
    }
    return pcm;
}

Bytes PcmBytes(const std::vector<std::int16_t>& pcm)
{
    Bytes bytes;
    for (const std::int16_t sample : pcm)
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

struct Encoded {
    Bytes bytes;
    WrittenSound written;
    std::uint64_t segments = 0;
    std::vector<std::uint64_t> joins; // the first frame of each segment after the first
    std::uint64_t raised = 0;
};

// Into a fresh file in pieces of an odd size; LAME alone when `whole`.
Encoded Encode(const std::vector<std::int16_t>& pcm, int rate, unsigned channels, bool gapless,
    std::size_t helpers, bool whole = false, int kbps = 0)
{
    TempFolder folder;
    const std::string path = folder / "out.mp3";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    Encoded encoded;
    {
        test::HelperThreads threads(helpers);
        std::unique_ptr<PcmSink> sink;
        SegmentedMp3Sink* segmented = nullptr;
        if (whole) {
            sink = std::make_unique<Mp3Sink>(*file, kbps, gapless);
        } else {
            auto own = std::make_unique<SegmentedMp3Sink>(*file, kbps, gapless, threads.share());
            segmented = own.get();
            sink = std::move(own);
        }
        const Bytes bytes = PcmBytes(pcm);
        const std::size_t piece = 4 * 3001 * channels;
        EXPECT_TRUE(sink->Begin({static_cast<std::uint32_t>(rate), channels, 16}));
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            EXPECT_TRUE(
                sink->Write(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at))));
        EXPECT_TRUE(sink->Finish());
        encoded.written = sink->Written();
        if (segmented) {
            encoded.segments = segmented->Segments();
            encoded.joins = segmented->Joins();
            encoded.raised = segmented->RaisedFrames();
        }
    }
    file->Close();
    encoded.bytes = test::ReadWholeFile(path);
    return encoded;
}

// Signal-to-noise ratio in dB of `decoded` against `source` (interleaved,
// the same layout) over frames [from, to).
double Snr(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded,
    unsigned channels, std::size_t from, std::size_t to)
{
    double signal = 0;
    double noise = 0;
    for (std::size_t i = from * channels; i < to * channels && i < decoded.size(); ++i) {
        const double s = source[i];
        signal += s * s;
        noise += (decoded[i] - s) * (decoded[i] - s);
    }
    return 10 * std::log10((signal + 1) / (noise + 1));
}

// The frames after the Info frame, taken apart: nothing when a frame's main
// data begins before the bytes the stream holds.
std::optional<Mp3FrameParts> AudioFrames(const Bytes& file, int rate, unsigned channels)
{
    const std::size_t info = Mp3InfoFrameSize(static_cast<std::uint32_t>(rate), channels == 1);
    return UnpackMp3Frames(std::span(file).subspan(info), 0, file.size());
}

// What libmpg123 says on standard error while it decodes `file`.
std::string Mpg123Complaints(const Bytes& file)
{
    std::fflush(stderr);
    TempFolder folder;
    const std::string path = folder / "stderr.txt";
    const int saved = dup(2);
    std::FILE* capture = std::fopen(path.c_str(), "w");
    dup2(fileno(capture), 2);
    const auto decoded = test::DecodeMp3WithMpg123(file, Mp3Trim::Gapless, false, false);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    const Bytes said = test::ReadWholeFile(path);
    return decoded ? std::string(said.begin(), said.end()) : "no decoding";
}

// Where join s lies in what a gapless decoder gives back: LAME's delay and
// the decoder's own are trimmed from the start.
std::size_t JoinSample(std::uint64_t frame, std::uint32_t frameSamples)
{
    return static_cast<std::size_t>(frame * frameSamples) - 576 - 529;
}

TEST(SegmentedMp3SinkTest, JoinsIntoOneStreamAsLongAndAsGoodAsLameAlone)
{
    const struct {
        int rate;
        unsigned channels;
        double seconds;
    } cases[] = {
        {44100, 2, 75.3}, {22050, 1, 70}, {11025, 2, 52.7},
        {16000, 1, 50}, // resampled to 22050 Hz: encoders start every 49 frames
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        const auto frames = static_cast<std::size_t>(c.seconds * c.rate);
        const std::vector<std::int16_t> pcm = Programme(frames, c.channels, c.rate);
        const Encoded alone = Encode(pcm, c.rate, c.channels, true, 0, true);
        const Encoded joined = Encode(pcm, c.rate, c.channels, true, 0);
        EXPECT_GE(joined.segments, 3u);
        const auto outputRate = static_cast<int>(joined.written.sampleRate);

        // Every main_data_begin points at bytes the joined stream holds, and
        // it has as many frames as LAME alone makes.
        const std::optional<Mp3FrameParts> joinedFrames =
            AudioFrames(joined.bytes, outputRate, c.channels);
        const std::optional<Mp3FrameParts> aloneFrames =
            AudioFrames(alone.bytes, outputRate, c.channels);
        ASSERT_TRUE(joinedFrames && aloneFrames);
        EXPECT_EQ(joinedFrames->frames.size(), aloneFrames->frames.size());
        EXPECT_EQ(Mpg123Complaints(joined.bytes), "");

        const auto aloneDecoded = test::DecodeMp3WithMpg123(alone.bytes, Mp3Trim::Gapless, true);
        const auto joinedDecoded = test::DecodeMp3WithMpg123(joined.bytes, Mp3Trim::Gapless, true);
        ASSERT_TRUE(aloneDecoded && joinedDecoded);
        EXPECT_EQ(joinedDecoded->sampleCount, aloneDecoded->sampleCount);
        EXPECT_EQ(joined.written.frames, alone.written.frames);
        EXPECT_EQ(joined.written.frames, joinedDecoded->sampleCount);
        if (outputRate != c.rate)
            continue; // the decoded sound is not at the source's rate

        const std::size_t whole = aloneDecoded->sampleCount;
        EXPECT_GT(Snr(pcm, joinedDecoded->samples, c.channels, 0, whole),
            Snr(pcm, aloneDecoded->samples, c.channels, 0, whole) - 0.3);
        const std::size_t half = static_cast<std::size_t>(c.rate) / 40; // 50 ms around
        ASSERT_EQ(joined.joins.size() + 1, joined.segments);
        for (const std::uint64_t frame : joined.joins) {
            const std::size_t join = JoinSample(frame, outputRate >= 32000 ? 1152 : 576);
            EXPECT_GT(Snr(pcm, joinedDecoded->samples, c.channels, join - half, join + half),
                Snr(pcm, aloneDecoded->samples, c.channels, join - half, join + half) - 1.0)
                << "join at frame " << frame;
        }
    }
}

TEST(SegmentedMp3SinkTest, ASineSweepCrossesTheJoinsWithoutAStep)
{
    const int rate = 44100;
    const std::vector<std::int16_t> pcm = Programme(rate * 50, 1, rate, true);
    const Encoded joined = Encode(pcm, rate, 1, true, 1);
    EXPECT_GE(joined.segments, 3u);
    const auto decoded = test::DecodeMp3WithMpg123(joined.bytes, Mp3Trim::Gapless, true);
    ASSERT_TRUE(decoded);
    // A step would stand out as error far above the encoder's own noise.
    const double overall = Snr(pcm, decoded->samples, 1, 0, decoded->sampleCount);
    EXPECT_GT(overall, 25.0);
    for (const std::uint64_t frame : joined.joins) {
        const std::size_t join = JoinSample(frame, 1152);
        EXPECT_GT(Snr(pcm, decoded->samples, 1, join - 64, join + 64), overall - 6)
            << "join at frame " << frame;
    }
}

TEST(SegmentedMp3SinkTest, TheBytesDoNotDependOnTheThreads)
{
    const int rate = 44100;
    const std::vector<std::int16_t> pcm = Programme(rate * 50, 2, rate);
    const Encoded none = Encode(pcm, rate, 2, false, 0);
    EXPECT_GE(none.segments, 3u);
    for (const std::size_t helpers : {1, 3}) {
        const Encoded helped = Encode(pcm, rate, 2, false, helpers);
        EXPECT_TRUE(helped.bytes == none.bytes) << helpers << " helpers";
        EXPECT_EQ(helped.written.frames, none.written.frames);
    }
}

TEST(SegmentedMp3SinkTest, ShortSoundsAndRatesWithoutJoinsAreEncodedWhole)
{
    const struct {
        int rate;
        double seconds;
    } cases[] = {
        {44100, 29}, // too short to pay for the joins
        {5512, 70}, // resampled to 11025 Hz, encoders could only start every minute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<std::int16_t> pcm =
            Programme(static_cast<std::size_t>(c.seconds * c.rate), 1, c.rate);
        const Encoded sink = Encode(pcm, c.rate, 1, true, 1);
        EXPECT_EQ(sink.segments, 0u);
        EXPECT_TRUE(sink.bytes == Encode(pcm, c.rate, 1, true, 0, true).bytes);
    }
}

TEST(SegmentedMp3SinkTest, ASinkLeftUnfinishedLetsItsHelpersGo)
{
    const int rate = 22050;
    const Bytes bytes = PcmBytes(Programme(rate * 70, 2, rate));
    TempFolder folder;
    std::optional<File> file = File::CreateOrReplace(folder / "out.mp3");
    ASSERT_TRUE(file);
    test::HelperThreads threads(2);
    {
        SegmentedMp3Sink sink(*file, 0, false, threads.share());
        ASSERT_TRUE(sink.Begin({rate, 2, 16}));
        ASSERT_TRUE(sink.Write(bytes));
        EXPECT_GE(sink.Segments(), 2u);
    }
}

// Frames whose main data the room before them cannot hold, as at a join
// where the frames before left too little: each gets the next bitrate that
// holds it, and every frame's data is still found where its header says.
TEST(Mp3FramePackerTest, AFrameTheReservoirCannotHoldGetsAHigherBitrate)
{
    Mp3FrameParts parts;
    const std::uint32_t header = 0xFFFB9004; // MPEG 1 layer III, 128 kbit/s, 44100 Hz, stereo
    const std::uint32_t sizes[] = {300, 380, 900, 100, 0, 420, 1000};
    for (const std::uint32_t size : sizes) {
        Mp3FramePart part;
        part.header = header;
        part.sideSize = 32;
        // The data's bits as the part2_3_length of two granules of two
        // channels, after main_data_begin, the private bits and scfsi.
        test::BitWriter side;
        side.WriteBits(0, 20);
        for (int i = 0; i < 4; ++i) {
            side.WriteBits(size * 2, 12);
            side.WriteBits(0, 23);
            side.WriteBits(0, 24);
        }
        const std::vector<std::uint8_t> sideBytes = side.Bytes();
        std::copy(sideBytes.begin(), sideBytes.end(), part.side.begin());
        part.dataOffset = static_cast<std::uint32_t>(parts.mainData.size());
        part.dataSize = size;
        for (std::uint32_t i = 0; i < size; ++i)
            parts.mainData.push_back(static_cast<std::uint8_t>(i * 7 + size));
        parts.frames.push_back(part);
    }
    Mp3FramePacker packer(true, 44100, 128);
    for (const Mp3FramePart& part : parts.frames)
        ASSERT_TRUE(packer.Add(part, parts.DataOf(part)));
    packer.Finish();
    const std::vector<std::uint8_t> stream = packer.Take();
    EXPECT_EQ(packer.RaisedFrames(), 2u);

    const std::optional<Mp3FrameParts> again = UnpackMp3Frames(stream, 0, 100);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->frames.size(), parts.frames.size());
    for (std::size_t i = 0; i < parts.frames.size(); ++i) {
        const std::span<const std::uint8_t> data = again->DataOf(again->frames[i]);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), parts.DataOf(parts.frames[i]).begin(),
            parts.DataOf(parts.frames[i]).end()))
            << "frame " << i;
    }
}

} // namespace
} // namespace wavelory
