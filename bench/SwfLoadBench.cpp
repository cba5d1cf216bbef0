// Loading a large compressed movie against a bare zlib inflate of the same
// bytes: the loader's own cost (file reads, buffer growth, header parse)
// should vanish next to inflating.
#include "core/swf/SwfMovie.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <zlib.h>

namespace {

using namespace wavelory;

// A 48 MiB body like a sound-heavy movie: stretches that barely compress
// (MP3 frames) between stretches that compress well (shapes, ADPCM silence).
struct LargeMovie {
    test::TempFolder folder;
    std::string path;
    test::Bytes file;
    std::size_t bodySize = 0;

    LargeMovie()
    {
        std::mt19937 random(42);
        test::Bytes tags;
        tags.reserve(48 << 20);
        while (tags.size() < (48u << 20)) {
            for (int i = 0; i < 64 * 1024; ++i)
                tags.push_back(static_cast<std::uint8_t>(random()));
            for (int i = 0; i < 64 * 1024; ++i)
                tags.push_back(static_cast<std::uint8_t>((i / 97) & 0x0F));
        }
        const test::SwfTimeline timeline = test::SwfTimeline().Raw(tags);
        bodySize = test::BuildSwf(timeline).size() - 8;
        file = test::BuildSwf(timeline, {.compressed = true});
        path = folder.WriteFile("large.swf", file);
    }
};

LargeMovie& Movie()
{
    static LargeMovie movie;
    return movie;
}

void BM_SwfFullLoad(benchmark::State& state)
{
    const LargeMovie& large = Movie();
    for (auto _ : state) {
        SwfMovie movie;
        if (!movie.Load(large.path, SwfMovie::LoadMode::Full))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(movie.buffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bodySize));
}
BENCHMARK(BM_SwfFullLoad)->Unit(benchmark::kMillisecond);

void BM_BareZlibInflate(benchmark::State& state)
{
    const LargeMovie& large = Movie();
    for (auto _ : state) {
        // Uninitialised, as the loader's buffer is: both pay the same page faults.
        const std::unique_ptr<Bytef[]> out(new Bytef[large.bodySize]);
        uLongf size = static_cast<uLongf>(large.bodySize);
        if (uncompress(out.get(), &size, large.file.data() + 8,
                static_cast<uLong>(large.file.size() - 8)) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bodySize));
}
BENCHMARK(BM_BareZlibInflate)->Unit(benchmark::kMillisecond);

void BM_SwfProbe(benchmark::State& state)
{
    const LargeMovie& large = Movie();
    for (auto _ : state)
        benchmark::DoNotOptimize(SwfMovie::Probe(large.path));
}
BENCHMARK(BM_SwfProbe)->Unit(benchmark::kMicrosecond);

} // namespace
