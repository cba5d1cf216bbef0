// The options for converting whole collections: an output folder of their
// own, replacing earlier outputs, resuming a batch and spreading it over
// machines.
#include "cli/Manifest.h"
#include "core/common/FileSystem.h"
#include "tests/app/SourceFixtures.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace wavelory {
namespace {

using test::Lines;
using test::ReadText;
using test::RunCli;
using test::TempFolder;

test::Bytes DesktopLinkTo(const std::string& path)
{
    const std::string text = "[Desktop Entry]\nType=Link\nName=x\nURL=file://" + path + "\n";
    return test::Bytes(text.begin(), text.end());
}

// How many times each source shows as converted among manifest lines.
std::map<std::string, int> ConvertedCounts(const std::vector<std::string>& lines)
{
    std::map<std::string, int> counts;
    for (const std::string& line : lines) {
        const std::optional<cli::ManifestEntry> entry = cli::ParseManifestLine(line);
        EXPECT_TRUE(entry) << line;
        if (entry && cli::StatusSaysConverted(entry->status))
            ++counts[entry->source];
    }
    return counts;
}

// Outputs keep each source's place below the folder argument it was found
// in; a file argument, and a shortcut's target outside the folder, go
// straight into the output folder. Nothing is written next to the sources.
TEST(ArchiveTest, OutputsGoBelowTheOutputFolderKeepingTheirPlaces)
{
    for (const char* option : {"-o", "--output-dir"}) {
        SCOPED_TRACE(option);
        TempFolder folder;
        std::filesystem::create_directories(folder / "in/sub/deeper");
        std::filesystem::create_directories(folder / "loose");
        std::filesystem::create_directories(folder / "elsewhere");
        folder.WriteFile("in/a.swf", test::PcmSwf(2));
        folder.WriteFile("in/sub/deeper/b.flv", test::PcmFlv());
        folder.WriteFile("loose/c.flv", test::PcmFlv());
        folder.WriteFile("elsewhere/d.flv", test::PcmFlv());
        folder.WriteFile("in/sub/d.desktop", DesktopLinkTo(folder / "elsewhere/d.flv"));

        const test::CliResult run =
            RunCli({"convert", option, "out/put", "in", "loose/c.flv"}, folder.path());
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(test::FilesUnder(folder / "out/put"),
            (std::vector<std::string>{
                "a_001.mp3", "a_002.mp3", "c.mp3", "d.mp3", "sub/deeper/b.mp3"}));
        EXPECT_EQ(test::FilesUnder(folder / "in"),
            (std::vector<std::string>{"a.swf", "sub/d.desktop", "sub/deeper/b.flv"}));
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"elsewhere", "in", "loose", "out"}));
        EXPECT_EQ(test::FilesUnder(folder / "loose"), std::vector<std::string>{"c.flv"});
    }
}

// Two sources that want the same name in the output folder get two names,
// also on many workers; an output folder that takes no file fails the
// source, with no fallback.
TEST(ArchiveTest, TheOutputFolderNamesLikeAnyFolderAndHasNoFallback)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "one");
    std::filesystem::create_directories(folder / "two");
    folder.WriteFile("one/clip.flv", test::PcmFlv());
    folder.WriteFile("two/clip.flv", test::PcmFlv());
    folder.WriteFile("two/clip.swf", test::PcmSwf(1));
    const test::CliResult run = RunCli(
        {"convert", "--jobs", "3", "-o", "out", "one/clip.flv", "two/clip.flv", "two/clip.swf"},
        folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::FilesUnder(folder / "out"),
        (std::vector<std::string>{"clip.mp3", "clip_001.mp3", "clip_1.mp3"}));
    EXPECT_NE(run.out.find(folder / "one/clip.flv: 1 Sound(s)\n    " + folder / "out/clip.mp3"),
        std::string::npos)
        << run.out;

    // A folder below a regular file takes no file, even from root.
    const std::string blocker = folder.WriteFile("blocker", {0});
    const test::CliResult refused =
        RunCli({"convert", "--json", "-o", "blocker/out", "one/clip.flv"}, folder.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.out.find(
            R"j("status":"failed","sounds":0,"text":"Failure","reason":"the output folder )j" +
            folder / "blocker/out" + R"j( takes no new files: Not a directory")j"),
        std::string::npos)
        << refused.out;
    EXPECT_EQ(test::FilesUnder(folder / "one"), std::vector<std::string>{"clip.flv"});
}

