// The window's cost over the application layer: adding a folder of movies
// to the main window (rows, repaints, the progress window) against adding
// the same files without a window (the folder search and the probe), and sorting the source list by
// a column against sorting the same values in a vector.
#include "app/BatchService.h"
#include "app/FolderSearch.h"
#include "app/ListColumns.h"
#include "app/SourceProbe.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/SortableListView.h"
#include "core/common/Concat.h"
#include "core/transcode/AudioLibraries.h"
#include "tests/app/SourceFixtures.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

using namespace wavelory;

// Holds count copies of one movie, named m0.swf onward, in a temporary folder that every round of
// a benchmark shares.
struct Movies {
    test::TempFolder folder;

    explicit Movies(std::size_t count)
    {
        const test::Bytes movie = test::PcmSwf(1);
        for (std::size_t i = 0; i < count; ++i)
            folder.WriteFile(Concat("m", std::to_string(i), ".swf"), movie);
    }

    // Counts the outputs, then removes them: the next run starts afresh.
    std::size_t RemoveOutputs() const
    {
        // Looks only at the folder's own entries; each .mp3 there is counted and removed.
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().extension() == ".mp3") {
                std::filesystem::remove(entry.path());
                ++count;
            }
        }
        return count;
    }
};

// Times adding the folder to one window kept across rounds; the untimed RemoveAll empties the
// list, so each round adds all range(0) rows again.
void BM_WindowAddFolder(benchmark::State& state)
{
    Movies movies(static_cast<std::size_t>(state.range(0)));
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    qt::MainWindow window(shell, dialogs);
    window.show();
    for (auto _ : state) {
        window.addStartupPaths({qt::FromPath(movies.folder.path())});
        // Reading the row count keeps the addition from being treated as unused.
        benchmark::DoNotOptimize(window.sourceList().rowCount());
        state.PauseTiming();
        window.run(qt::Command::RemoveAll);
        state.ResumeTiming();
    }
    // Items are movies, so items_per_second counts movies added per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WindowAddFolder)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The sources of a folder as the intake finds them, without a window.
std::vector<BatchSource> SearchAndProbe(const std::string& folder)
{
    // Only paths whose probe gave details become sources, each with the kind the probe found and
    // an empty third member.
    std::vector<std::string> paths;
    searchFolder(paths, folder);
    std::vector<BatchSource> sources;
    for (const std::string& path : paths) {
        const ProbeOutcome probe = ProbeSource(path);
        if (probe.details)
            sources.push_back({path, probe.details->kind, {}});
    }
    return sources;
}

// The folder search and the probe alone, timed together, for the same counts as the window
// benchmark.
void BM_ServiceAddFolder(benchmark::State& state)
{
    Movies movies(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchAndProbe(movies.folder.path()).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ServiceAddFolder)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Each round adds and converts every movie in one window; then, untimed, it checks for one MP3 per
// movie and removes the rows.
void BM_WindowAddAndConvert(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Movies movies(count);
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    qt::MainWindow window(shell, dialogs);
    window.batchConverter().setWorkers(static_cast<std::size_t>(state.range(1)));
    window.show();
    for (auto _ : state) {
        window.addStartupPaths({qt::FromPath(movies.folder.path())});
        window.run(qt::Command::ConvertAllToMp3);
        state.PauseTiming();
        if (movies.RemoveOutputs() != count)
            state.SkipWithError("a movie did not convert");
        window.run(qt::Command::RemoveAll);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The batch service with nobody watching.
class Unwatched final : public BatchObserver {
public:
    // Every callback does nothing and cancelRequested always returns false, so the batch runs
    // every source to its end.
    void started(std::size_t) override { }
    void finished(std::size_t, ConversionResult&) override { }
    void progress(const ConversionPool&) override { }
    bool cancelRequested() override { return false; }
};

// Each round builds a new service from settings holding range(1) workers. The search and probe run
// inside the timed loop, just as the window's adding is timed in the window benchmark.
void BM_ServiceAddAndConvert(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Movies movies(count);
    for (auto _ : state) {
        BatchSettings settings;
        settings.workers = static_cast<std::size_t>(state.range(1));
        BatchService service(std::move(settings));
        Unwatched unwatched;
        BlockingWorkWait wait;
        service.run(SearchAndProbe(movies.folder.path()), unwatched, wait);
        state.PauseTiming();
        if (movies.RemoveOutputs() != count)
            state.SkipWithError("a movie did not convert");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Movies, workers.
BENCHMARK(BM_WindowAddAndConvert)->Args({5000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceAddAndConvert)->Args({5000, 2})->Unit(benchmark::kMillisecond);

// Length cells, "mm:ss" and their seconds, in a fixed random order.
std::vector<ListCell> Lengths(std::size_t count)
{
    // Seed 7 gives every run, and both sort benchmarks, the same sequence of seconds, each below
    // 6000.
    std::mt19937 random(7);
    std::vector<ListCell> cells;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t seconds = random() % 6000;
        // Each cell carries the text shown and the seconds it sorts by.
        cells.push_back({MinutesSeconds(seconds), static_cast<std::int64_t>(seconds)});
    }
    return cells;
}

void BM_ListSortByLength(benchmark::State& state)
{
    // Only the length column of each row is filled, and the ids count up from 1.
    qt::SortableListView list(kSourceListColumns);
    std::uint64_t id = 0;
    for (const ListCell& length : Lengths(static_cast<std::size_t>(state.range(0)))) {
        SourceRowTexts cells;
        cells[kSourceLength] = length;
        list.appendRow({++id, 0}, cells);
    }
    // Each click flips the order, so every sort has work to do.
    for (auto _ : state)
        list.sortByColumn(kSourceLength);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSortByLength)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same seconds sorted with no list around them. The comparison flips each round, as a click
// flips the list's order, so every sort after the first reverses a sorted vector.
void BM_VectorSortByLength(benchmark::State& state)
{
    std::vector<SortValue> values;
    for (ListCell& cell : Lengths(static_cast<std::size_t>(state.range(0))))
        values.push_back(std::move(cell.value));
    bool ascending = true;
    for (auto _ : state) {
        // stable_sort keeps equal lengths in the order the previous round left them.
        std::stable_sort(values.begin(), values.end(),
            [&](const auto& a, const auto& b) { return ascending ? a < b : b < a; });
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VectorSortByLength)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless one is already set, so the window needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    wavelory::qt::LoadResources();
    // If the audio libraries fail to start, the program ends with status 1 before any benchmark
    // runs.
    if (!wavelory::StartAudioLibraries())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wavelory::StopAudioLibraries();
    return 0;
}
