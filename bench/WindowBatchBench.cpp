// The window's cost over the command line's on a whole batch: adding a
// folder of movies and converting every one to MP3, in the main window
// (rows, statuses, the progress window, its event loop) against the same
// through the command line's front end, on the same number of workers.
#include "app/BatchConverter.h"
#include "app/SourceIntake.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "cli/HeadlessWindow.h"
#include "core/common/Concat.h"
#include "core/transcode/AudioLibraries.h"
#include "tests/app/SourceFixtures.h"
#include "tests/qt/FakeDesktop.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>

namespace {

using namespace wavelory;

// Holds count copies of one movie in a temporary folder, named m0.swf, m1.swf and so on, so both
// benchmarks convert the same batch.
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
        // Only the folder's own entries are looked at, and only those ending in .mp3 are counted
        // and removed.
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

// One window serves every round. Each round adds the folder and converts everything; then,
// untimed, it checks for one MP3 per movie and empties the list with RemoveAll, so the next round
// adds the same rows again.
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

// Here the headless window, both lists, the collection, the intake and the converter are built
// anew inside the timed loop, so their construction is timed too.
void BM_HeadlessAddAndConvert(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Movies movies(count);
    // The headless window writes its messages to this stream, opened once for every round.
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

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the environment names another, so the window can be
    // shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    wavelory::qt::LoadResources();
    // The audio libraries start before any benchmark and stop after the last one; if they fail to
    // start, nothing runs and the exit status is 1.
    if (!wavelory::StartAudioLibraries())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wavelory::StopAudioLibraries();
    return 0;
}
