/*
 * Tests FlvFile::Convert from an FLV file to a WAV or MP3 output. It checks the output's name, the
 * progress stages and captions, and the format read back from the result. Stream copies are kept
 * as they are, while extracted files that need transcoding are converted and then deleted. Every
 * failure or cancel leaves the folder with only the source. When the source's folder cannot take
 * files, the base path falls back to the configured output places.
 */
#include "core/common/FileSystem.h"
#include "core/flv/FlvFile.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::RecordingProgress;
using test::SoundFormat;
using test::TempFolder;

// Codec 2 (MP3), rate field 2 (22050 Hz), 16-bit, mono.
constexpr SoundFormat kMp3Format{2, 2, true, false};

// Two seconds of a 22050 Hz mono tone as MP3 frames, split into tags of
// about 400 bytes.
FlvBuilder Mp3Flv()
{
    TempFolder scratch;
    const std::string mp3 = scratch / "tone.mp3";
    // 44100 samples at 22050 Hz make two seconds, matching the sample counts the tests expect.
    EXPECT_TRUE(test::WriteMp3(mp3, test::Sines(44100, 1, 22050, {440}), 1, 22050, 64));
    const Bytes frames = test::ReadWholeFile(mp3);
    FlvBuilder builder;
    // 400-byte cuts ignore MP3 frame boundaries, so frames span tags. The 50-byte video tag after
    // each chunk must be skipped by the walk.
    for (std::size_t at = 0; at < frames.size(); at += 400) {
        const std::size_t end = std::min(frames.size(), at + 400);
        builder.Audio(kMp3Format, Bytes(frames.begin() + at, frames.begin() + end)).Video(50);
    }
    return builder;
}

// Real LC AAC, the raw frames of its ADTS stream carried in AAC packets.
FlvBuilder AacFlv()
{
    test::AdtsToneOptions options;
    options.frequencies = {440.0, 660.0};
    const test::AdtsTone tone = test::EncodeAdtsTone(options);
    FlvBuilder builder;
    builder.AacSequenceHeader({0x12, 0x10}); // LC, 44100 Hz, stereo
    std::size_t at = 0;
    // The loop runs only while a whole 7-byte ADTS header is left.
    while (at + 7 <= tone.stream.size()) {
        // The 13-bit ADTS frame length (header included) spans the low 2 bits of byte 3, all of
        // byte 4 and the top 3 bits of byte 5.
        const std::size_t length =
            (tone.stream[at + 3] & 3u) << 11 | tone.stream[at + 4] << 3 | tone.stream[at + 5] >> 5;
        // Only the payload after the 7-byte header goes into the packet, since FlvFile writes its
        // own ADTS headers.
        builder.AacRaw(Bytes(tone.stream.begin() + at + 7, tone.stream.begin() + at + length));
        at += length;
    }
    return builder;
}

std::vector<std::string> Captions(const RecordingProgress& progress)
{
    // Captions set directly come first and stage captions after them, so the list's order does not
    // follow the order of the calls.
    std::vector<std::string> captions = progress.captions;
    for (const auto& stage : progress.stages)
        captions.push_back(stage.caption);
    return captions;
}

TEST(FlvConversionTest, Mp3StaysAsCopiedWhenMp3IsWanted)
{
    TempFolder folder;
    const std::string source = folder.WriteFile("clip.flv", Mp3Flv().bytes());
    FlvFile flv;
    RecordingProgress progress;
    ASSERT_TRUE(flv.Convert(source, OutputFormat::Mp3, progress));
    EXPECT_EQ(flv.outputPath(), folder / "clip.mp3");
    EXPECT_EQ(Captions(progress), (std::vector<std::string>{"Loading FLV...", "Decoding FLV..."}));
    // The first stage's total is the size of the source file in bytes.
    EXPECT_EQ(progress.stages[0].total, test::ReadWholeFile(source).size());
    // Read back from the file: 22050 Hz, 16-bit, two whole seconds.
    EXPECT_EQ(flv.sampleRate(), 22050u);
    EXPECT_EQ(flv.bitsPerSample(), 16);
    EXPECT_EQ(flv.channels(), 1);
    EXPECT_EQ(flv.sampleCount(), 2u * 22050);
    // With MP3 wanted and MP3 in the tags, the copy is the result, so no conversion stage runs and
    // no other file is left.
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"clip.flv", "clip.mp3"}));
}

