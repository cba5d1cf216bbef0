/*
 * Tests BatchConverter on whole batches against fake lists and a fake window. Each test writes
 * movies, projectors, videos or archives into a temporary folder and adds them through
 * SourceIntake. It then runs a batch and checks captions, statuses, outputs on disk, summaries and
 * the state the window is left in. Cancels are arranged by telling the fake UI at which caption or
 * bar position to press Cancel, while HoldingUntilCancel keeps chosen sources in flight until
 * then. Swapping the converter lets tests force partial results, refusals and out-of-order
 * completion, and the parallel test checks that four workers name and write outputs exactly as one
 * does.
 */
#include "app/BatchConverter.h"

#include "app/SourceIntake.h"
#include "app/Texts.h"
#include "core/common/FileSystem.h"
#include "tests/app/FakeWindow.h"
#include "tests/app/SourceFixtures.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/Sha256.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <utility>

namespace wavelory {
namespace {

using test::FakeOutputList;
using test::FakeSourceList;
using test::FakeUi;
using test::TempFolder;

// Converts as the program does, but the sources named `held` wait for the
// batch's cancel first: a Cancel pressed while they are in flight finds them
// there, however fast they would have been.
ConversionPool::Converter HoldingUntilCancel(std::vector<std::string> held)
{
    // Matches by file name alone, so a held name is held in any folder or archive. The loop polls
    // the batch's cancel every millisecond and ends only if the test arranges a Cancel, for
    // example through cancelAtBatchCaption. Afterwards the request still goes to ConvertSource
    // with cancel already set, and the tests expect it to come out Cancelled.
    return [held](const ConversionRequest& request, ProgressSink& progress) {
        if (std::find(held.begin(), held.end(), files::FileName(request.path)) != held.end()) {
            while (!progress.cancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ConvertSource(request, progress);
    };
}

// The main window's lists and records, with sources added by the intake.
class BatchConverterTest : public testing::Test {
protected:
    // Writes the file into the temporary folder and adds it as the user would. A refusal is only
    // reported, not fatal, and the path is returned anyway.
    std::string Add(const std::string& name, const test::Bytes& bytes)
    {
        const std::string path = folder.WriteFile(name, bytes);
        SourceIntake(sources, sourceList, ui).addPaths({path});
        EXPECT_NE(FindSource(sources, path), nullptr) << "the intake refused " << name;
        return path;
    }
    // One worker, so that captions come in a known order.
    BatchConverter Converter(std::size_t workers = 1)
    {
        // Each call makes a fresh converter over the fixture's collection, lists and UI. Outputs
        // and statuses therefore carry from one batch to the next, while the converter's own
        // settings do not.
        BatchConverter converter(sources, sourceList, outputList, ui);
        converter.setWorkers(workers);
        return converter;
    }
    // Dereferences the lookup without checking, so callers pass only paths that Add or the intake
    // accepted.
    SourceFile& Source(const std::string& path) { return *FindSource(sources, path); }

    // A fresh folder for each test holds both the sources and the outputs written beside them,
    // which is why folder.List() shows what a batch wrote.
    TempFolder folder;
    SourceCollection sources;
    FakeSourceList sourceList;
    FakeOutputList outputList;
    FakeUi ui;
};

// Both refusals happen before any work: first an empty list, then a list with a source but no row
// selected. Neither opens the conversion window or writes a file.
TEST_F(BatchConverterTest, NothingToConvertIsSaidAndNothingRuns)
{
    Converter().convertAll(OutputFormat::Wav);
    Add("a.swf", test::PcmSwf(1));
    sourceList.selected = -1; // the user selected nothing
    Converter().convertSelected(OutputFormat::Wav);

    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, texts::kNoFilesInList);
    EXPECT_EQ(ui.messages[1].text, texts::kSelectFileFirst);
    EXPECT_EQ(ui.messages[1].icon, MessageIcon::Information);
    EXPECT_EQ(ui.conversion.opened, 0u);
    EXPECT_EQ(folder.List(), std::vector<std::string>({"a.swf"}));
}

TEST_F(BatchConverterTest, ConvertAllRunsInOrderOfAdditionAndStatusesFollowTheirRows)
{
    const std::string two = Add("b_two.swf", test::PcmSwf(2));
    const std::string none = Add("c_none.swf", test::PcmSwf(0));
    const std::string video = Add("a_video.flv", test::PcmFlv());
    sourceList.SortBy(kSourceFile, true);
    sourceList.selected = -1;
    ASSERT_EQ(sourceList.RowOf(video), 2);
    ASSERT_EQ(sourceList.RowOf(none), 0);

    Converter().convertAll(OutputFormat::Wav);

    EXPECT_EQ(ui.conversion.captions,
        std::vector<std::string>({"[1/3] Converting b_two.swf...", "[2/3] Converting c_none.swf...",
            "[3/3] Converting a_video.flv..."}));
    // The range counts sources, 3, and the finished bar reaches that count as 3.0.
    EXPECT_EQ(ui.conversion.batchRange, 3u);
    EXPECT_EQ(ui.conversion.batchDone, 3.0);
    EXPECT_EQ(sourceList.StatusOf(two), "2 Sound(s)");
    EXPECT_EQ(sourceList.StatusOf(none), "0 Sound(s)");
    EXPECT_EQ(sourceList.StatusOf(video), "1 Sound(s)");
    EXPECT_EQ(Source(two).outputs.size(), 2u);
    EXPECT_TRUE(Source(none).outputs.empty());

    // The batch ends as it began: one window opened and closed, the main
    // window enabled again, the cursor back, and the first row selected.
    EXPECT_EQ(ui.conversion.closed, 1u);
    EXPECT_TRUE(ui.mainWindowEnabled);
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_EQ(sourceList.selected, 0);
    EXPECT_EQ(ui.shown, std::vector<std::string>({Source(two).outputs[0].path}));
}

TEST_F(BatchConverterTest, FlvToMp3GivesOneMp3OutputShownWhenItsRowIsSelected)
{
    // The MP3 output goes beside the video with its extension changed and keeps the test video's
    // 22050 Hz rate. It is listed because the source's row is the selected one, and its row id
    // pairs the source id with the sound id.
    const std::string video = Add("clip.flv", test::PcmFlv());
    sourceList.selected = 0;
    Converter().convertSelected(OutputFormat::Mp3);

    ASSERT_EQ(Source(video).outputs.size(), 1u);
    const ExtractedSound& sound = Source(video).outputs[0];
    EXPECT_EQ(sound.format, OutputFormat::Mp3);
    EXPECT_TRUE(sound.onDisk);
    EXPECT_EQ(sound.path, folder / "clip.mp3");
    EXPECT_EQ(sound.sampleRate, 22050u);
    ASSERT_EQ(outputList.rows.size(), 1u);
    EXPECT_EQ(outputList.rows[0].id, (RowId{Source(video).id, sound.id}));
    EXPECT_EQ(outputList.rows[0].cells[kOutputFormat].text, "MP3");
}

TEST_F(BatchConverterTest, ConvertingAnotherSourceLeavesTheOutputListEmpty)
{
    // Row 0, shown.swf, stays selected while only other.swf converts. So the output list is
    // cleared and not filled with other.swf's outputs.
    Add("shown.swf", test::PcmSwf(1));
    const std::string other = Add("other.swf", test::PcmSwf(1));
    sourceList.selected = 0;
    Converter().run({&Source(other)}, OutputFormat::Wav);

    EXPECT_EQ(sourceList.StatusOf(other), "1 Sound(s)");
    EXPECT_TRUE(outputList.rows.empty());
    EXPECT_GE(outputList.cleared, 1);
}

TEST_F(BatchConverterTest, ReconversionKeepsTheEarlierOutputsUntilItSucceeds)
{
    // A second WAV batch reuses the names of the outputs it replaces, so the outputs compare equal
    // and no file is added.
    const std::string movie = Add("movie.swf", test::PcmSwf(2));
    sourceList.selected = 0;
    Converter().convertAll(OutputFormat::Wav);
    const std::vector<ExtractedSound> first = Source(movie).outputs;
    ASSERT_EQ(first.size(), 2u);
    const std::vector<std::string> files = folder.List();

    // The new outputs take the names of the ones they replace.
    Converter().convertAll(OutputFormat::Wav);
    EXPECT_EQ(Source(movie).outputs, first);
    EXPECT_EQ(folder.List(), files);

    // A cancelled run and a failed one leave the earlier outputs and the
    // output list as they were.
    ui.cancelAtBatchCaption = "[1/1]";
    // The fake presses Cancel once the [1/1] caption appears. Holding movie.swf until then makes
    // sure the Cancel lands while it is in flight.
    BatchConverter cancelled = Converter();
    cancelled.setConverter(HoldingUntilCancel({"movie.swf"}));
    cancelled.convertAll(OutputFormat::Mp3);
    EXPECT_EQ(sourceList.StatusOf(movie), "Cancelled");
    ui.cancelAtBatchCaption.clear();
    // Overwriting the movie with three bytes makes the MP3 run fail. The earlier WAV outputs and
    // their two rows must survive both this failure and the cancel.
    folder.WriteFile("movie.swf", {'F', 'W', 'S'});
    Converter().convertAll(OutputFormat::Mp3);
    EXPECT_EQ(sourceList.StatusOf(movie), "Failure");
    EXPECT_EQ(Source(movie).outputs, first);
    EXPECT_EQ(folder.List(), files);
    EXPECT_EQ(outputList.rows.size(), 2u);
    // Only the two successful WAV batches showed a file; neither the cancelled nor the failed
    // batch adds to shown.
    EXPECT_EQ(ui.shown.size(), 2u) << "no file manager after a batch that converted nothing";
}

TEST_F(BatchConverterTest, AFailureSaysWhyInItsStatusTip)
{
    const std::string good = Add("good.swf", test::PcmSwf(1));
    const std::string broken = Add("broken.swf", test::PcmSwf(1));
    // The intake saw a whole movie, and only the conversion reads the three damaged bytes. So the
    // failure and its reason come from the converter and go into the row's tip, while a success
    // leaves the tip empty.
    folder.WriteFile("broken.swf", {'F', 'W', 'S'}); // damaged after it was added
    Converter().convertAll(OutputFormat::Wav);

    EXPECT_EQ(sourceList.StatusOf(good), "1 Sound(s)");
    EXPECT_EQ(sourceList.StatusTipOf(good), "");
    EXPECT_EQ(sourceList.StatusOf(broken), "Failure");
    EXPECT_EQ(sourceList.StatusTipOf(broken), "not a SWF movie");
}

// After the batch a summary tells what it came to, with each failure's
// reason, in place of a message box; so does a batch that was cancelled.
TEST_F(BatchConverterTest, TheBatchEndsWithASummaryRatherThanAMessage)
{
    const std::string good = Add("good.swf", test::PcmSwf(2));
    const std::string broken = Add("broken.swf", test::PcmSwf(1));
    const std::string video = Add("video.flv", test::PcmFlv());
    folder.WriteFile("broken.swf", {'F', 'W', 'S'}); // damaged after they were added
    folder.WriteFile("video.flv", {'F', 'L', 'V'});

    Converter().convertAll(OutputFormat::Wav);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.summaries.size(), 1u);
    const BatchSummary& summary = ui.summaries[0];
    // Three files, with good.swf's two sounds saved and two failures. Problems come in batch
    // order, and the video's reason is taken from its tip rather than spelled out here.
    EXPECT_EQ(texts::BatchSummaryLine(summary), "3 files: 2 sounds saved, 2 failed");
    EXPECT_EQ(summary.problems,
        std::vector<BatchProblem>({{ConversionStatus::Failed, "broken.swf", "not a SWF movie", {}},
            {ConversionStatus::Failed, "video.flv", sourceList.StatusTipOf(video), {}}}));
    EXPECT_EQ(summary.firstOutput, Source(good).outputs[0].path);
    EXPECT_EQ(ui.shown, std::vector<std::string>({summary.firstOutput}));
    EXPECT_EQ(sourceList.StateOf(broken), SourceState::Failed);
    EXPECT_EQ(sourceList.StateOf(good), SourceState::Converted);

    sourceList.selected = sourceList.RowOf(good);
    // The second batch converts only the selected good.swf, held until the fake cancels at [1/1].
    // A cancelled batch gets a summary too but shows no file, so shown stays at 1.
    ui.cancelAtBatchCaption = "[1/1]";
    BatchConverter cancelled = Converter();
    cancelled.setConverter(HoldingUntilCancel({"good.swf"}));
    cancelled.convertSelected(OutputFormat::Wav);
    EXPECT_EQ(sourceList.StatusOf(good), "Cancelled");
    EXPECT_EQ(sourceList.StateOf(good), SourceState::Cancelled);
    ASSERT_EQ(ui.summaries.size(), 2u);
    EXPECT_EQ(texts::BatchSummaryLine(ui.summaries[1]), "1 file: 0 sounds saved, 1 cancelled");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.shown.size(), 1u);
}

// A movie that converted damaged says so in its row, keeps its warnings at
// hand for its details and counts as damaged; a source the cancel kept from
// starting has no outcome, as its row has no status.
TEST_F(BatchConverterTest, EachSourceKeepsItsLastOutcome)
{
    const std::string whole = Add("whole.swf", test::PcmSwf(1));
    const std::string damaged = Add("damaged.swf", test::PcmSwf(3));
    BatchConverter converter = Converter();
    // Wraps the real converter and marks only damaged.swf as Partial with two warnings. Its tip
    // joins them with a newline, and the summary adds its 3 sounds to whole.swf's 1 to give 4.
    converter.setConverter([](const ConversionRequest& request, ProgressSink& progress) {
        ConversionResult result = ConvertSource(request, progress);
        if (files::FileName(request.path) == "damaged.swf") {
            result.status = ConversionStatus::Partial;
            result.warnings = {"the movie ends in the middle of a tag", "sound 3 is cut short"};
        }
        return result;
    });
    converter.convertAll(OutputFormat::Wav);

    EXPECT_EQ(sourceList.StatusOf(damaged), "3 Sound(s), damaged");
    EXPECT_EQ(sourceList.StateOf(damaged), SourceState::Partial);
    EXPECT_EQ(sourceList.StatusTipOf(damaged),
        "the movie ends in the middle of a tag\nsound 3 is cut short");
    EXPECT_EQ(sourceList.StatusOf(whole), "1 Sound(s)");
    const SourceOutcome* outcome = converter.lastOutcome(Source(damaged).id);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->status, ConversionStatus::Partial);
    EXPECT_EQ(outcome->warnings.size(), 2u);
    EXPECT_EQ(outcome->sounds, 3u);
    ASSERT_EQ(ui.summaries.size(), 1u);
    EXPECT_EQ(texts::BatchSummaryLine(ui.summaries[0]), "2 files: 4 sounds saved, 1 damaged");

