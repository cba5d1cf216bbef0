/*
 * Checks how SummarizeBatch folds sources and their results into a BatchSummary, and how the texts
 * functions render it: the detailed report, the one-line summary, the window and plain status
 * texts, and a single source's details. Output and Result build the fixtures, and the source list
 * and results are matched by position.
 */
#include "app/BatchSummary.h"

#include "app/SourceOutcome.h"
#include "app/Texts.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Passing false marks an output that is not on disk; the first test shows such an output is
// neither counted nor chosen as the first output.
ExtractedSound Output(const std::string& path, bool onDisk = true)
{
    ExtractedSound sound;
    sound.path = path;
    sound.onDisk = onDisk;
    return sound;
}

// Outputs, reason and warnings default to empty.
ConversionResult Result(ConversionStatus status, std::vector<ExtractedSound> outputs = {},
    std::string reason = {}, std::vector<std::string> warnings = {})
{
    ConversionResult result;
    result.status = status;
    result.outputs = std::move(outputs);
    result.reason = std::move(reason);
    result.warnings = std::move(warnings);
    return result;
}

// A batch of every kind of end: the counts, the problems in the batch's
// order named by file name, and the first output that is on disk.
TEST(BatchSummaryTest, CountsEachKindOfEndAndNamesTheProblems)
{
    std::vector<SourceFile> files(6);
    const char* paths[] = {
        "/m/a.swf", "/m/b.swf", "/m/pack.zip", "/m/d.flv", "/m/e.swf", "/m/f.swf"};
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i].path = paths[i];
    // An entry makes the source an archive member, named in problems as the archive's file name
    // joined to the entry path.
    files[2].entry = ArchiveEntry{};
    files[2].entry->path = "games/c.swf";
    std::vector<SourceFile*> sources;
    for (SourceFile& file : files)
        sources.push_back(&file);
    const std::vector<ConversionResult> results = {
        // A failure's leftovers are no sounds saved and no file to show.
        Result(ConversionStatus::Failed, {Output("/m/a.wav")}, "not a SWF movie"),
        Result(
            ConversionStatus::Converted, {Output("/m/b_001.wav", false), Output("/m/b_002.wav")}),
        Result(ConversionStatus::Partial, {Output("/m/pack/games/c.wav")}, {}, {"cut short"}),
        Result(ConversionStatus::Rejected, {}, "no audio track"),
        Result(ConversionStatus::Cancelled),
        Result(ConversionStatus::Converted, {Output("/m/f.wav")}),
    };

    // The third argument becomes summary.stopReason.
    const BatchSummary summary = SummarizeBatch(sources, results, "disk full");
    EXPECT_EQ(summary.files, 6u);
    // The 3 are b_002, c.wav and f.wav: a.wav belongs to a failure and b_001 is not on disk.
    EXPECT_EQ(summary.soundsSaved, 3u);
    EXPECT_EQ(summary.damaged, 1u);
    // Failed and Rejected both count as failed; only Partial counts as damaged.
    EXPECT_EQ(summary.failed, 2u);
    EXPECT_EQ(summary.cancelled, 1u);
    EXPECT_EQ(summary.stopReason, "disk full");
    // a.wav is skipped as a failure's output and b_001 as not on disk.
    EXPECT_EQ(summary.firstOutput, "/m/b_002.wav");
    // Converted sources have no problem entry; the cancelled one appears with an empty reason.
    EXPECT_EQ(summary.problems,
        std::vector<BatchProblem>({
            {ConversionStatus::Failed, "a.swf", "not a SWF movie", {}},
            {ConversionStatus::Partial, "pack.zip \u203A games/c.swf", "", {"cut short"}},
            {ConversionStatus::Rejected, "d.flv", "no audio track", {}},
            {ConversionStatus::Cancelled, "e.swf", "", {}},
        }));

    // The details put the failed first, each reason on a line of its own,
    // then the damaged and the cancelled, then why the batch stopped.
    EXPECT_EQ(texts::BatchDetails(summary),
        "Failed to convert the following files.\n\n"
        "a.swf\n"
        "    not a SWF movie\n"
        "d.flv\n"
        "    no audio track\n"
        "\n"
        "The following files are damaged: some of their sounds may be missing or cut short.\n\n"
        "pack.zip \u203A games/c.swf\n"
        "    cut short\n"
        "\n"
        "The following files were not converted: the batch was cancelled.\n\n"
        "e.swf\n"
        "\n"
        "The batch stopped: disk full\n");
    // A batch with only a whole conversion and no stop reason gives empty details.
    EXPECT_EQ(texts::BatchDetails(SummarizeBatch({sources[1]}, {results[1]})), "");
}

