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

} // namespace
} // namespace wavelory