    // The same converter runs again on whole.swf and the newly added later.swf. Cancelling while
    // whole.swf is held keeps later.swf from starting, so later.swf has no outcome, yet the
    // summary counts both as cancelled. damaged.swf keeps its earlier Partial outcome.
    const std::string later = Add("later.swf", test::PcmSwf(1));
    ui.cancelAtBatchCaption = "[1/2]";
    converter.setConverter(HoldingUntilCancel({"whole.swf"}));
    converter.run({&Source(whole), &Source(later)}, OutputFormat::Wav);
    EXPECT_EQ(converter.lastOutcome(Source(whole).id)->status, ConversionStatus::Cancelled);
    EXPECT_EQ(converter.lastOutcome(Source(later).id), nullptr);
    EXPECT_EQ(converter.lastOutcome(Source(damaged).id)->status, ConversionStatus::Partial);
    EXPECT_EQ(ui.summaries.back().cancelled, 2u);
}

// A destination that takes no file stops the batch; the summary keeps why.
TEST_F(BatchConverterTest, TheSummaryKeepsWhyTheBatchStopped)
{
    Add("a.swf", test::PcmSwf(1));
    Add("b.swf", test::PcmSwf(1));
    BatchConverter converter = Converter();
    // Every call refuses its destination, and the first failure stops the batch. So a.swf fails
    // and b.swf, never started, counts as cancelled, while the refusal's text becomes the stop
    // reason.
    converter.setConverter([](const ConversionRequest&, ProgressSink&) {
        ConversionResult refused = ConversionResult::Failure("no space left on the disk");
        refused.destinationRefused = true;
        return refused;
    });
    converter.convertAll(OutputFormat::Wav);
    ASSERT_EQ(ui.summaries.size(), 1u);
    EXPECT_EQ(ui.summaries[0].stopReason, "no space left on the disk");
    EXPECT_EQ(
        texts::BatchSummaryLine(ui.summaries[0]), "2 files: 0 sounds saved, 1 failed, 1 cancelled");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BatchConverterTest, CancelDuringTheThirdOfFiveStopsThere)
{
    std::vector<std::string> paths;
    for (const char* name : {"1.swf", "2.swf", "3.swf", "4.swf", "5.swf"})
        paths.push_back(Add(name, test::PcmSwf(1)));
    // Cancel comes with the third caption, and 3.swf is held so that it is in flight then. Sources
    // 1 and 2 finish, 3 is cancelled with no output, and 4 and 5 never start, keeping empty
    // statuses; only three captions appear.
    ui.cancelAtBatchCaption = "[3/5]";

    BatchConverter converter = Converter();
    converter.setConverter(HoldingUntilCancel({"3.swf"}));
    converter.convertAll(OutputFormat::Wav);

    EXPECT_EQ(sourceList.StatusOf(paths[0]), "1 Sound(s)");
    EXPECT_EQ(sourceList.StatusOf(paths[1]), "1 Sound(s)");
    EXPECT_EQ(sourceList.StatusOf(paths[2]), "Cancelled");
    EXPECT_EQ(sourceList.StatusOf(paths[3]), "");
    EXPECT_EQ(sourceList.StatusOf(paths[4]), "");
    EXPECT_TRUE(Source(paths[2]).outputs.empty());
    EXPECT_EQ(ui.conversion.captions.size(), 3u);
    EXPECT_EQ(ui.conversion.closed, 1u);
    EXPECT_TRUE(ui.mainWindowEnabled);
    EXPECT_EQ(folder.List(),
        std::vector<std::string>({"1.swf", "1.wav", "2.swf", "2.wav", "3.swf", "4.swf", "5.swf"}));
    // The user stopped the batch: no file manager, though two sources converted.
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(BatchConverterTest, TheFinishedHandlerHearsEverySourceInOrder)
{
    Add("a.swf", test::PcmSwf(1));
    Add("b.swf", test::PcmSwf(1));
    Add("c.swf", test::PcmSwf(1));
    ui.cancelAtBatchCaption = "[2/3]";
    std::vector<std::string> heard;
    BatchConverter converter = Converter();
    converter.setConverter(HoldingUntilCancel({"b.swf"}));
    // The handler is told of every source in order, including c.swf. c.swf never started and is
    // reported Cancelled, while its row keeps an empty status.
    converter.setSourceFinished([&](const SourceFile& source, const ConversionResult& result) {
        heard.push_back(files::FileName(source.path) + " " + texts::StatusText(result));
    });
    converter.convertAll(OutputFormat::Wav);
    // The source the cancel kept from starting is heard too; its row stays.
    EXPECT_EQ(heard,
        std::vector<std::string>({"a.swf 1 Sound(s)", "b.swf Cancelled", "c.swf Cancelled"}));
    EXPECT_EQ(sourceList.StatusOf(folder / "c.swf"), "");
}

TEST_F(BatchConverterTest, SourcesSideBySideAreHeardInTheOrderGiven)
{
    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"})
        Add(name, test::PcmSwf(1));
    // "a" ends only once "d" has: its result waits, and so do those after it.
    std::atomic<bool> lastDone{false};
    // Four workers let all four sources start together. This converter needs more than one worker:
    // with one, a.swf would wait for d.swf forever. d.swf finishes first, yet the handler hears a,
    // b, c, d.
    BatchConverter converter = Converter(4);
    converter.setConverter([&](const ConversionRequest& request, ProgressSink& progress) {
        const bool first = files::FileName(request.path) == "a.swf";
        while (first && !lastDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ConversionResult result = ConvertSource(request, progress);
        if (files::FileName(request.path) == "d.swf")
            lastDone = true;
        return result;
    });
    std::vector<std::string> heard;
    converter.setSourceFinished([&](const SourceFile& source, const ConversionResult&) {
        heard.push_back(files::FileName(source.path));
    });
    converter.convertAll(OutputFormat::Wav);
    EXPECT_EQ(heard, std::vector<std::string>({"a.swf", "b.swf", "c.swf", "d.swf"}));
    EXPECT_EQ(ui.conversion.batchDone, 4.0);
}

// The bar counts a source in flight by the part of it that is done: the one
// file of a batch, at 16 %, fills 16 % of the bar while the caption says
// "[1/1]". The fake presses Cancel when the bar first reaches 16 %.
TEST_F(BatchConverterTest, TheBatchBarShowsThePartDoneOfTheSourceInFlight)
{
    Add("a.swf", test::PcmSwf(1));
    ui.cancelAtBatchDone = 0.16;
    BatchConverter converter = Converter();
    // Reports 16 of 100 in its single stage, then waits. With one source in the batch, the bar
    // stands at 0.16, where the fake presses Cancel and records the bar and caption. The converter
    // then returns a Cancel result itself, without calling ConvertSource.
    converter.setConverter([](const ConversionRequest&, ProgressSink& progress) {
        progress.beginStage(100, "Decoding SWF...");
        progress.reportPosition(16);
        while (!progress.cancelRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ConversionResult::Cancel();
    });
    converter.convertAll(OutputFormat::Wav);

    EXPECT_DOUBLE_EQ(ui.conversion.doneAtCancel, 0.16);
    EXPECT_EQ(ui.conversion.captionAtCancel, "[1/1] Converting a.swf...");
    EXPECT_EQ(sourceList.StatusOf(folder / "a.swf"), "Cancelled");
}

TEST_F(BatchConverterTest, CancelStopsEverySourceInFlight)
{
    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"})
        Add(name, test::PcmSwf(1));
    const std::vector<std::string> before = folder.List();
    ui.cancelAtBatchCaption = "[3/4]";
    // Three workers hold a, b and c in flight together, and the Cancel at [3/4] stops all three
    // while d never starts. The folder ends exactly as before, with no output and no file shown.
    BatchConverter converter = Converter(3);
    converter.setConverter(HoldingUntilCancel({"a.swf", "b.swf", "c.swf"}));
    converter.convertAll(OutputFormat::Wav);

    for (const char* name : {"a.swf", "b.swf", "c.swf"})
        EXPECT_EQ(sourceList.StatusOf(folder / name), "Cancelled") << name;
    EXPECT_EQ(sourceList.StatusOf(folder / "d.swf"), "");
    EXPECT_EQ(folder.List(), before);
    EXPECT_TRUE(ui.mainWindowEnabled);
    EXPECT_TRUE(ui.shown.empty());
}

// An archive's movie converts into a folder named after the archive, keeping
// its inner folders, and a projector's under the projector's name; their
// sounds are those of the same movie on its own. A failure names the entry.
TEST_F(BatchConverterTest, ArchiveEntriesAndProjectorsConvertAsTheirMovies)
{
    const test::Bytes movie = test::PcmSwf(2);
    const std::string plain = Add("intro.swf", movie);
    const std::string game = Add("game.exe", test::Projector(test::Bytes(300, 0x90), movie));
    const std::string pack = folder / "pack.zip";
    ASSERT_TRUE(test::WriteArchive(pack, test::ArchiveFormat::Zip,
        {{"top.swf", test::PcmSwf(1)}, {"games/intro.swf", movie}}));
    // The ZIP adds two entry sources after the two plain files, so sources[3] is its second entry,
    // games/intro.swf.
    SourceIntake(sources, sourceList, ui).addPaths({pack});
    ASSERT_EQ(sources.size(), 4u);
    const SourceFile& entry = *sources[3];
    ASSERT_TRUE(entry.entry && entry.entry->path == "games/intro.swf");
    const std::string entryName = texts::SourceName(pack, "games/intro.swf");

    Converter().convertAll(OutputFormat::Mp3);

    EXPECT_EQ(ui.conversion.captions[3], "[4/4] Converting pack.zip \u203A games/intro.swf...");
    EXPECT_EQ(sourceList.StatusOf(entryName), "2 Sound(s)");
    EXPECT_EQ(sourceList.StatusOf(game), "2 Sound(s)");
    // game.exe's outputs take the projector's base name. The archive's outputs go into a pack
    // folder beside it, keeping games/, and top.swf's single sound gets no number.
    EXPECT_EQ(folder.List(),
        std::vector<std::string>({"game.exe", "game_001.mp3", "game_002.mp3", "intro.swf",
            "intro_001.mp3", "intro_002.mp3", "pack", "pack.zip"}));
    EXPECT_EQ(test::FilesUnder(folder / "pack"),
        std::vector<std::string>({"games/intro_001.mp3", "games/intro_002.mp3", "top.mp3"}));
    const std::vector<ExtractedSound>& reference = Source(plain).outputs;
    ASSERT_EQ(reference.size(), 2u);
    using Named = std::pair<const SourceFile*, std::string>;
    for (const auto& [source, base] :
        {Named{&Source(game), folder / "game"}, Named{&entry, folder / "pack/games/intro"}}) {
        ASSERT_EQ(source->outputs.size(), reference.size()) << base;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            // Each output must equal the plain movie's output apart from its path, and mpg123 must
            // decode it to the same sample count. The _00 prefix holds here because i + 1 stays
            // below 10.
            ExtractedSound expected = reference[i];
            expected.path = base + "_00" + std::to_string(i + 1) + ".mp3";
            EXPECT_EQ(source->outputs[i], expected) << expected.path;
            const std::optional<test::ReferenceDecoding> decoded =
                test::DecodeMp3WithMpg123(test::ReadWholeFile(expected.path));
            ASSERT_TRUE(decoded) << expected.path;
            EXPECT_EQ(decoded->sampleCount, expected.sampleCount) << expected.path;
        }
    }

    // Rewriting the ZIP without games/intro.swf makes that entry fail. The problem names it as
    // archive › entry, with the row's nonempty tip as its reason.
    ASSERT_TRUE(test::WriteArchive(pack, test::ArchiveFormat::Zip, {{"top.swf", test::PcmSwf(1)}}));
    Converter().run({sources[3].get()}, OutputFormat::Mp3);
    EXPECT_EQ(sourceList.StatusOf(entryName), "Failure");
    ASSERT_FALSE(ui.summaries.empty());
    const std::vector<BatchProblem>& problems = ui.summaries.back().problems;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].name, "pack.zip \u203A games/intro.swf");
    EXPECT_EQ(problems[0].reason, sourceList.StatusTipOf(entryName));
    EXPECT_NE(problems[0].reason, "");
}