// Without an output folder, a source whose folder takes no file has its
// outputs in the documents folder, and a notice says so; with one, they go
// there as to any folder.
TEST(ArchiveTest, ANoticeSaysWhenOutputsFallBack)
{
    if (!test::CanRunUnprivileged())
        GTEST_SKIP() << "root without setpriv writes into read-only folders";
    namespace fs = std::filesystem;
    // Run unprivileged, in folders open to that user but the read-only one.
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);
    fs::create_directories(folder / "cdrom");
    fs::create_directories(folder / "documents");
    fs::permissions(folder / "documents", fs::perms::all);
    const std::string source = folder.WriteFile("cdrom/clip.flv", test::PcmFlv());
    fs::permissions(folder / "cdrom", fs::perms(0555));
    ::setenv("XDG_DOCUMENTS_DIR", (folder / "documents").c_str(), 1);
    const test::CliResult fallen =
        RunCli({"convert", "cdrom/clip.flv"}, folder.path(), test::RunAs::Unprivileged);
    const test::CliResult placed = RunCli(
        {"convert", "-o", "out", "cdrom/clip.flv"}, folder.path(), test::RunAs::Unprivileged);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    fs::permissions(folder / "cdrom", fs::perms(0755));

    EXPECT_EQ(fallen.status, 0) << fallen.err;
    EXPECT_EQ(fallen.err,
        "wavelory-cli: " + source + ": outputs go to " + folder / "documents/FLV_MP3_Files" +
            ": its own folder takes no new files\n");
    EXPECT_TRUE(files::Exists(folder / "documents/FLV_MP3_Files/clip.mp3"));
    EXPECT_EQ(placed.status, 0) << placed.err;
    EXPECT_EQ(placed.err, "");
    EXPECT_TRUE(files::Exists(folder / "out/clip.mp3"));
}

