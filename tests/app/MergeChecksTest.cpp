/*
 * Tests the checks made before joining extracted sounds: the first input missing from disk,
 * whether inputs disagree on rate, channels or bits and which ones do, whether a chosen output is
 * one of the inputs, and a free output name beside the first input. The tests that look at the
 * disk write real files in a TempFolder.
 */
#include "app/MergeChecks.h"

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Builds an on-disk 16-bit MP3 record with the given path, rate and channels; tests that need
// other bits set them afterwards.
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
    // A link to b lets the output check be seen to follow a link to the input it names.
    std::filesystem::create_symlink(b, folder / "link.mp3");

    const std::vector<ExtractedSound> same = {Mp3(a, 44100), Mp3(b, 44100)};
    EXPECT_EQ(FirstMissingMergeInput(same), std::nullopt);
    // Neither x nor y exists; the first missing one in list order is returned, whatever the rate.
    EXPECT_EQ(FirstMissingMergeInput(std::vector<ExtractedSound>(
                  {Mp3(a, 1), Mp3(folder / "x", 1), Mp3(folder / "y", 1)})),
        folder / "x");

    EXPECT_FALSE(MergeParametersDiffer(same));
    EXPECT_TRUE(MergeParametersDiffer(std::vector<ExtractedSound>({Mp3(a, 44100), Mp3(b, 22050)})));
    EXPECT_TRUE(
        MergeParametersDiffer(std::vector<ExtractedSound>({Mp3(a, 44100), Mp3(b, 44100, 1)})));

    EXPECT_TRUE(MergeOutputIsInput(b, same));
    EXPECT_TRUE(MergeOutputIsInput(folder / "link.mp3", same));
    // B.mp3 differs from b.mp3 only in case and does not exist, so it is not taken for an input.
    EXPECT_FALSE(MergeOutputIsInput(folder / "B.mp3", same));
    EXPECT_FALSE(MergeOutputIsInput(folder / "new.mp3", same));
}

// Each file that differs from what most files share is named with what
// differs, in the order of the list.
TEST(MergeChecksTest, TheDifferencesNameEachFileThatDiffersFromTheMost)
{
    // Paths under /music are never written; only the parameters are compared, and each line shows
    // just the file name.
    const auto mp3 = [](const char* name, std::uint32_t rate, std::uint16_t channels,
                         std::uint16_t bits = 16) {
        ExtractedSound sound = Mp3(std::string("/music/") + name, rate, channels);
        sound.bitsPerSample = bits;
        return sound;
    };
    // Rates show in kHz with one decimal, so 22050 reads 22.1. When two rates would read alike, as
    // 44100 and 44110 both at 44.1, both show in Hz. Mono and Stereo name one and two channels,
    // and other counts show their number.
    const struct {
        const char* name;
        std::vector<ExtractedSound> inputs;
        std::vector<std::string> lines;
    } cases[] = {
        {"alike", {mp3("a.mp3", 44100, 2), mp3("b.mp3", 44100, 2)}, {}},
        {"one file", {mp3("a.mp3", 22050, 1)}, {}},
        {"none", {}, {}},
        {"the first differs from the rest",
            {mp3("a.mp3", 22050, 1), mp3("b.mp3", 44100, 2), mp3("c.mp3", 44100, 2)},
            {"a.mp3: 22.1 kHz, Mono (the others: 44.1 kHz, Stereo)"}},
        {"only what differs is named",
            {mp3("a.mp3", 44100, 2), mp3("b.mp3", 44100, 1), mp3("c.mp3", 32000, 2),
                mp3("d.mp3", 44100, 2, 8)},
            {"b.mp3: Mono (the others: Stereo)", "c.mp3: 32.0 kHz (the others: 44.1 kHz)",
                "d.mp3: 8 bits (the others: 16 bits)"}},
        {"as many of each: the first file's set is the others'",
            {mp3("a.mp3", 22050, 2), mp3("b.mp3", 44100, 2), mp3("c.mp3", 44100, 2),
                mp3("d.mp3", 22050, 2)},
            {"b.mp3: 44.1 kHz (the others: 22.1 kHz)", "c.mp3: 44.1 kHz (the others: 22.1 kHz)"}},
        {"rates that read alike in kHz",
            {mp3("a.mp3", 44100, 2), mp3("b.mp3", 44100, 2), mp3("c.mp3", 44110, 6)},
            {"c.mp3: 44110 Hz, 6 channels (the others: 44100 Hz, 2 channels)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeParameterDifferences(c.inputs), c.lines);
        // MergeParametersDiffer must agree with whether any line is produced, even for none or one
        // input.
        EXPECT_EQ(MergeParametersDiffer(c.inputs), !c.lines.empty());
    }
}

// The joined file is suggested a name of its own beside the first input:
// after the input's name, numbered past the names taken.
TEST(MergeChecksTest, TheSuggestedOutputIsAFreeNameBesideTheFirstInput)
{
    test::TempFolder folder;
    const std::string lesson = folder.WriteFile("lesson.mp3", {1});
    // The first free name is sought from the start: with only _1 taken, the unnumbered name is
    // still free and is chosen.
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
        // A fresh folder per case keeps the names taken by one case out of the next.
        test::TempFolder other;
        const std::string input = other.WriteFile("lesson.mp3", {1});
        for (const std::string& name : c.taken)
            other.WriteFile(name, {2});
        EXPECT_EQ(SuggestedMergeOutput(input), other / c.suggested) << c.suggested;
    }
    // A folder, or a link to nowhere, takes the name as a file would.
    std::filesystem::create_directory(folder / "lesson_merged.mp3");
    std::filesystem::create_symlink(folder / "gone.mp3", folder / "lesson_merged_1.mp3");
    // The folder takes lesson_merged and the dangling link takes _1, so _2 is the first free name.
    EXPECT_EQ(SuggestedMergeOutput(lesson), folder / "lesson_merged_2.mp3");
}

} // namespace
} // namespace wavelory