// Sources whose outputs want the same names, among others: a parallel batch
// must give every output the name and the bytes a sequential one gives.
TEST(ParallelBatchTest, NamesAndBytesAreThoseOfASequentialBatch)
{
    const std::vector<std::pair<std::string, test::Bytes>> sources = {
        {"clip.swf", test::PcmSwf(1)}, // clip.wav
        {"a.swf", test::PcmSwf(3)},
        {"clip.flv", test::PcmFlv()}, // clip.wav is taken: clip_1.wav
        {"b.flv", test::PcmFlv()},
        {"clip_1.flv", test::PcmFlv()}, // clip_1.wav is taken: clip_1_1.wav
        {"c.swf", test::PcmSwf(2)},
        {"clip_001.swf", test::PcmSwf(1)},
        {"d.swf", test::PcmSwf(1)},
    };
    // Runs the whole batch from scratch in a new folder with the given worker count. It returns
    // the folder's listing and what the handler was told: each source's status, with every
    // output's name and the first 12 hex digits of its SHA-256.
    const auto convert = [&](std::size_t workers) {
        TempFolder folder;
        // Taken before the batch: the numbered names start after it.
        folder.WriteFile("a_001.wav", {1});
        SourceCollection collection;
        FakeSourceList sourceList;
        FakeOutputList outputList;
        FakeUi ui;
        for (const auto& [name, bytes] : sources)
            SourceIntake(collection, sourceList, ui).addPaths({folder.WriteFile(name, bytes)});
        std::vector<std::string> told;
        BatchConverter converter(collection, sourceList, outputList, ui);
        converter.setWorkers(workers);
        converter.setSourceFinished([&](const SourceFile& source, const ConversionResult& result) {
            std::string line = files::FileName(source.path) + " " + texts::StatusText(result);
            for (const ExtractedSound& sound : result.outputs) {
                line += " " + files::FileName(sound.path) + "=" +
                    test::Sha256Hex(test::ReadWholeFile(sound.path)).substr(0, 12);
            }
            told.push_back(line);
        });
        converter.convertAll(OutputFormat::Wav);
        return std::make_pair(told, folder.List());
    };

    const auto sequential = convert(1);
    // The 24 characters cover "clip.swf 1 Sound(s) clip", so clip.swf was heard first and its
    // output name starts with clip. Index 4 is clip_1.flv, which must get clip_1_1.wav.
    EXPECT_EQ(sequential.first[0].substr(0, 24), "clip.swf 1 Sound(s) clip");
    EXPECT_NE(sequential.first[4].find(" clip_1_1.wav="), std::string::npos) << sequential.first[4];
    // Timing differs from run to run; so would the names, were they left to it.
    for (int round = 0; round < 5; ++round) {
        // Each of five four-worker runs must match the single-worker run line for line and file
        // for file.
        EXPECT_EQ(convert(4), sequential) << "round " << round;
    }
}

} // namespace
} // namespace wavelory
