#include "core/common/File.h"
#include "core/flv/FlvFile.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::RecordingProgress;
using test::TempFolder;

constexpr test::SoundFormat kMp3Format{2, 3, true, true};

Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// `bytes` with another data offset in the header.
Bytes WithDataOffset(Bytes bytes, std::uint32_t offset)
{
    for (int i = 0; i < 4; ++i)
        bytes[5 + i] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
    return bytes;
}

// Loads and walks the file, as a conversion does before transcoding.
void Walk(FlvFile& flv, const std::string& path, ProgressSink& progress)
{
    ASSERT_TRUE(flv.Load(path, false));
    flv.WalkTags(progress);
}

TEST(FlvLoadTest, AcceptsOnlyTheFlvSignature)
{
    TempFolder folder;
    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
    } cases[] = {
        {"header only", FlvBuilder().bytes(), true},
        {"exactly nine bytes", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}, true},
        {"lower-case signature", {'f', 'l', 'v', 1, 5, 0, 0, 0, 9}, false},
        {"eight bytes", {'F', 'L', 'V', 1, 5, 0, 0, 0}, false},
        {"empty", {}, false},
        {"a SWF", {'F', 'W', 'S', 10, 21, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const std::string path = folder.WriteFile("clip.flv", c.bytes);
        for (const bool headerOnly : {true, false}) {
            FlvFile flv;
            EXPECT_EQ(flv.Load(path, headerOnly), c.loads) << c.name << " " << headerOnly;
        }
    }
    FlvFile flv;
    EXPECT_FALSE(flv.Load(folder / "missing.flv", true));
}

TEST(FlvLoadTest, HeaderLoadReadsVersionSizeAndFirstTag)
{
    TempFolder folder;
    const Bytes bytes = FlvBuilder(7, 12).Video(100).bytes();
    const std::string path = folder.WriteFile("clip.flv", bytes);
    FlvFile flv;
    ASSERT_TRUE(flv.Load(path, true));
    EXPECT_EQ(flv.version(), 7);
    EXPECT_EQ(flv.size(), bytes.size());
    EXPECT_EQ(flv.firstTag(), 16u);
    // Nothing is chosen for the outputs of a file that is only probed.
    EXPECT_EQ(flv.basePath(), "");
}

// Files with no audio to extract: the walk ends quietly with no output and
// no file, whatever the header or the tags say.
TEST(FlvWalkTest, FilesWithoutAudioLeaveNothing)
{
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"nine bytes", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}},
        {"video and script tags",
            FlvBuilder().Tag(test::kFlvScript, Pattern(40, 1)).Video(300).Video(5).bytes()},
        {"data offset past the end",
            WithDataOffset(FlvBuilder().Audio(kMp3Format, Pattern(8, 1)).bytes(), 0xFFFFFFF0)},
        {"a tag header cut short", FlvBuilder().Raw({8, 0, 0}).bytes()},
        // A tag with no data has no sound-information byte; the video tag
        // that follows must not be read as one.
        {"an empty audio tag", FlvBuilder().Tag(test::kFlvAudio, {}).Video(30).bytes()},
        {"an audio tag cut off",
            FlvBuilder().Raw({8, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0x2F}).bytes()},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.WriteFile("clip.flv", c.bytes);
        FlvFile flv;
        RecordingProgress progress;
        Walk(flv, path, progress);
        EXPECT_EQ(flv.outputPath(), "") << c.name;
        EXPECT_EQ(flv.outputKind(), FlvFile::OutputKind::None) << c.name;
        EXPECT_EQ(folder.List(), std::vector<std::string>{"clip.flv"}) << c.name;
        // Positions never pass the end of the file.
        ASSERT_FALSE(progress.stages.empty());
        for (const std::uint64_t position : progress.stages.back().positions)
            EXPECT_LE(position, c.bytes.size()) << c.name;
    }
}

TEST(FlvWalkTest, ReportsTheNextTagAfterEveryTag)
{
    TempFolder folder;
    const Bytes bytes = FlvBuilder().Video(10).Audio(kMp3Format, Pattern(20, 3)).Video(5).bytes();
    const std::string path = folder.WriteFile("clip.flv", bytes);
    FlvFile flv;
    RecordingProgress progress;
    Walk(flv, path, progress);
    ASSERT_EQ(progress.stages.size(), 1u);
    const std::vector<std::uint64_t> expected{13, 13 + 25, 13 + 25 + 36, bytes.size()};
    EXPECT_EQ(progress.stages[0].positions, expected);
}

// The first audio tag decides the stream: later tags are routed the same
// way whatever they claim, and a cut last tag is left out.
TEST(FlvWalkTest, FirstAudioTagDecidesAndACutTagIsLeftOut)
{
    TempFolder folder;
    const Bytes a = Pattern(30, 1);
    const Bytes b = Pattern(40, 2);
    FlvBuilder builder;
    builder.Audio(kMp3Format, a).Video(20).Audio({5, 0, false, false}, b);
    builder.Raw({8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x2F, 1, 2}); // claims 256 bytes
    const std::string path = folder.WriteFile("clip.flv", builder.bytes());
    FlvFile flv;
    RecordingProgress progress;
    Walk(flv, path, progress);
    EXPECT_EQ(flv.outputPath(), folder / "clip.mp3");
    EXPECT_EQ(flv.outputKind(), FlvFile::OutputKind::Mp3);
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(test::ReadWholeFile(flv.outputPath()), expected);
}

TEST(FlvWalkTest, CancelStopsTheWalkAndFinishesTheOutput)
{
    TempFolder folder;
    FlvBuilder builder;
    for (int i = 0; i < 10; ++i)
        builder.Audio(kMp3Format, Pattern(10, static_cast<std::uint8_t>(i)));
    const std::string path = folder.WriteFile("clip.flv", builder.bytes());
    FlvFile flv;
    RecordingProgress progress;
    progress.CancelAfter(4); // the first report, then three tags
    Walk(flv, path, progress);
    EXPECT_EQ(progress.stages.back().positions.size(), 4u);
    EXPECT_EQ(test::ReadWholeFile(flv.outputPath()).size(), 30u);
}

// Offsets are 64-bit: a sound after the first 4 GiB of a video is found.
// The file is sparse, so it costs no disk space.
TEST(FlvWalkTest, FindsAudioBeyondFourGigabytes)
{
    TempFolder folder;
    const std::string path = folder / "long.flv";
    std::optional<File> file = File::CreateOrReplace(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(FlvBuilder().bytes().data(), 13));
    // Video tags of 16 MiB - 1 bytes each, headers only; the data is a hole.
    constexpr std::uint32_t kVideoData = 0xFFFFFF;
    std::uint64_t offset = 13;
    while (offset < (std::uint64_t{1} << 32) + 1000) {
        const std::uint8_t header[11] = {9, 0xFF, 0xFF, 0xFF};
        ASSERT_TRUE(file->WriteAt(offset, header, sizeof header));
        offset += 11 + kVideoData + 4;
    }
    const Bytes audio = FlvBuilder().Audio(kMp3Format, Pattern(50, 9)).bytes();
    ASSERT_TRUE(file->WriteAt(offset, audio.data() + 13, audio.size() - 13));
    file->Close();

    FlvFile flv;
    RecordingProgress progress;
    Walk(flv, path, progress);
    EXPECT_EQ(test::ReadWholeFile(flv.outputPath()), Pattern(50, 9));
    EXPECT_EQ(progress.stages.back().positions.back(), offset + audio.size() - 13);
}

} // namespace
} // namespace wavelory
