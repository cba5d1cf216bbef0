/*
 * Checks that ApplyWindowOptions sets how a BatchConverter places, names and shows its outputs and
 * which MP3 bitrate it uses. Each test loads real movies through SourceIntake and gives the batch
 * a converter that records each ConversionRequest before handing it to ConvertSource. It then runs
 * convertAll and compares the recorded requests, the files on disk and the paths the fake UI was
 * asked to show.
 */
#include "app/WindowOptions.h"

#include "app/BatchConverter.h"
#include "app/SourceIntake.h"
#include "core/common/FileSystem.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/SourceFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Each case is applied over the one before it, as the user changes the
// options of one window: nothing of an earlier choice may stay behind.
TEST(WindowOptionsTest, TheBatchWritesWhereTheOptionsSayAndNamesAsTheySay)
{
    test::TempFolder folder;
    ASSERT_TRUE(files::CreateFolder(folder / "a"));
    ASSERT_TRUE(files::CreateFolder(folder / "b"));
    const std::string first = folder.WriteFile("a/first.swf", test::PcmSwf(1));
    const std::string second = folder.WriteFile("b/second.swf", test::PcmSwf(1));
    const std::string out = folder / "out";

    SourceCollection sources;
    test::FakeSourceList sourceList;
    test::FakeOutputList outputList;
    test::FakeUi ui;
    SourceIntake(sources, sourceList, ui).addPaths({first, second});
    ASSERT_EQ(sources.size(), 2u);
    BatchConverter batch(sources, sourceList, outputList, ui);
    std::vector<ConversionRequest> requests;
    // Recording and then running the real conversion lets one test check both what was asked and
    // what was written.
    batch.setConverter([&](const ConversionRequest& request, ProgressSink& progress) {
        requests.push_back(request);
        return ConvertSource(request, progress);
    });
    batch.setWorkers(1);

    // Each WAV written next to its movie.
    const std::vector<std::string> nextToSources = {
        "a/first.swf", "a/first.wav", "b/second.swf", "b/second.wav"};
    // Cases run in order on one batch: a single folder with no path given falls back to next to
    // the sources, and a folder kept with NextToSource is not used; each later case also expects
    // the earlier outputs to be gone.
    const struct {
        const char* name;
        WindowOptions options;
        // Empty when the outputs go next to their sources.
        std::string folder; // of both sources' requests
        OutputNaming naming;
        bool shown;
        std::vector<std::string> files;
    } cases[] = {
        {"the defaults", WindowOptions{}, "", OutputNaming::Numbers, true, nextToSources},
        // The outputs of the earlier batch make way for the new ones.
        {"one folder for sources of two folders",
            {.place = OutputPlace::OneFolder,
                .outputFolder = out,
                .naming = OutputNaming::Symbols,
                .showOutputFolder = false},
            out, OutputNaming::Symbols, false,
            {"a/first.swf", "b/second.swf", "out/first.wav", "out/second.wav"}},
        {"one folder, none given",
            {.place = OutputPlace::OneFolder,
                .outputFolder = "",
                .naming = OutputNaming::Numbers,
                .showOutputFolder = true},
            "", OutputNaming::Numbers, true, nextToSources},
        {"next to the sources, a folder kept for later",
            {.place = OutputPlace::NextToSource,
                .outputFolder = out,
                .naming = OutputNaming::Numbers,
                .showOutputFolder = true},
            "", OutputNaming::Numbers, true, nextToSources},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round, since the batch and the fake UI carry over from case to case.
        requests.clear();
        ui.shown.clear();
        ApplyWindowOptions(c.options, batch);
        batch.convertAll(OutputFormat::Wav);
        ASSERT_EQ(requests.size(), 2u);
        for (const ConversionRequest& request : requests) {
            EXPECT_EQ(request.outputFolder, c.folder) << request.path;
            EXPECT_EQ(request.naming, c.naming);
        }
        // The whole tree is compared, so an output left from an earlier case fails here.
        EXPECT_EQ(test::FilesUnder(folder.path()), c.files);
        // The path shown is the first source's output: a/first.wav beside it, or out/first.wav;
        // nothing is shown when showOutputFolder is false.
        const std::string shown = c.folder.empty() ? folder / "a/first.wav" : out + "/first.wav";
        EXPECT_EQ(ui.shown, c.shown ? std::vector<std::string>{shown} : std::vector<std::string>{});
    }
}

// The options' bitrate is for MP3 choices that name none: a bitrate of the
// choice's own, another format and the originals are left as they are.
TEST(WindowOptionsTest, MP3ChoicesWithoutABitrateTakeTheOptionsBitrate)
{
    test::TempFolder folder;
    const std::string movie = folder.WriteFile("a.swf", test::PcmSwf(1));
    SourceCollection sources;
    test::FakeSourceList sourceList;
    test::FakeOutputList outputList;
    test::FakeUi ui;
    SourceIntake(sources, sourceList, ui).addPaths({movie});
    ASSERT_EQ(sources.size(), 1u);
    BatchConverter batch(sources, sourceList, outputList, ui);
    std::vector<OutputChoice> choices;
    batch.setConverter([&](const ConversionRequest& request, ProgressSink& progress) {
        choices.push_back(request.output);
        return ConvertSource(request, progress);
    });

    // The options' bitrate fills in only a plain MP3 choice: 64 turns Mp3 into Mp3At(64),
    // Mp3At(128) keeps 128, other formats and Original pass through, and 0 leaves plain Mp3 as it
    // is.
    const struct {
        int optionsKbps;
        OutputChoice asked;
        OutputChoice converted;
    } cases[] = {
        {64, OutputFormat::Mp3, OutputChoice::Mp3At(64)},
        {64, OutputChoice::Mp3At(128), OutputChoice::Mp3At(128)},
        {64, OutputFormat::Wav, OutputFormat::Wav},
        {64, OutputFormat::Flac, OutputFormat::Flac},
        {64, OutputChoice::Original(), OutputChoice::Original()},
        {0, OutputFormat::Mp3, OutputFormat::Mp3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.optionsKbps << " kbit/s in the options, " << static_cast<int>(c.asked.format)
            << " " << c.asked.original << " " << c.asked.mp3Kbps << " asked");
        choices.clear();
        // Fresh options each round, so only mp3Kbps differs from the defaults.
        WindowOptions options;
        options.mp3Kbps = c.optionsKbps;
        ApplyWindowOptions(options, batch);
        batch.convertAll(c.asked);
        // One movie, so each convertAll makes exactly one request.
        EXPECT_EQ(choices, std::vector<OutputChoice>({c.converted}));
    }
}

} // namespace
} // namespace wavelory
