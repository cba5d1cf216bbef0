#include "core/merge/MergeMp3Files.h"

#include "core/common/File.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::ReadWholeFile;
using test::TempFolder;

// Bytes that differ from one file to the next and along each file, so that
// a reordered, repeated or shifted block shows.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(MergeMp3FilesTest, JoinsInOrderAndReplacesAnOldOutput)
{
    TempFolder folder;
    const std::vector<std::uint8_t> a = Pattern(1000, 1);
    const std::vector<std::uint8_t> b = Pattern(2000, 2);
    const std::string output =
        folder.WriteFile("out.mp3", Pattern(5000, 9)); // longer than the join
    ASSERT_TRUE(MergeMp3Files({folder.WriteFile("a.mp3", a), folder.WriteFile("empty.mp3", {}),
                                  folder.WriteFile("b.mp3", b)},
        output));
    const std::vector<std::uint8_t> merged = ReadWholeFile(output);
    EXPECT_EQ(merged.size(), 3000u);
    EXPECT_EQ(merged, Joined({a, b}));
}

TEST(MergeMp3FilesTest, InputsLongerThanTheCopyBufferStayWhole)
{
    // Sizes either side of several 512 KiB blocks, so that the last block of
    // each input is partial and the buffer is reused across inputs.
    TempFolder folder;
    const std::vector<std::uint8_t> a = Pattern(3 * 524288 + 17, 3);
    const std::vector<std::uint8_t> b = Pattern(524288, 4);
    const std::vector<std::uint8_t> c = Pattern(5, 5);
    ASSERT_TRUE(MergeMp3Files(
        {folder.WriteFile("a.mp3", a), folder.WriteFile("b.mp3", b), folder.WriteFile("c.mp3", c)},
        folder / "out.mp3"));
    EXPECT_EQ(ReadWholeFile(folder / "out.mp3"), Joined({a, b, c}));
}

// An ID3v2.3 tag with one TIT2 frame ("Intro").
const std::vector<std::uint8_t> kId3v2 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 16, 'T', 'I', 'T', '2',
    0, 0, 0, 6, 0, 0, 0, 'I', 'n', 't', 'r', 'o'};

std::vector<std::uint8_t> Id3v1()
{
    std::vector<std::uint8_t> tag = {'T', 'A', 'G'};
    tag.resize(128, ' ');
    return tag;
}

// The samples per channel of back-to-back layer III frames.
std::uint64_t SamplesOf(const std::vector<std::uint8_t>& frames)
{
    const test::Mp3Walk walk = test::WalkMp3Frames(frames);
    EXPECT_EQ(walk.error, "");
    std::uint64_t samples = 0;
    for (const test::Mp3FrameHeader& frame : walk.frames)
        samples += frame.version == 1 ? 1152 : 576;
    return samples;
}

// An input's leading ID3v2 tag and its Info frame are left out, whether it
// comes first or later; what follows its audio stays, and the join decodes
// as one stream of every input's sound frames.
TEST(MergeMp3FilesTest, LeadingTagsAndInfoFramesAreLeftOut)
{
    TempFolder folder;
    const std::vector<std::int16_t> tone = test::Sines(4410, 2, 44100, {440, 660});
    ASSERT_TRUE(test::WriteMp3(folder / "lame.mp3", tone, 2, 44100, 128));
    const std::vector<std::uint8_t> frames = ReadWholeFile(folder / "lame.mp3");
    const std::vector<std::uint8_t> withInfo = test::Mp3WithInfoFrame(tone, 2, 44100, 128);
    // The Info frame, then the same sound frames as without it.
    ASSERT_GT(withInfo.size(), frames.size());
    const std::size_t infoLength = withInfo.size() - frames.size();
    ASSERT_EQ(std::vector<std::uint8_t>(
                  withInfo.begin() + static_cast<std::ptrdiff_t>(infoLength), withInfo.end()),
        frames);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> kept; // what the join takes of it
    };
    const std::vector<Case> cases = {
        {"an ID3v2 tag", Joined({kId3v2, frames}), frames},
        {"two stacked ID3v2 tags", Joined({kId3v2, kId3v2, frames}), frames},
        {"an Info frame", withInfo, frames},
        {"an ID3v2 tag and an Info frame", Joined({kId3v2, withInfo}), frames},
        {"an ID3v2 tag ahead and an ID3v1 tag behind", Joined({kId3v2, frames, Id3v1()}),
            Joined({frames, Id3v1()})},
    };
    for (const Case& c : cases) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (first ? ", first" : ", later"));
            const std::string plain = folder.WriteFile("plain.mp3", frames);
            const std::string tagged = folder.WriteFile("tagged.mp3", c.file);
            const std::vector<std::string> inputs =
                first ? std::vector{tagged, plain} : std::vector{plain, tagged};
            ASSERT_TRUE(MergeMp3Files(inputs, folder / "out.mp3"));

            const std::vector<std::uint8_t> joined = ReadWholeFile(folder / "out.mp3");
            EXPECT_EQ(joined, first ? Joined({c.kept, frames}) : Joined({frames, c.kept}));
            const std::optional<test::ReferenceDecoding> decoded =
                test::DecodeMp3WithMpg123(joined);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->sampleCount, 2 * SamplesOf(frames));
            EXPECT_EQ(decoded->sampleRate, 44100u);
            EXPECT_EQ(decoded->channels, 2u);
        }
    }
}

