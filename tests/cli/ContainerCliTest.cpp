// Movies inside other files, as the command line finds, converts, resumes
// and describes them: a projector, binary data two levels deep, an embedded
// MP3, a ZIP and a 7z made here, and the hostile kinds of each.
#include "core/common/FileSystem.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/JsonReader.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::JsonValue;
using test::RunCli;
using test::SwfTimeline;
using test::TempFolder;

// A movie of one PCM event sound of `frames` frames, and whatever `more`
// adds.
Bytes Movie(std::size_t frames, const SwfTimeline& more = {})
{
    Bytes samples;
    for (const std::int16_t sample : test::Sines(frames, 1, 22050, {440}))
        test::AppendU16(samples, static_cast<std::uint16_t>(sample));
    SwfTimeline tags;
    tags.DefineSound(1, {3, 2, true, false}, static_cast<std::uint32_t>(frames), samples)
        .Raw(more.bytes())
        .ShowFrame()
        .End();
    return test::BuildSwf(tags);
}

std::vector<JsonValue> JsonLines(const std::string& out)
{
    std::vector<JsonValue> lines;
    for (const std::string& line : test::Lines(out)) {
        std::optional<JsonValue> value = test::ParseJson(line);
        EXPECT_TRUE(value) << line;
        if (value)
            lines.push_back(std::move(*value));
    }
    return lines;
}

std::string Text(const JsonValue& object, std::string_view key)
{
    const JsonValue* value = object.Find(key);
    return value && value->type == JsonValue::Type::String ? value->text : "(none)";
}

std::vector<std::string> OutputNames(const JsonValue& line)
{
    std::vector<std::string> names;
    if (const JsonValue* outputs = line.Find("outputs")) {
        for (const JsonValue& output : outputs->items)
            names.push_back(files::FileName(Text(output, "path")));
    }
    return names;
}

TEST(ContainerCliTest, ProjectorAndNestedBinaryDataConvertAndDescribeThemselves)
{
    TempFolder folder;
    TempFolder scratch;
    const std::string mp3Path = scratch / "theme.mp3";
    ASSERT_TRUE(test::WriteMp3(mp3Path, test::Sines(4410, 1, 22050, {440}), 1, 22050, 32));
    SwfTimeline inner;
    inner.BinaryData(3, Movie(100));
    SwfTimeline outer;
    outer.BinaryData(12, Movie(200, inner)).BinaryData(20, test::ReadWholeFile(mp3Path));
    folder.WriteFile("game.exe", test::Projector(Bytes(4096, 0xCC), Movie(300, outer)));
    // Its trailer points before the file's start.
    folder.WriteFile("broken.exe",
        test::Joined({Bytes(64, 0), {0x56, 0x34, 0x12, 0xFA, 0xFF, 0xFF, 0xFF, 0x0F}}));

    const test::CliResult run =
        RunCli({"convert", "--json", "game.exe", "broken.exe"}, folder.path());
    EXPECT_EQ(run.status, 1);
    const std::vector<JsonValue> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Text(lines[0], "container"), "projector");
    EXPECT_EQ(Text(lines[0], "kind"), "swf");
    EXPECT_EQ(Text(lines[0], "status"), "converted");
    EXPECT_EQ(OutputNames(lines[0]),
        (std::vector<std::string>{
            "game.mp3", "game_bin12.mp3", "game_bin12_bin3.mp3", "game_bin20.mp3"}));
    const JsonValue& copied = lines[0].Find("outputs")->items[3];
    EXPECT_EQ(Text(copied, "type"), "binary");
    ASSERT_TRUE(copied.Find("nested"));
    EXPECT_EQ(copied.Find("nested")->items.size(), 1u);
    EXPECT_EQ(test::ReadWholeFile(folder / "game_bin20.mp3"), test::ReadWholeFile(mp3Path));
    const JsonValue* deepest = lines[0].Find("outputs")->items[2].Find("nested");
    ASSERT_TRUE(deepest);
    ASSERT_EQ(deepest->items.size(), 2u);
    EXPECT_EQ(deepest->items[0].integer, 12);
    EXPECT_EQ(deepest->items[1].integer, 3);
    EXPECT_EQ(Text(lines[1], "status"), "rejected");
    EXPECT_NE(Text(lines[1], "reason").find("more than the file holds"), std::string::npos);

    // info tells the same of the projector and of what it nests.
    const test::CliResult info = RunCli({"info", "--json", "game.exe"}, folder.path());
    ASSERT_EQ(info.status, 0) << info.err;
    const std::vector<JsonValue> described = JsonLines(info.out);
    ASSERT_EQ(described.size(), 1u);
    EXPECT_EQ(Text(described[0], "container"), "projector");
    const JsonValue* sounds = described[0].Find("sounds");
    ASSERT_TRUE(sounds);
    ASSERT_EQ(sounds->items.size(), 4u);
    EXPECT_EQ(Text(sounds->items[3], "type"), "binary");
    EXPECT_EQ(sounds->items[2].Find("nested")->items.size(), 2u);
}