// --overwrite puts each output over the file with its name, in one step: a
// hard link to the old file keeps the old bytes. The batch never replaces
// its own outputs, and a source that fails touches nothing.
TEST(ArchiveTest, OverwriteReplacesEarlierFilesWholeAndOnlyThem)
{
    TempFolder folder;
    const std::string old = folder.WriteFile("clip.mp3", {'o', 'l', 'd'});
    std::filesystem::create_hard_link(old, folder / "kept");
    folder.WriteFile("clip.flv", test::PcmFlv());
    folder.WriteFile("clip.swf", test::PcmSwf(1));
    folder.WriteFile("silent.flv", test::FlvBuilder().Video(40).Video(40).bytes());
    const std::string silentOutput = folder.WriteFile("silent.mp3", {'k', 'e', 'e', 'p'});

    // Without it, names are numbered past what exists.
    test::CliResult run = RunCli({"convert", "clip.flv"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(files::Exists(folder / "clip_1.mp3"));
    files::Remove(folder / "clip_1.mp3");

    run = RunCli({"convert", "--overwrite", "--jobs", "2", "clip.flv", "clip.swf", "silent.flv"},
        folder.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(folder.List(),
        (std::vector<std::string>{"clip.flv", "clip.mp3", "clip.swf", "clip_001.mp3", "kept",
            "silent.flv", "silent.mp3"}));
    EXPECT_EQ(ReadText(folder / "kept"), "old");
    EXPECT_GT(ReadText(folder / "clip.mp3").size(), 100u)
        << "the video's output replaced the old file";
    EXPECT_NE(run.out.find(folder / "clip.swf: 1 Sound(s)\n    " + folder / "clip_001.mp3"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(ReadText(silentOutput), "keep");
}

// A long video: it takes long enough to encode that a batch is found
// converting it.
test::Bytes LongFlv()
{
    test::Bytes second;
    for (const std::int16_t sample : test::Sines(44100, 2, 44100, {440, 660}))
        test::AppendU16(second, static_cast<std::uint16_t>(sample));
    test::FlvBuilder video;
    for (int i = 0; i < 60; ++i)
        video.Audio({3, 3, true, true}, second);
    return video.bytes();
}

// A result line of an earlier run, made with the defaults but for the
// output folder.
std::string StampedLine(
    const std::string& path, const std::string& status, const std::string& outputDir)
{
    const std::optional<cli::FileStamp> stamp = cli::StampOf(path);
    EXPECT_TRUE(stamp);
    cli::OutputOptions options;
    options.outputDir = outputDir;
    return R"j({"source":")j" + path + R"j(","status":")j" + status + R"j(","size":)j" +
        std::to_string(stamp->size) + R"j(,"mtime":)j" + std::to_string(stamp->mtime) +
        R"j(,"options":)j" + cli::OptionsJson(options) + "}";
}

// A batch killed midway resumes where it stopped: what the manifest records
// as converted, from the same file, is skipped; everything else converts,
// once. Lines that make no sense are ignored with a notice.
TEST(ArchiveTest, AKilledBatchResumesAndConvertsEverySourceOnce)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "in");
    const std::string first = folder.WriteFile("in/a_first.flv", test::PcmFlv());
    folder.WriteFile("in/b_long.flv", LongFlv());
    folder.WriteFile("in/c_after.flv", test::PcmFlv());
    const std::string recorded = folder.WriteFile("in/d_recorded.flv", test::PcmFlv());
    const std::string changed = folder.WriteFile("in/e_changed.flv", test::PcmFlv());
    // An earlier run's word for a converted source, and a line about a file
    // that has changed since.
    std::string manifestText =
        "not a result\n" + StampedLine(recorded, "converted", folder / "out") + "\n";
    std::string changedLine = StampedLine(changed, "1 Sound(s)", folder / "out");
    changedLine.replace(changedLine.find(R"j("size":)j"), 7, R"j("size":9)j");
    manifestText += changedLine + "\n";
    const std::string manifest =
        folder.WriteFile("manifest.jsonl", test::Bytes(manifestText.begin(), manifestText.end()));

    // In this order, one after another.
    const std::vector<std::string> arguments{"convert", "--jobs", "1", "--json", "-o", "out",
        "--resume", "manifest.jsonl", "in/a_first.flv", "in/b_long.flv", "in/c_after.flv",
        "in/d_recorded.flv", "in/e_changed.flv"};
    {
        test::CliProcess batch(arguments, folder.path());
        // Killed once the first result is recorded (after the line that
        // names the outputs it links), while the long one converts.
        while (batch.Running() && Lines(ReadText(manifest)).size() < 5)
            std::this_thread::yield();
        batch.Signal(SIGKILL);
        EXPECT_EQ(batch.Wait(), 128 + SIGKILL) << "the batch ended before it was killed";
    }
    // The three lines it began with, and the first source's two.
    std::vector<std::string> lines = Lines(ReadText(manifest));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[3].find(R"j("status":"linking")j"), std::string::npos) << lines[3];
    EXPECT_EQ(ConvertedCounts({lines[4]}), (std::map<std::string, int>{{first, 1}}));

    const test::CliResult resumed = RunCli(arguments, folder.path());
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("manifest.jsonl: line 1 is no result, ignored\n"), std::string::npos)
        << resumed.err;
    EXPECT_NE(resumed.err.find("wavelory-cli: 3 converted, 0 partial, 2 skipped, 0 failed, 0 "
                               "rejected, 0 cancelled\n"),
        std::string::npos)
        << resumed.err;
    EXPECT_EQ(Lines(resumed.out).size(), 3u) << resumed.out;

    // Every source converted once, by one run or the other; the one recorded
    // from the start not at all.
    lines = Lines(ReadText(manifest));
    const std::map<std::string, int> counts =
        ConvertedCounts(std::vector<std::string>(lines.begin() + 3, lines.end()));
    std::map<std::string, int> expected;
    for (const char* name : {"a_first", "b_long", "c_after", "e_changed"})
        expected[folder / "in/" + name + ".flv"] = 1;
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(test::FilesUnder(folder / "out"),
        (std::vector<std::string>{"a_first.mp3", "b_long.mp3", "c_after.mp3", "e_changed.mp3"}));
    // Resumed once more, nothing is left to do but refuse what is no
    // source, which is recorded too.
    folder.WriteFile("notes.txt", {});
    std::vector<std::string> withNotes = arguments;
    withNotes.push_back("notes.txt");
    const test::CliResult again = RunCli(withNotes, folder.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("wavelory-cli: 0 converted, 0 partial, 5 skipped, 0 failed, 1 "
                             "rejected, 0 cancelled\n"),
        std::string::npos)
        << again.err;
    EXPECT_EQ(Lines(ReadText(manifest)).size(), lines.size() + 1);
    EXPECT_NE(Lines(ReadText(manifest)).back().find(R"j("status":"rejected")j"), std::string::npos);
}

// A source that damage cost sounds is partial: its line says so, the
// summary counts it apart, the exit status is a failure's, and a resume
// skips it, for the same file gives the same result again.
TEST(ArchiveTest, APartialSourceIsCountedApartAndResumesAsDone)
{
    TempFolder folder;
    const test::Bytes whole = test::PcmSwf(2);
    folder.WriteFile("cut.swf", test::Bytes(whole.begin(), whole.end() - 20));
    const std::vector<std::string> arguments{
        "convert", "--json", "--resume", "manifest.jsonl", "cut.swf"};
    const test::CliResult first = RunCli(arguments, folder.path());
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(
        first.out.find(R"j("status":"partial","sounds":1,"text":"1 Sound(s)")j"), std::string::npos)
        << first.out;
    EXPECT_NE(first.err.find("wavelory-cli: 0 converted, 1 partial, 0 skipped, 0 failed, 0 "
                             "rejected, 0 cancelled\n"),
        std::string::npos)
        << first.err;

    const test::CliResult again = RunCli(arguments, folder.path());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("wavelory-cli: 0 converted, 0 partial, 1 skipped, 0 failed, 0 "
                             "rejected, 0 cancelled\n"),
        std::string::npos)
        << again.err;
}

