// The audio of a ten-minute video: the tag walk alone, which reads the file
// through a bounded window and skips what it does not need, and whole
// conversions of its MP3 track (copied, and decoded to WAV), against reading
// the whole file into memory in one call, the least a reader that holds the
// file must do before its walk can begin.
#include "core/common/ByteBuffer.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"
#include "core/flv/FlvReader.h"
#include "core/transcode/AudioLibraries.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace wavelory;

// Ten minutes at 24 video frames and about 38 MP3 frames a second.
constexpr int kVideoFrames = 10 * 60 * 24;
constexpr int kVideoBytes = 6000;
constexpr int kAudioPerSecond = 38;
constexpr int kVideoPerSecond = 24;

struct Video {
    test::TempFolder folder;
    std::string path;
    std::uint64_t size = 0;

    Video()
    {
        StartAudioLibraries();
        // Five seconds of 44100 Hz stereo MP3 at 128 kbit/s, its frames
        // repeated for as long as the video lasts.
        const std::string tone = folder / "tone.mp3";
        test::WriteMp3(tone, test::Sines(5 * 44100, 2, 44100, {440, 660}), 2, 44100, 128);
        const test::Bytes mp3 = test::ReadWholeFile(tone);
        std::vector<test::Bytes> frames;
        std::size_t at = 0;
        for (const test::Mp3FrameHeader& frame : test::WalkMp3Frames(mp3).frames) {
            const auto begin = mp3.begin() + static_cast<std::ptrdiff_t>(at);
            frames.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(frame.length));
            at += frame.length;
        }
        files::Remove(tone);

        test::FlvBuilder builder;
        std::size_t audioTags = 0;
        for (int i = 0; i < kVideoFrames; ++i) {
            builder.Video(kVideoBytes);
            // Audio keeps pace with the video, interleaved as muxers do.
            for (; audioTags * kVideoPerSecond < std::size_t(i + 1) * kAudioPerSecond; ++audioTags)
                builder.Audio({2, 3, true, true}, frames[audioTags % frames.size()]);
        }
        path = folder.WriteFile("video.flv", builder.bytes());
        size = builder.bytes().size();
    }
};

Video& TheVideo()
{
    static Video video;
    return video;
}

// Takes the track and does nothing with it.
class IgnoringConsumer final : public FlvAudioConsumer {
public:
    bool OnTrack(const SoundDescription&) override { return true; }
    void OnPacket(const SoundPacket& packet) override
    {
        benchmark::DoNotOptimize(packet.data.data());
    }
};

void BM_FlvWalk(benchmark::State& state)
{
    Video& video = TheVideo();
    NullProgressSink progress;
    for (auto _ : state) {
        std::optional<FlvReader> reader = FlvReader::Open(video.path);
        IgnoringConsumer consumer;
        reader->Walk(consumer, progress);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video.size));
}
BENCHMARK(BM_FlvWalk)->Unit(benchmark::kMillisecond);

void BM_ConvertVideo(benchmark::State& state, OutputFormat target)
{
    Video& video = TheVideo();
    ConversionRequest request;
    request.path = video.path;
    request.kind = SourceKind::Flv;
    request.output = target;
    NullProgressSink progress;
    for (auto _ : state) {
        const ConversionResult result = ConvertSource(request, progress);
        state.PauseTiming();
        if (!result.converted())
            state.SkipWithError("the conversion failed");
        for (const ExtractedSound& output : result.outputs)
            files::Remove(output.path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video.size));
}
BENCHMARK_CAPTURE(BM_ConvertVideo, Mp3Copied, OutputFormat::Mp3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertVideo, Mp3ToWav, OutputFormat::Wav)->Unit(benchmark::kMillisecond);

void BM_ReadWholeFile(benchmark::State& state)
{
    Video& video = TheVideo();
    for (auto _ : state) {
        std::optional<File> file = File::OpenForReading(video.path);
        ByteBuffer bytes; // not zero-filled
        bytes.Resize(video.size);
        benchmark::DoNotOptimize(file->Read(bytes.data(), bytes.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video.size));
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

} // namespace