TEST(BatchSummaryTest, TheLineLeavesOutWhatDidNotHappen)
{
    const struct {
        std::size_t files, sounds, damaged, failed, cancelled;
        const char* line;
    } cases[] = {
        {24, 31, 2, 3, 0, "24 files: 31 sounds saved, 2 damaged, 3 failed"},
        {1, 1, 0, 0, 0, "1 file: 1 sound saved"},
        {1, 0, 0, 1, 0, "1 file: 0 sounds saved, 1 failed"},
        {5, 2, 0, 0, 3, "5 files: 2 sounds saved, 3 cancelled"},
        {4, 9, 1, 1, 1, "4 files: 9 sounds saved, 1 damaged, 1 failed, 1 cancelled"},
    };
    // "file" and "sound" take no s at 1, zero damaged, failed and cancelled counts are left out,
    // and sounds saved shows even at 0.
    for (const auto& c : cases) {
        BatchSummary summary;
        summary.files = c.files;
        summary.soundsSaved = c.sounds;
        summary.damaged = c.damaged;
        summary.failed = c.failed;
        summary.cancelled = c.cancelled;
        EXPECT_EQ(texts::BatchSummaryLine(summary), c.line);
    }
}

// The window's status tells a damaged movie from a whole one; the text the
// command line and its JSON show stays as it was.
TEST(BatchSummaryTest, TheWindowsStatusSaysDamagedAndLooksItsPart)
{
    const struct {
        ConversionStatus status;
        const char* window;
        const char* plain;
        SourceState state;
    } cases[] = {
        {ConversionStatus::Converted, "3 Sound(s)", "3 Sound(s)", SourceState::Converted},
        {ConversionStatus::Partial, "3 Sound(s), damaged", "3 Sound(s)", SourceState::Partial},
        {ConversionStatus::Failed, "Failure", "Failure", SourceState::Failed},
        {ConversionStatus::Rejected, "Rejected", "Rejected", SourceState::Failed},
        {ConversionStatus::Cancelled, "Cancelled", "Cancelled", SourceState::Cancelled},
    };
    for (const auto& c : cases) {
        ConversionResult result = Result(c.status);
        // Converted and Partial both report converted() here, so each gets three outputs to count.
        if (result.converted())
            result.outputs.resize(3);
        EXPECT_EQ(texts::WindowStatusText(SourceOutcome::Of(result)), c.window);
        EXPECT_EQ(texts::StatusText(result), c.plain);
        // Rejected shares the Failed state with a failure.
        EXPECT_EQ(StateOf(c.status), c.state);
    }
}

TEST(BatchSummaryTest, ASourcesDetailsTellItsLastOutcome)
{
    SourceFile source;
    source.path = "/m/pack.zip";
    source.entry = ArchiveEntry{};
    source.entry->path = "intro.swf";
    source.outputs.resize(2);
    // With no outcome the status reads "Not converted", and the outputs count comes from the
    // source itself.
    EXPECT_EQ(texts::SourceDetails(source, nullptr),
        "Source: /m/pack.zip \u203A intro.swf\nStatus: Not converted\nOutputs: 2\n");

    // A damaged outcome adds its warnings, one per indented line, after the status.
    const SourceOutcome damaged = SourceOutcome::Of(
        Result(ConversionStatus::Partial, std::vector<ExtractedSound>(2), {}, {"one", "two"}));
    EXPECT_EQ(texts::SourceDetails(source, &damaged),
        "Source: /m/pack.zip \u203A intro.swf\n"
        "Status: 2 Sound(s), damaged\n"
        "Warnings:\n"
        "    one\n"
        "    two\n"
        "Outputs: 2\n");
    // A failure shows its reason and no Warnings block, and the count still comes from the
    // source's own outputs.
    const SourceOutcome failed =
        SourceOutcome::Of(Result(ConversionStatus::Failed, {}, "not a SWF movie"));
    EXPECT_EQ(texts::SourceDetails(source, &failed),
        "Source: /m/pack.zip \u203A intro.swf\n"
        "Status: Failure\n"
        "Reason: not a SWF movie\n"
        "Outputs: 2\n");
}

} // namespace
} // namespace wavelory