// The README's recipe for spreading a collection over machines with GNU
// parallel, the local machine standing in for two hosts: a job per top
// folder, each resuming from a manifest of its own, their JSON lines joined
// into one. Run twice, it converts every source once.
TEST(ArchiveTest, TheParallelRecipeConvertsEverySourceOnce)
{
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (scripts/setup installs it)";
    TempFolder folder;
    std::filesystem::create_directories(folder / "flash/one");
    std::filesystem::create_directories(folder / "flash/two/sub");
    std::filesystem::create_directories(folder / "flash/three");
    const std::vector<std::string> sources{folder.WriteFile("flash/one/a.swf", test::PcmSwf(2)),
        folder.WriteFile("flash/one/b.flv", test::PcmFlv()),
        folder.WriteFile("flash/two/c.flv", test::PcmFlv()),
        folder.WriteFile("flash/two/sub/d.swf", test::PcmSwf(1)),
        folder.WriteFile("flash/three/e.flv", test::PcmFlv())};

    // As in the README, with two hosts that are this machine.
    const std::string recipe = "cd '" + folder / "flash" + "' && mkdir -p '" +
        folder / "mp3/.manifests" +
        "' && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n' | "
        "parallel --will-cite -j 1 -S 1/:,1/: '" WAVELORY_CLI_PATH "' convert --jobs 2 --json "
        "--output-dir '" +
        folder / "mp3" + "'/{} --resume '" + folder / "mp3/.manifests" + "'/{}.jsonl '" +
        folder / "flash" + "'/{} >> '" + folder / "mp3/manifest.jsonl" + "'";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        EXPECT_EQ(std::system(("bash -c \"" + recipe + "\" 2>/dev/null").c_str()), 0) << recipe;
        std::map<std::string, int> expected;
        for (const std::string& source : sources)
            expected[source] = 1;
        EXPECT_EQ(ConvertedCounts(Lines(ReadText(folder / "mp3/manifest.jsonl"))), expected);
        EXPECT_EQ(test::FilesUnder(folder / "mp3"),
            (std::vector<std::string>{".manifests/one.jsonl", ".manifests/three.jsonl",
                ".manifests/two.jsonl", "manifest.jsonl", "one/a_001.mp3", "one/a_002.mp3",
                "one/b.mp3", "three/e.mp3", "two/c.mp3", "two/sub/d.mp3"}));
    }
}

} // namespace
} // namespace wavelory
