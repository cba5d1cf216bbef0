#include "core/transcode/FlacSink.h"

#include "core/common/File.h"
#include "core/common/WorkShare.h"
#include "core/transcode/FlacFrames.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/HelperThreads.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

namespace wavelory {
namespace {

using test::Bytes;
using test::TempFolder;

// The sink fed `pcm` of `format` in pieces of `piece` bytes, read back with
// libFLAC's decoder.
std::optional<test::DecodedFlac> RoundTrip(
    const PcmFormat& format, const Bytes& pcm, std::size_t piece)
{
    TempFolder folder;
    const std::string path = folder / "out.flac";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    {
        FlacSink sink(*file);
        EXPECT_TRUE(sink.Begin(format));
        // Whole frames per piece, as decoders hand them on.
        const std::size_t step =
            std::max<std::size_t>(1, piece / format.FrameBytes()) * format.FrameBytes();
        for (std::size_t at = 0; at < pcm.size(); at += step) {
            const std::size_t end = std::min(pcm.size(), at + step);
            EXPECT_TRUE(sink.Write({pcm.data() + at, end - at}));
        }
        EXPECT_TRUE(sink.Finish());
        EXPECT_EQ(sink.Frames(), pcm.size() / format.FrameBytes());
    }
    file->Close();
    return test::DecodeFlac(test::ReadWholeFile(path));
}

Bytes Pcm16Bytes(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    for (const std::int16_t sample : samples)
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

// Every sample comes back as it went in (8-bit ones widened, of more than
// two channels the first two), and the STREAMINFO, completed after the
// last frame, says how many there are and carries their MD5.
TEST(FlacSinkTest, DecodesBackToTheSamplesItWasGiven)
{
    const std::size_t frames = 3 * FlacSink::kBlockFrames + 123;
    const std::vector<std::int16_t> stereo = test::Sines(frames, 2, 44100, {440, 660});
    const std::vector<std::int16_t> triple = test::Sines(frames, 3, 8000, {300, 500, 700});
    std::vector<std::int16_t> firstTwo;
    for (std::size_t i = 0; i < frames; ++i)
        firstTwo.insert(firstTwo.end(), {triple[i * 3], triple[i * 3 + 1]});
    Bytes eightBit;
    std::vector<std::int16_t> widened;
    for (std::size_t i = 0; i < frames; ++i) {
        eightBit.push_back(static_cast<std::uint8_t>(i * 7));
        widened.push_back(
            static_cast<std::int16_t>((static_cast<int>(eightBit.back()) - 128) * 256));
    }
    const struct {
        const char* name;
        PcmFormat format;
        Bytes pcm;
        unsigned channels;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"16-bit stereo", {44100, 2, 16}, Pcm16Bytes(stereo), 2, stereo},
        {"16-bit mono", {22050, 1, 16}, Pcm16Bytes(test::Sines(frames, 1, 22050, {440})), 1,
            test::Sines(frames, 1, 22050, {440})},
        {"8-bit mono", {11025, 1, 8}, eightBit, 1, widened},
        {"three channels", {8000, 3, 16}, Pcm16Bytes(triple), 2, firstTwo},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, c.pcm.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const std::optional<test::DecodedFlac> decoded = RoundTrip(c.format, c.pcm, piece);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->sampleRate, c.format.sampleRate);
            EXPECT_EQ(decoded->channels, c.channels);
            EXPECT_EQ(decoded->bitsPerSample, 16u);
            EXPECT_EQ(decoded->totalSamples, frames);
            EXPECT_EQ(decoded->samples, c.expected);
        }
    }
}

TEST(FlacSinkTest, RefusesWhatItCannotWrite)
{
    TempFolder folder;
    std::optional<File> file = File::CreateOrReplace(folder / "out.flac");
    ASSERT_TRUE(file);
    {
        // Not a format of 8 or 16 bits.
        FlacSink sink(*file);
        EXPECT_FALSE(sink.Begin({44100, 2, 24}));
        EXPECT_FALSE(sink.Write(Bytes(4)));
        EXPECT_FALSE(sink.Finish());
    }
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    File full = File::FromDescriptor(fd);
    FlacSink sink(full);
    const Bytes pcm = Pcm16Bytes(test::Sines(FlacSink::kBlockFrames * 4, 2, 44100, {440, 660}));
    // libFLAC may hold the first frames back; the failure shows by Finish
    // at the latest, and stays.
    bool ok = sink.Begin({44100, 2, 16});
    ok = ok && sink.Write(pcm);
    EXPECT_FALSE(ok && sink.Finish());
    EXPECT_FALSE(sink.Finish());
}

// A sweep from 40 Hz to 16 kHz under noise, the channels apart: content
// that changes from block to block, so frames differ in size and coding.
std::vector<std::int16_t> SweepWithNoise(std::size_t frames, unsigned channels, int sampleRate)
{
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    const double seconds = static_cast<double>(frames) / sampleRate;
    std::uint32_t noise = 12345;
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        phase +=
            2 * std::numbers::pi * (40 + (16000 - 40) * t / std::max(seconds, 1.0)) / sampleRate;
        for (unsigned c = 0; c < channels; ++c) {
            noise = noise * 1664525 + 1013904223;
            const double value = 9000 * std::sin(phase + c) + static_cast<int>(noise >> 21) - 1024;
            samples.push_back(static_cast<std::int16_t>(std::lround(value)));
        }
    }
    return samples;
}

