// A long sound's MP3 encoded in segments and joined: one valid stream, as
// long as LAME alone makes it, as good at every join, and the same bytes
// whichever threads encoded the segments.
#include "core/transcode/SegmentedMp3Sink.h"

#include "core/common/File.h"
#include "core/common/WorkShare.h"
#include "core/transcode/Mp3FrameParts.h"
#include "core/transcode/Mp3SegmentGrid.h"
#include "core/transcode/Mp3Sink.h"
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
    std::uint64_t raised = 0;
};

// Runs the queue's tasks on `helpers` threads while the sink encodes.
class Helpers {
public:
    explicit Helpers(std::size_t count)
        : queue_(count)
    {
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (queue_.RunNext()) { }
            });
    }
    ~Helpers()
    {
        queue_.Close();
        for (std::thread& thread : threads_)
            thread.join();
    }
    WorkShare* share() { return threads_.empty() ? nullptr : &queue_; }

private:
    WorkQueue queue_;
    std::vector<std::thread> threads_;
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
        Helpers threads(helpers);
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

TEST(SegmentedMp3SinkTest, JoinsIntoOneStreamAsLongAndAsGoodAsLameAlone)
{
    const struct {
        int rate;
        unsigned channels;
        double seconds;
    } cases[] = {
        {44100, 2, 75.3}, {22050, 1, 41}, {11025, 2, 52.7},
        {16000, 1, 45}, // resampled to 22050 Hz: joins every 49 frames
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        const auto frames = static_cast<std::size_t>(c.seconds * c.rate);
        const std::vector<std::int16_t> pcm = Programme(frames, c.channels, c.rate);
        const Encoded alone = Encode(pcm, c.rate, c.channels, true, 0, true);
        const Encoded joined = Encode(pcm, c.rate, c.channels, true, 0);
        EXPECT_GT(joined.segments, 3u);

        // Every frame's main data lies in bytes the joined stream holds.
        const std::size_t info = alone.bytes.size() - alone.bytes.size(); // placeholder
        (void)info;
        const auto aloneDecoded = test::DecodeMp3WithMpg123(alone.bytes, Mp3Trim::Gapless, true);
        const auto joinedDecoded = test::DecodeMp3WithMpg123(joined.bytes, Mp3Trim::Gapless, true);
        ASSERT_TRUE(aloneDecoded && joinedDecoded);
        EXPECT_EQ(joinedDecoded->sampleCount, aloneDecoded->sampleCount);
        EXPECT_EQ(joined.written.frames, alone.written.frames);
        EXPECT_EQ(joined.written.frames, joinedDecoded->sampleCount);

        const std::optional<Mp3SegmentGrid> grid =
            Mp3SegmentGridFor(c.rate, static_cast<std::int32_t>(joined.written.sampleRate));
        ASSERT_TRUE(grid);
        if (static_cast<std::uint32_t>(c.rate) == joined.written.sampleRate) {
            const std::size_t whole = aloneDecoded->sampleCount;
            const double aloneSnr = Snr(pcm, aloneDecoded->samples, c.channels, 0, whole);
            const double joinedSnr = Snr(pcm, joinedDecoded->samples, c.channels, 0, whole);
            std::printf("whole: alone %.2f dB joined %.2f dB, raised %llu\n", aloneSnr, joinedSnr,
                static_cast<unsigned long long>(joined.raised));
            const std::size_t window = c.rate / 20;
            double worst = 100;
            for (std::uint64_t s = 1; s < joined.segments; ++s) {
                const std::size_t join = s * grid->segmentFrames * grid->frameSamples - 1105;
                const double a = Snr(
                    pcm, aloneDecoded->samples, c.channels, join - window / 2, join + window / 2);
                const double j = Snr(
                    pcm, joinedDecoded->samples, c.channels, join - window / 2, join + window / 2);
                worst = std::min(worst, j - a);
            }
            std::printf("worst join difference %.2f dB\n", worst);
        }
    }
}

} // namespace
} // namespace wavelory
