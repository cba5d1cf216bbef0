#include "app/MergeChecks.h"

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

ExtractedSound Mp3(const std::string& path, std::uint32_t rate, std::uint16_t channels = 2)
{
    ExtractedSound sound;
    sound.path = path;
    sound.sampleRate = rate;
    sound.channels = channels;
    sound.bitsPerSample = 16;
    sound.format = OutputFormat::Mp3;
    sound.onDisk = true;
    return sound;
}

TEST(MergeChecksTest, MissingFilesDifferentParametersAndOutputsAmongInputs)
{
    test::TempFolder folder;
    const std::string a = folder.WriteFile("a.mp3", {1});
    const std::string b = folder.WriteFile("b.mp3", {2});
    std::filesystem::create_symlink(b, folder / "link.mp3");

    const std::vector<ExtractedSound> same = {Mp3(a, 44100), Mp3(b, 44100)};
    EXPECT_EQ(FirstMissingMergeInput(same), std::nullopt);
    EXPECT_EQ(FirstMissingMergeInput(std::vector<ExtractedSound>(
                  {Mp3(a, 1), Mp3(folder / "x", 1), Mp3(folder / "y", 1)})),
        folder / "x");

    EXPECT_FALSE(MergeParametersDiffer(same));
    EXPECT_TRUE(MergeParametersDiffer(std::vector<ExtractedSound>({Mp3(a, 44100), Mp3(b, 22050)})));
    EXPECT_TRUE(
        MergeParametersDiffer(std::vector<ExtractedSound>({Mp3(a, 44100), Mp3(b, 44100, 1)})));

    EXPECT_TRUE(MergeOutputIsInput(b, same));
    EXPECT_TRUE(MergeOutputIsInput(folder / "link.mp3", same));
    EXPECT_FALSE(MergeOutputIsInput(folder / "B.mp3", same));
    EXPECT_FALSE(MergeOutputIsInput(folder / "new.mp3", same));
}

// The joined file is suggested a name of its own beside the first input:
// after the input's name, numbered past the names taken.
TEST(MergeChecksTest, TheSuggestedOutputIsAFreeNameBesideTheFirstInput)
{
    test::TempFolder folder;
    const std::string lesson = folder.WriteFile("lesson.mp3", {1});
    const struct {
        std::vector<std::string> taken;
        const char* suggested;
    } cases[] = {
        {{}, "lesson_merged.mp3"},
        {{"lesson_merged.mp3"}, "lesson_merged_1.mp3"},
        {{"lesson_merged.mp3", "lesson_merged_1.mp3"}, "lesson_merged_2.mp3"},
        {{"lesson_merged_1.mp3"}, "lesson_merged.mp3"},
    };
    for (const auto& c : cases) {
        test::TempFolder other;
        const std::string input = other.WriteFile("lesson.mp3", {1});
        for (const std::string& name : c.taken)
            other.WriteFile(name, {2});
        EXPECT_EQ(SuggestedMergeOutput(input), other / c.suggested) << c.suggested;
    }
    // A folder, or a link to nowhere, takes the name as a file would.
    std::filesystem::create_directory(folder / "lesson_merged.mp3");
    std::filesystem::create_symlink(folder / "gone.mp3", folder / "lesson_merged_1.mp3");
    EXPECT_EQ(SuggestedMergeOutput(lesson), folder / "lesson_merged_2.mp3");
}

} // namespace
} // namespace wavelory