// A ZIP and a 7z of movies: each movie is a source of its own, named by its
// entry, its outputs in a folder named after the archive keeping the inner
// folders; a resume skips what it converted; a climbing path is refused.
TEST(ContainerCliTest, ArchivesConvertEntryByEntryAndResume)
{
    for (const test::ArchiveFormat format :
        {test::ArchiveFormat::Zip, test::ArchiveFormat::SevenZip}) {
        const std::string name = format == test::ArchiveFormat::Zip ? "pack.zip" : "pack.7z";
        SCOPED_TRACE(name);
        TempFolder folder;
        ASSERT_TRUE(test::WriteArchive(folder / name, format,
            {{"games/intro.swf", Movie(100)}, {"readme.txt", test::BytesOf("hello")},
                {"../evil.swf", Movie(100)}, {"outro", Movie(200)}}));
        ASSERT_TRUE(files::CreateFolder(folder / "out"));

        const std::vector<std::string> arguments = {
            "convert", "--json", "--resume", "runs.jsonl", "-o", "out", name};
        const test::CliResult run = RunCli(arguments, folder.path());
        EXPECT_EQ(run.status, 1) << run.err; // the refused entry
        const std::vector<JsonValue> lines = JsonLines(run.out);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(Text(lines[0], "entry"), "games/intro.swf");
        EXPECT_EQ(Text(lines[0], "container"), "archive");
        EXPECT_EQ(Text(lines[0], "source"), folder / name);
        EXPECT_EQ(Text(lines[0], "status"), "converted");
        EXPECT_EQ(Text(lines[1], "entry"), "../evil.swf");
        EXPECT_EQ(Text(lines[1], "reason"), "the entry's path leaves the archive");
        EXPECT_EQ(Text(lines[2], "entry"), "outro");
        EXPECT_TRUE(files::Exists(folder / "out/pack/games/intro.mp3"));
        EXPECT_TRUE(files::Exists(folder / "out/pack/outro.mp3"));
        EXPECT_FALSE(files::Exists(folder / "evil.mp3"));
        EXPECT_FALSE(files::Exists(folder / "out/evil.mp3"));
        EXPECT_NE(run.err.find(name + " \u203A ../evil.swf: Rejected"), std::string::npos)
            << run.err;

        // info reads each entry in place and says where it is.
        const test::CliResult info = RunCli({"info", "--json", name}, folder.path());
        EXPECT_EQ(info.status, 1);
        const std::vector<JsonValue> described = JsonLines(info.out);
        ASSERT_EQ(described.size(), 3u);
        EXPECT_EQ(Text(described[0], "entry"), "games/intro.swf");
        EXPECT_EQ(Text(described[0], "container"), "archive");
        EXPECT_EQ(Text(described[0], "source"), folder / name);
        EXPECT_EQ(described[0].Find("sounds")->items.size(), 1u);
        EXPECT_EQ(Text(described[1], "status"), "rejected");
        EXPECT_EQ(Text(described[1], "entry"), "../evil.swf");
        EXPECT_EQ(Text(described[2], "entry"), "outro");

        const test::CliResult again = RunCli(arguments, folder.path());
        EXPECT_NE(again.err.find("0 converted, 0 partial, 2 skipped, 0 failed, 1 rejected"),
            std::string::npos)
            << again.err;
        EXPECT_FALSE(files::Exists(folder / "out/pack/games/intro_1.mp3"));
    }
}

// Beside the archive, an existing folder of its name takes the outputs
// under the usual never-overwrite naming.
TEST(ContainerCliTest, AnArchivesFolderKeepsWhatItHolds)
{
    TempFolder folder;
    ASSERT_TRUE(test::WriteArchive(
        folder / "pack.zip", test::ArchiveFormat::Zip, {{"intro.swf", Movie(100)}}));
    ASSERT_TRUE(files::CreateFolder(folder / "pack"));
    folder.WriteFile("pack/intro.mp3", {42});
    const test::CliResult run = RunCli({"convert", "pack.zip"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadWholeFile(folder / "pack/intro.mp3"), Bytes{42});
    EXPECT_TRUE(files::Exists(folder / "pack/intro_001.mp3"));
}

// An entry that inflates to far more than a source may hold is refused
// once the bound is reached, and the rest of the archive converts.
TEST(ContainerCliTest, AnArchiveBombIsRefusedAndTheRestConverts)
{
    TempFolder folder;
    test::FixtureEntry bomb{"bomb.swf", test::BytesOf("FWS"), 600ull << 20};
    bomb.stateSize = false;
    ASSERT_TRUE(test::WriteArchive(folder / "bomb.zip", test::ArchiveFormat::Zip,
        {bomb, {"fake.swf", test::BytesOf("no movie at all")}, {"fine.swf", Movie(100)}}));
    const test::CliResult run = RunCli({"convert", "--json", "bomb.zip"}, folder.path());
    EXPECT_EQ(run.status, 1);
    const std::vector<JsonValue> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out << run.err;
    // Refused by the size its listing states, or when it grows past it.
    EXPECT_NE(Text(lines[0], "status"), "converted");
    EXPECT_NE(Text(lines[0], "reason").find("512 MiB"), std::string::npos)
        << Text(lines[0], "reason");
    // An entry named as a movie that is none is refused as such a file is.
    EXPECT_EQ(Text(lines[1], "status"), "rejected");
    EXPECT_EQ(Text(lines[1], "reason"), "not a SWF movie");
    EXPECT_EQ(Text(lines[2], "status"), "converted");
}

} // namespace
} // namespace wavelory
