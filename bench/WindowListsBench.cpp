// The window's cost over the application layer: adding a folder of movies
// to the main window (rows, repaints, the progress window) against adding
// it through the command line's lists, and sorting the source list by a
// column against sorting the same values in a vector.
#include "app/BatchConverter.h"
#include "app/ListColumns.h"
#include "app/SourceIntake.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/SortableListView.h"
#include "cli/HeadlessWindow.h"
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

void BM_WindowAddFolder(benchmark::State& state)
{
    Movies movies(static_cast<std::size_t>(state.range(0)));
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    qt::MainWindow window(shell, dialogs);
    window.show();
    for (auto _ : state) {
        window.addStartupPaths({qt::FromPath(movies.folder.path())});
        benchmark::DoNotOptimize(window.sourceList().rowCount());
        state.PauseTiming();
        window.run(qt::Command::RemoveAll);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WindowAddFolder)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_HeadlessAddFolder(benchmark::State& state)
{
    Movies movies(static_cast<std::size_t>(state.range(0)));
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        cli::HeadlessWindow window(quiet);
        cli::HeadlessSourceList list;
        SourceCollection sources;
        SourceIntake(sources, list, window).addFolder(movies.folder.path());
        benchmark::DoNotOptimize(sources.size());
    }
    std::fclose(quiet);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeadlessAddFolder)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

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

void BM_HeadlessAddAndConvert(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Movies movies(count);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        cli::HeadlessWindow window(quiet);
        cli::HeadlessSourceList sourceList;
        cli::HeadlessOutputList outputList;
        SourceCollection sources;
        SourceIntake(sources, sourceList, window).addFolder(movies.folder.path());
        BatchConverter converter(sources, sourceList, outputList, window);
        converter.setWorkers(static_cast<std::size_t>(state.range(1)));
        converter.convertAll(OutputFormat::Mp3);
        state.PauseTiming();
        if (movies.RemoveOutputs() != count)
            state.SkipWithError("a movie did not convert");
        state.ResumeTiming();
    }
    std::fclose(quiet);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Movies, workers.
BENCHMARK(BM_WindowAddAndConvert)->Args({5000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessAddAndConvert)->Args({5000, 2})->Unit(benchmark::kMillisecond);

// Length cells, "mm:ss" and their seconds, in a fixed random order.
std::vector<ListCell> Lengths(std::size_t count)
{
    std::mt19937 random(7);
    std::vector<ListCell> cells;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t seconds = random() % 6000;
        cells.push_back({MinutesSeconds(seconds), static_cast<std::int64_t>(seconds)});
    }
    return cells;
}

void BM_ListSortByLength(benchmark::State& state)
{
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

void BM_VectorSortByLength(benchmark::State& state)
{
    std::vector<SortValue> values;
    for (ListCell& cell : Lengths(static_cast<std::size_t>(state.range(0))))
        values.push_back(std::move(cell.value));
    bool ascending = true;
    for (auto _ : state) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    wavelory::qt::LoadResources();
    if (!wavelory::StartAudioLibraries())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wavelory::StopAudioLibraries();
    return 0;
}
