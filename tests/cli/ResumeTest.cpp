// A resume that holds whatever moment the run before it was killed at, and
// whatever options or files changed since.
#include "cli/Manifest.h"
#include "core/common/FileSystem.h"
#include "tests/app/SourceFixtures.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace wavelory {
namespace {

using test::Lines;
using test::ReadText;
using test::RunCli;
using test::TempFolder;

// `seconds` of stereo PCM at 44.1 kHz: long enough to be found encoding.
test::Bytes SlowFlv(int seconds)
{
    test::Bytes second;
    for (const std::int16_t sample : test::Sines(44100, 2, 44100, {440, 660}))
        test::AppendU16(second, static_cast<std::uint16_t>(sample));
    test::FlvBuilder video;
    for (int i = 0; i < seconds; ++i)
        video.Audio({3, 3, true, true}, second);
    return video.bytes();
}

// The files a folder holds, but for the hidden temporaries an output is
// written as before it is linked.
std::vector<std::string> VisibleFilesUnder(const std::string& root)
{
    std::vector<std::string> files = test::FilesUnder(root);
    std::erase_if(files,
        [](const std::string& name) { return files::FileName(name).rfind(".wavelory-", 0) == 0; });
    return files;
}

// kill -9 at many moments of a batch of slow and fast sources, resumed each
// time until a run ends by itself: every source's outputs exist once, under
// the names one uninterrupted run gives them, and no run converts a source
// the manifest already holds.
TEST(ResumeTest, KilledAtAnyMomentEverySourceIsConvertedExactlyOnce)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "in");
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "slow" + std::to_string(i);
        folder.WriteFile("in/" + name + ".flv", SlowFlv(16));
        expected.push_back(name + ".mp3");
    }
    for (int i = 0; i < 8; ++i) {
        const std::string name = "fast" + std::to_string(i);
        folder.WriteFile("in/" + name + ".flv", test::PcmFlv());
        expected.push_back(name + ".mp3");
        folder.WriteFile("in/" + name + "s.swf", test::PcmSwf(3));
        for (const char* number : {"_001", "_002", "_003"})
            expected.push_back(name + "s" + number + ".mp3");
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> arguments{
        "convert", "--jobs", "2", "--json", "-o", "out", "--resume", "manifest.jsonl", "in"};

    int kills = 0;
    bool finished = false;
    // Moments spread over the whole batch, and the first instants; the last
    // run is left to end.
    constexpr int kRounds = 60;
    for (int round = 0; round <= kRounds && !finished; ++round) {
        test::CliProcess run(arguments, folder.path());
        const auto delay = round == kRounds
            ? std::chrono::milliseconds(600000)
            : std::chrono::milliseconds(round < 5 ? round * 3 : 15 + (round - 5) * 8);
        const auto until = std::chrono::steady_clock::now() + delay;
        while (run.Running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (run.Running()) {
            run.Signal(SIGKILL);
            const int status = run.Wait();
            if (status == 128 + SIGKILL) {
                ++kills;
                continue;
            }
            finished = status == 0;
        } else {
            finished = run.Wait() == 0;
        }
        ASSERT_TRUE(finished) << run.err();
    }
    ASSERT_TRUE(finished);
    EXPECT_GE(kills, 10);
    EXPECT_EQ(VisibleFilesUnder(folder / "out"), expected);

    // Each source's last word is "converted" and names outputs that exist;
    // one more resume has nothing to do.
    const cli::EarlierResults earlier = cli::ReadManifest(folder / "manifest.jsonl", {});
    EXPECT_EQ(earlier.size(), 19u);
    for (const auto& [source, result] : earlier) {
        EXPECT_TRUE(result.converted) << source;
        for (const std::string& output : result.files)
            EXPECT_TRUE(files::Exists(output)) << output;
    }
    const test::CliResult again = RunCli(arguments, folder.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find(" 0 converted, 0 partial, 19 skipped,"), std::string::npos)
        << again.err;
    RecordProperty("kills", kills);
}

// What makes a resumed run convert a source again: other options, outputs
// gone, a name that is not UTF-8 reads back and is skipped, and a manifest
// cut short of its last newline gets one before the next line.
TEST(ResumeTest, OptionsMissingOutputsAndOddNamesDecideWhatConvertsAgain)
{
    TempFolder folder;
    const std::string odd = "caf\xE9 \xFF.flv"; // Latin-1, not UTF-8
    folder.WriteFile(odd, test::PcmFlv());
    folder.WriteFile("movie.swf", test::PcmSwf(2));
    const auto convert = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments{"convert", "--json", "--resume", "manifest.jsonl"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(odd);
        arguments.push_back("movie.swf");
        return RunCli(arguments, folder.path());
    };
    const auto summary = [](const test::CliResult& run) {
        const std::vector<std::string> lines = Lines(run.err);
        return lines.empty() ? std::string() : lines.back();
    };

    test::CliResult run = convert({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.out.find(R"j("source":")j" + folder / "caf\\udce9 \\udcff.flv\""), std::string::npos)
        << run.out;
    run = convert({});
    EXPECT_EQ(summary(run),
        "wavelory-cli: 0 converted, 0 partial, 2 skipped, 0 failed, 0 rejected, 0 cancelled");

    // Other options: converted again, beside what the first run made.
    run = convert({"--to", "wav"});
    EXPECT_EQ(summary(run),
        "wavelory-cli: 2 converted, 0 partial, 0 skipped, 0 failed, 0 rejected, 0 cancelled");

    // An output deleted: the source is made again under the same names,
    // the output still there replaced, not numbered past.
    files::Remove(folder / "movie_002.wav");
    const std::string manifest = folder / "manifest.jsonl";
    std::string text = ReadText(manifest);
    text.pop_back(); // a run killed before its last newline
    folder.WriteFile("manifest.jsonl", test::Bytes(text.begin(), text.end()));
    run = convert({"--to", "wav"});
    EXPECT_EQ(summary(run),
        "wavelory-cli: 1 converted, 0 partial, 1 skipped, 0 failed, 0 rejected, 0 cancelled");
    EXPECT_EQ(folder.List(),
        (std::vector<std::string>{odd, "caf\xE9 \xFF.mp3", "caf\xE9 \xFF.wav", "manifest.jsonl",
            "movie.swf", "movie_001.mp3", "movie_001.wav", "movie_002.mp3", "movie_002.wav"}));
    // Every line of the manifest reads: none was glued onto another.
    std::size_t malformed = 0;
    cli::ReadManifest(manifest, [&](std::size_t) { ++malformed; });
    EXPECT_EQ(malformed, 0u);
}

} // namespace
} // namespace wavelory