TEST(FlvConversionTest, ExtractedFilesAreTranscodedAndDeleted)
{
    const Bytes nellymoser = test::AudibleNellymoserBlocks(64 * 250, 3); // 4 s at 16 kHz
    // 44100 bytes of 8-bit samples at the 22050 Hz rate field are two seconds; 128 is the 8-bit
    // midpoint.
    const Bytes pcm(22050 * 2, 128); // two seconds of 8-bit silence
    const struct {
        const char* name;
        Bytes flv;
        OutputFormat target;
        const char* output;
        std::vector<std::string> stages;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t count;
    } cases[] = {
        {"Nellymoser to WAV", FlvBuilder().Audio({4, 0, false, false}, nellymoser).bytes(),
            OutputFormat::Wav, "clip.wav", {"Decoding FLV..."}, 16000, 1, 4 * 16000},
        {"AAC to WAV", AacFlv().bytes(), OutputFormat::Wav, "clip.wav",
            {"Decoding FLV...", "Converting to WAV..."}, 44100, 2, 0},
        {"AAC to MP3", AacFlv().bytes(), OutputFormat::Mp3, "clip.mp3",
            {"Decoding FLV...", "Converting to MP3..."}, 44100, 2, 0},
        {"MP3 to WAV", Mp3Flv().bytes(), OutputFormat::Wav, "clip.wav",
            {"Decoding FLV...", "Converting to WAV..."}, 22050, 1, 2 * 22050},
        {"PCM to MP3", FlvBuilder().Audio({0, 2, false, false}, pcm).bytes(), OutputFormat::Mp3,
            "clip.mp3", {"Decoding FLV...", "Converting to MP3..."}, 22050, 1, 2 * 22050},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string source = folder.WriteFile("clip.flv", c.flv);
        FlvFile flv;
        RecordingProgress progress;
        ASSERT_TRUE(flv.Convert(source, c.target, progress)) << c.name;
        EXPECT_EQ(flv.outputPath(), folder / c.output) << c.name;
        // The intermediate file extracted before transcoding must be gone, leaving only the source
        // and the output.
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"clip.flv", c.output})) << c.name;
        std::vector<std::string> stages;
        for (const auto& stage : progress.stages)
            stages.push_back(stage.caption);
        // Nellymoser decodes straight to WAV, so it is the only case with no conversion stage.
        EXPECT_EQ(stages, c.stages) << c.name;
        EXPECT_EQ(flv.sampleRate(), c.rate) << c.name;
        EXPECT_EQ(flv.bitsPerSample(), 16) << c.name;
        EXPECT_EQ(flv.channels(), c.channels) << c.name;
        // Whole seconds times the rate (the AAC tone lasts a fraction of one).
        EXPECT_EQ(flv.sampleCount(), c.count) << c.name;
    }
}

TEST(FlvConversionTest, FinalNameSkipsExistingFiles)
{
    TempFolder folder;
    const std::string source = folder.WriteFile("clip.flv", Mp3Flv().bytes());
    folder.WriteFile("clip.wav", {1, 2, 3});
    FlvFile flv;
    NullProgressSink progress;
    ASSERT_TRUE(flv.Convert(source, OutputFormat::Wav, progress));
    // clip.wav is taken, so the final output becomes clip_1.wav while the existing file keeps its
    // three bytes.
    EXPECT_EQ(flv.outputPath(), folder / "clip_1.wav");
    EXPECT_EQ(test::ReadWholeFile(folder / "clip.wav"), (Bytes{1, 2, 3}));
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"clip.flv", "clip.wav", "clip_1.wav"}));
}

