// Extracting the audio of a video through the tag walk, which reads the file
// through a bounded window and skips what it does not need, against reading
// the whole file into memory in one call, the least a reader that holds the
// file must do before its walk can begin.
#include "core/common/ByteBuffer.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/flv/FlvFile.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace wavelory;

// Ten minutes at 24 video frames and about 38 MP3 frames a second.
constexpr int kVideoFrames = 10 * 60 * 24;
constexpr int kVideoBytes = 6000;
constexpr int kAudioPerSecond = 38;
constexpr int kVideoPerSecond = 24;
constexpr int kMp3FrameBytes = 418;

struct Video {
    test::TempFolder folder;
    std::string path;
    std::uint64_t size = 0;

    Video()
    {
        std::mt19937 random(3);
        test::Bytes frame(kMp3FrameBytes);
        test::FlvBuilder builder;
        int audioTags = 0;
        for (int i = 0; i < kVideoFrames; ++i) {
            builder.Video(kVideoBytes);
            // Audio keeps pace with the video, interleaved as muxers do.
            for (; audioTags * kVideoPerSecond < (i + 1) * kAudioPerSecond; ++audioTags) {
                for (auto& byte : frame)
                    byte = static_cast<std::uint8_t>(random());
                builder.Audio({2, 3, true, true}, frame);
            }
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

void BM_FlvWalkToMp3(benchmark::State& state)
{
    Video& video = TheVideo();
    NullProgressSink progress;
    for (auto _ : state) {
        FlvFile flv;
        flv.Load(video.path, false);
        flv.WalkTags(progress);
        state.PauseTiming();
        files::Remove(flv.outputPath());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * video.size));
}
BENCHMARK(BM_FlvWalkToMp3)->Unit(benchmark::kMillisecond);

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
