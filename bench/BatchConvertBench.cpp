// The application layer's cost over the drivers: adding a folder of a
// thousand movies (search, probe, rows) against probing the same files in a
// bare loop, and a batch of two hundred conversions (statuses, outputs,
// progress, replacing the earlier outputs) against calling ConvertSource on
// each file.
#include "app/BatchConverter.h"
#include "app/FolderSearch.h"
#include "app/SourceIntake.h"
#include "core/common/Concat.h"
#include "core/common/ProgressSink.h"
#include "core/convert/ConvertSource.h"
#include "core/swf/SwfReader.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/SourceFixtures.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace wavelory;

struct Movies {
    test::TempFolder folder;
    std::vector<std::string> paths;

    explicit Movies(std::size_t count)
    {
        const test::Bytes movie = test::PcmSwf(1);
        for (std::size_t i = 0; i < count; ++i)
            paths.push_back(folder.WriteFile(Concat("m", std::to_string(i), ".swf"), movie));
    }
};

// Every iteration builds a new window, list and collection, so each run adds all the files to
// empty sources; the folder itself is written once, before the timed loop.
void BM_AddFolder(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Movies movies(count);
    for (auto _ : state) {
        test::FakeUi window;
        test::FakeSourceList list;
        SourceCollection sources;
        SourceIntake(sources, list, window).addFolder(movies.folder.path());
        benchmark::DoNotOptimize(sources.size());
    }
    // Items are files, so this rate and BM_ProbeLoop's can be compared per file.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddFolder)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same search and probe with nothing of the application layer; the gap to BM_AddFolder is that
// layer's cost.
void BM_ProbeLoop(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Movies movies(count);
    for (auto _ : state) {
        std::vector<std::string> paths;
        searchFolder(paths, movies.folder.path());
        std::size_t accepted = 0;
        for (const std::string& path : paths)
            accepted += SwfReader::Probe(path).has_value();
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProbeLoop)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BatchToWav(benchmark::State& state)
{
    Movies movies(200);
    test::FakeUi window;
    test::FakeSourceList list;
    test::FakeOutputList outputs;
    SourceCollection sources;
    // The sources are added once, outside the loop; from the second iteration on, each conversion
    // replaces the outputs of the same file's previous run.
    SourceIntake(sources, list, window).addPaths(movies.paths);
    BatchConverter converter(sources, list, outputs, window);
    for (auto _ : state)
        converter.convertAll(OutputFormat::Wav);
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BatchToWav)->Unit(benchmark::kMillisecond);

void BM_DriverLoopToWav(benchmark::State& state)
{
    Movies movies(200);
    NullProgressSink progress;
    // One request per movie, in the order the files were written.
    std::vector<ConversionRequest> requests(movies.paths.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        requests[i].path = movies.paths[i];
        requests[i].output = OutputFormat::Wav;
    }
    for (auto _ : state) {
        // Each conversion replaces the outputs of the one before, as the
        // batch's do.
        for (ConversionRequest& request : requests) {
            const ConversionResult converted = ConvertSource(request, progress);
            // Cleared first so that the list holds only the last run's outputs and does not grow
            // each iteration.
            request.replacing.clear();
            for (const ExtractedSound& sound : converted.outputs) {
                // Only outputs that were written to disk are handed on to be replaced.
                if (sound.onDisk)
                    request.replacing.push_back(sound.path);
            }
        }
    }
    // 200 must match Movies(200) above for the per-file rate to hold.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_DriverLoopToWav)->Unit(benchmark::kMillisecond);

} // namespace