// Only a whole tag or Info frame at the very start is left out: one that
// a wrong length makes run past the end, or one met later, stays.
TEST(MergeMp3FilesTest, OtherTagsAndInfoFramesStay)
{
    TempFolder folder;
    const std::vector<std::int16_t> tone = test::Sines(4410, 2, 44100, {440, 660});
    ASSERT_TRUE(test::WriteMp3(folder / "lame.mp3", tone, 2, 44100, 128));
    const std::vector<std::uint8_t> frames = ReadWholeFile(folder / "lame.mp3");
    const std::vector<std::uint8_t> withInfo = test::Mp3WithInfoFrame(tone, 2, 44100, 128);
    ASSERT_FALSE(withInfo.empty());
    std::vector<std::uint8_t> tooLong = kId3v2;
    tooLong[6] = 0x7F; // a tag of about 256 MiB

    const std::vector<std::vector<std::uint8_t>> files = {
        Joined({tooLong, frames}), Joined({frames, kId3v2, frames}), Joined({frames, withInfo}),
        std::vector<std::uint8_t>(withInfo.begin(), withInfo.begin() + 20), // cut short
    };
    for (const std::vector<std::uint8_t>& file : files) {
        const std::string path = folder.WriteFile("in.mp3", file);
        ASSERT_TRUE(MergeMp3Files({path, path}, folder / "out.mp3"));
        EXPECT_EQ(ReadWholeFile(folder / "out.mp3"), Joined({file, file}));
    }
}

TEST(MergeMp3FilesTest, FailuresLeaveNoOutput)
{
    // Reading this process's memory at address 0 fails with EIO: a regular
    // file that opens and then cannot be read, whoever runs the tests.
    const std::string unreadable = "/proc/self/mem";
    {
        std::optional<File> probe = File::OpenForReading(unreadable);
        ASSERT_TRUE(probe);
        std::uint8_t byte = 0;
        ASSERT_FALSE(probe->Read(&byte, 1)) << unreadable << " reads here";
    }

    struct Case {
        const char* name;
        std::vector<std::string> inputs; // names in the folder, or absolute paths
        bool oldOutput; // an output exists beforehand
    };
    const std::vector<Case> cases = {
        {"no inputs", {}, false},
        {"a missing input after a good one", {"a.mp3", "missing.mp3"}, true},
        {"a folder as input", {"a.mp3", "sub"}, false},
        {"a read error after a good input", {"a.mp3", unreadable, "b.mp3"}, true},
        // Created by the merge under an input's name: reading it back while
        // writing it would never end.
        {"the output among the inputs before it exists", {"a.mp3", "out.mp3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::vector<std::uint8_t> a = Pattern(1000, 1);
        folder.WriteFile("a.mp3", a);
        folder.WriteFile("b.mp3", Pattern(2000, 2));
        std::filesystem::create_directory(folder / "sub");
        if (c.oldOutput) {
            folder.WriteFile("out.mp3", Pattern(10, 3));
        }
        std::vector<std::string> inputs;
        for (const std::string& name : c.inputs)
            inputs.push_back(name.front() == '/' ? name : folder / name);

        EXPECT_FALSE(MergeMp3Files(inputs, folder / "out.mp3"));
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"a.mp3", "b.mp3", "sub"}));
        EXPECT_EQ(ReadWholeFile(folder / "a.mp3"), a);
    }

    TempFolder folder;
    EXPECT_FALSE(MergeMp3Files({folder.WriteFile("a.mp3", Pattern(10, 1))}, folder / "no/out.mp3"));
    EXPECT_EQ(folder.List(), std::vector<std::string>{"a.mp3"});
}

TEST(MergeMp3FilesTest, RefusesAnOutputThatIsAnInput)
{
    TempFolder folder;
    const std::vector<std::uint8_t> a = Pattern(1000, 1);
    const std::vector<std::uint8_t> b = Pattern(2000, 2);
    const std::string pathA = folder.WriteFile("a.mp3", a);
    const std::string pathB = folder.WriteFile("b.mp3", b);
    std::filesystem::create_symlink(pathB, folder / "link.mp3");
    std::filesystem::create_hard_link(pathB, folder / "hard.mp3");

    for (const std::string& output :
        {pathB, folder.path() + "/./b.mp3", folder / "link.mp3", folder / "hard.mp3"}) {
        SCOPED_TRACE(output);
        EXPECT_FALSE(MergeMp3Files({pathA, pathB}, output));
        EXPECT_EQ(ReadWholeFile(pathA), a);
        EXPECT_EQ(ReadWholeFile(pathB), b);
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.mp3"));
    }
}

} // namespace
} // namespace wavelory