// The sink's file of 16-bit `samples`, fed in pieces of an odd number of
// frames, its segments offered to `share` when given.
Bytes SinkFile(const std::vector<std::int16_t>& samples, unsigned channels, std::uint32_t rate,
    WorkShare* share)
{
    TempFolder folder;
    const std::string path = folder / "out.flac";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    const Bytes pcm = Pcm16Bytes(samples);
    {
        FlacSink sink(*file, share);
        EXPECT_TRUE(sink.Begin({rate, channels, 16}));
        const std::size_t step = 9973 * channels * 2;
        for (std::size_t at = 0; at < pcm.size(); at += step)
            EXPECT_TRUE(sink.Write({pcm.data() + at, std::min(step, pcm.size() - at)}));
        EXPECT_TRUE(sink.Finish());
        EXPECT_EQ(sink.Written().frames, samples.size() / channels);
    }
    file->Close();
    return test::ReadWholeFile(path);
}

constexpr std::size_t kSegmentFrames = FlacSink::kSegmentBlocks * FlacSink::kBlockFrames;

// libFLAC codes each block on its own, so segments encoded apart and
// joined are byte for byte what one libFLAC encoder writes of the whole,
// metadata and all, whichever thread encoded what.
TEST(FlacSinkTest, WritesWhatOneLibFlacEncoderWritesWhoeverEncodes)
{
    const struct {
        const char* name;
        unsigned channels;
        std::uint32_t rate;
        std::size_t frames;
    } cases[] = {
        {"70 s of stereo, a short last block", 2, 44100, 70 * 44100 + 1000},
        {"mono ending with a segment", 1, 48000, 24 * kSegmentFrames},
        {"a segment and one frame", 1, 22050, kSegmentFrames + 1},
        {"shorter than a segment", 2, 8000, 3 * FlacSink::kBlockFrames + 123},
        {"nothing", 2, 44100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int16_t> samples = SweepWithNoise(c.frames, c.channels, c.rate);
        const Bytes whole = test::EncodeFlacWhole(samples, c.channels, c.rate);
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(SinkFile(samples, c.channels, c.rate, nullptr) == whole);
        test::HelperThreads helper(1);
        EXPECT_TRUE(SinkFile(samples, c.channels, c.rate, helper.share()) == whole);
    }
}

// Read back by libFLAC, CRCs and MD5 checked: frames numbered 0, 1, 2...
// across the joins (the number's code grows a byte at frame 128), and a
// STREAMINFO that tells the frames' true sizes, the length and the MD5.
TEST(FlacSinkTest, NumbersFramesAcrossSegmentsAndDescribesThemInTheStreamInfo)
{
    const std::size_t frames = 5 * kSegmentFrames + 777;
    const std::vector<std::int16_t> samples = SweepWithNoise(frames, 2, 44100);
    test::HelperThreads helper(1);
    const Bytes file = SinkFile(samples, 2, 44100, helper.share());
    const std::optional<test::DecodedFlac> decoded = test::DecodeFlac(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->samples, samples);
    EXPECT_EQ(decoded->totalSamples, frames);
    EXPECT_NE(decoded->md5, (std::array<std::uint8_t, 16>{})); // zeros would go unchecked
    EXPECT_EQ(decoded->minBlockSize, FlacSink::kBlockFrames);
    EXPECT_EQ(decoded->maxBlockSize, FlacSink::kBlockFrames);

    const std::size_t blocks = (frames + FlacSink::kBlockFrames - 1) / FlacSink::kBlockFrames;
    ASSERT_EQ(decoded->frameOffsets.size(), blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        const auto at = static_cast<std::ptrdiff_t>(decoded->frameOffsets[i]);
        const auto layout = ReadFlacFrameLayout(
            {file.data() + at, static_cast<std::size_t>(decoded->frameBytes[i])});
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->number, i);
    }
    EXPECT_EQ(decoded->minFrameSize,
        *std::min_element(decoded->frameBytes.begin(), decoded->frameBytes.end()));
    EXPECT_EQ(decoded->maxFrameSize,
        *std::max_element(decoded->frameBytes.begin(), decoded->frameBytes.end()));
    EXPECT_LT(decoded->minFrameSize, decoded->maxFrameSize);
}

// A share whose helpers never take anything: it keeps what was offered and
// notes the most segments offered and not yet encoded at any one time.
class IdleShare final : public WorkShare {
public:
    explicit IdleShare(std::size_t helpers)
        : helpers_(helpers)
    {
    }
    void Offer(std::shared_ptr<SharedTask> task) override
    {
        offered_.push_back(task);
        std::size_t open = 0;
        for (const std::weak_ptr<SharedTask>& held : offered_) {
            const std::shared_ptr<SharedTask> live = held.lock();
            open += live && !live->Done() ? 1 : 0;
        }
        mostOpen_ = std::max(mostOpen_, open);
    }
    std::size_t Helpers() const override { return helpers_; }
    std::size_t MostOpen() const { return mostOpen_; }
    std::size_t Offered() const { return offered_.size(); }

private:
    std::size_t helpers_;
    std::vector<std::weak_ptr<SharedTask>> offered_;
    std::size_t mostOpen_ = 0;
};

// The sink holds a segment for each helper, one more waiting, and the one
// filling: handing that one over, it encodes the oldest when nobody has.
TEST(FlacSinkTest, HoldsAFewSegmentsAtOnce)
{
    const std::vector<std::int16_t> silence(10 * kSegmentFrames);
    for (const std::size_t helpers : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        IdleShare share(helpers);
        const Bytes file = SinkFile(silence, 1, 8000, &share);
        EXPECT_EQ(share.Offered(), 10u);
        EXPECT_EQ(share.MostOpen(), helpers + 2);
        EXPECT_TRUE(file == test::EncodeFlacWhole(silence, 1, 8000));
    }
}

} // namespace
} // namespace wavelory