// Every failure, cancels included, leaves the folder as it was.
TEST(FlvConversionTest, FailuresLeaveNothingBehind)
{
    FlvBuilder garbage;
    // 3000 bytes of 0x55 marked as MP3 contain nothing an MP3 decoder can use.
    garbage.Audio(kMp3Format, Bytes(3000, 0x55));
    const Bytes longMp3 = Mp3Flv().bytes();
    // Reports of the walk, so that a cancel can land in the transcode after it.
    std::size_t walkReports = 0;
    {
        TempFolder folder;
        FlvFile flv;
        RecordingProgress progress;
        ASSERT_TRUE(
            flv.Convert(folder.WriteFile("clip.flv", longMp3), OutputFormat::Wav, progress));
        // A successful run counts the walk's reports, so that a cancel after walkReports + 5 lands
        // in the transcode. The next assertion makes sure that stage reports often enough to reach
        // it.
        walkReports = progress.stages.at(0).positions.size();
        ASSERT_GT(progress.stages.at(1).positions.size(), 10u);
    }
    const struct {
        const char* name;
        Bytes flv;
        OutputFormat target;
        std::size_t cancelAfter; // 0: never
    } cases[] = {
        {"not an FLV", {'F', 'L', 'X', 1, 5, 0, 0, 0, 9}, OutputFormat::Mp3, 0},
        {"video only", FlvBuilder().Video(100).Video(30).bytes(), OutputFormat::Mp3, 0},
        {"unsupported codec", FlvBuilder().Audio({11, 0, true, false}, {1, 2}).bytes(),
            OutputFormat::Wav, 0},
        {"MP3 that does not decode", garbage.bytes(), OutputFormat::Wav, 0},
        {"cancel while decoding", longMp3, OutputFormat::Mp3, 5},
        {"cancel while transcoding", longMp3, OutputFormat::Wav, walkReports + 5},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string source = folder.WriteFile("clip.flv", c.flv);
        FlvFile flv;
        RecordingProgress progress;
        // A count of 0 means the sink never asks to cancel.
        if (c.cancelAfter != 0)
            progress.CancelAfter(c.cancelAfter);
        EXPECT_FALSE(flv.Convert(source, c.target, progress)) << c.name;
        // Whether the conversion fails on bad input or is cancelled midway, no partial output or
        // extracted file may remain.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"clip.flv"}) << c.name;
    }
}

// A sink that pulls the output folder away once the load has chosen it.
class FolderRemovingProgress final : public ProgressSink {
public:
    explicit FolderRemovingProgress(std::string folder)
        : folder_(std::move(folder))
    {
    }
    void setStageCaption(const std::string&) override { }
    void reportPosition(std::uint64_t) override { }
    bool cancelRequested() const override { return false; }
    // Every stage start removes the folder; the error_code overload of remove_all reports failures
    // instead of throwing.
    void beginStage(std::uint64_t, const std::string&) override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

// An output that could not be created is no success, even though no
// transcoding would have been needed.
TEST(FlvConversionTest, OutputThatCannotBeCreatedFails)
{
    TempFolder folder;
    const std::string sub = folder / "videos";
    ASSERT_TRUE(files::CreateFolder(sub));
    const std::string source = folder.WriteFile(
        "videos/clip.flv", FlvBuilder().Audio({0, 1, false, false}, Bytes(100, 128)).bytes());
    FlvFile flv;
    FolderRemovingProgress progress(sub);
    EXPECT_FALSE(flv.Convert(source, OutputFormat::Wav, progress));
    // The removed subfolder takes the source with it, so the temporary folder ends up empty.
    EXPECT_EQ(folder.List(), std::vector<std::string>{});
}

TEST(FlvConversionTest, BasePathFallsBackWhenTheSourceFolderTakesNoFile)
{
    TempFolder folder;
    const std::string blocker = folder.WriteFile("blocker", {0});
    TempFolder documents;
    FlvFile flv;
    // As the expectations below show, the first callable gives the documents folder and the second
    // the program's folder.
    flv.SetOutputPlaces({[&] { return documents.path(); },
        [&] {
            return blocker;
        }});
    // A folder below a regular file refuses files even to root.
    flv.ChooseBasePath(blocker + "/clip.flv");
    EXPECT_EQ(flv.basePath(), documents / "FLV_MP3_Files/clip");
    EXPECT_EQ(documents.List(), std::vector<std::string>{"FLV_MP3_Files"});
    EXPECT_TRUE(files::ListFolder(documents / "FLV_MP3_Files", "*").empty());

    // Neither the documents folder nor the program's folder takes a file:
    // the program folder's base stays, and creating outputs fails later.
    flv.SetOutputPlaces({[&] { return blocker; },
        [&] {
            return blocker + "/program";
        }});
    flv.ChooseBasePath(blocker + "/clip.flv");
    // With both places refusing files, the program folder's base is kept even though nothing can
    // be created there.
    EXPECT_EQ(flv.basePath(), blocker + "/program/FLV_MP3_Files/clip");
}

} // namespace
} // namespace wavelory
