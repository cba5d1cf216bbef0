// Movies and sound files a movie holds as binary data: walked and saved as
// its own, named after the movie and the data's id, within the depth and
// memory bounds its levels share.
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveFiles.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::Joined;
using test::SwfTimeline;
using test::TempFolder;

constexpr test::SoundFormat kPcmMono22k = {3, 2, true, false};

Bytes Pcm16(std::size_t frames, int rate)
{
    Bytes out;
    for (const std::int16_t sample : test::Sines(frames, 1, rate, {440}))
        test::AppendU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

// A movie of one PCM event sound of `frames` frames, its id `id`, and
// whatever else `more` adds before its end.
Bytes MovieWithSound(
    std::uint16_t id, std::size_t frames, const SwfTimeline& more = {}, bool compressed = false)
{
    SwfTimeline tags;
    tags.DefineSound(id, kPcmMono22k, static_cast<std::uint32_t>(frames), Pcm16(frames, 22050))
        .Raw(more.bytes())
        .ShowFrame()
        .End();
    return test::BuildSwf(tags, {.compressed = compressed});
}

Bytes Mp3File()
{
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    if (!test::WriteMp3(path, test::Sines(11025, 1, 22050, {440}), 1, 22050, 32))
        return {};
    return Joined({test::Id3v2Tag(Bytes(20, 0)), test::ReadWholeFile(path)});
}

struct Converted {
    TempFolder folder;
    ConversionResult result;
};

std::unique_ptr<Converted> Convert(const Bytes& movie, OutputFormat to = OutputFormat::Wav,
    OutputNaming naming = OutputNaming::Numbers)
{
    auto converted = std::make_unique<Converted>();
    ConversionRequest request;
    request.path = converted->folder.WriteFile("game.swf", movie);
    request.output = to;
    request.naming = naming;
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    test::RecordingProgress progress;
    converted->result = ConvertSource(request, progress);
    return converted;
}

// A movie holding, as binary data 12, a movie that holds a sound and, as
// its binary data 3, a movie of its own; an MP3 file as binary data 20 and a
// WAVE file as 21: every level is saved, in walk order, named after the
// path to it.
TEST(NestedMovieTest, TwoLevelsDeepAndSoundFilesAreSavedAfterTheirIds)
{
    const Bytes innermost = MovieWithSound(1, 300);
    SwfTimeline middleTags;
    middleTags.BinaryData(3, innermost);
    const Bytes middle = MovieWithSound(2, 200, middleTags, true);
    const Bytes mp3 = Mp3File();
    ASSERT_FALSE(mp3.empty());
    const Bytes wave = test::PcmWave({.channels = 1, .sampleRate = 48000}, Pcm16(480, 48000));
    SwfTimeline outerTags;
    outerTags.BinaryData(12, middle)
        .BinaryData(20, mp3)
        .BinaryData(21, wave)
        .BinaryData(22, test::BytesOf("just some bytes"));
    const Bytes outer = MovieWithSound(5, 100, outerTags);

    for (const OutputFormat to : {OutputFormat::Wav, OutputFormat::Mp3}) {
        SCOPED_TRACE(to == OutputFormat::Wav ? "wav" : "mp3");
        const std::unique_ptr<Converted> converted = Convert(outer, to);
        const ConversionResult& result = converted->result;
        ASSERT_EQ(result.status, ConversionStatus::Converted) << result.reason;
        EXPECT_TRUE(result.warnings.empty());
        ASSERT_EQ(result.outputs.size(), 5u);
        const std::string extension = to == OutputFormat::Wav ? ".wav" : ".mp3";
        struct Expected {
            std::string name;
            SoundType type;
            std::uint16_t id;
            std::vector<std::uint16_t> nested;
        };
        const Expected expected[] = {
            {"game" + extension, SoundType::Event, 5, {}},
            {"game_bin12" + extension, SoundType::Event, 2, {12}},
            {"game_bin12_bin3" + extension, SoundType::Event, 1, {12, 3}},
            {"game_bin20" + extension, SoundType::Binary, 20, {20}},
            {"game_bin21" + extension, SoundType::Binary, 21, {21}},
        };
        for (std::size_t i = 0; i < 5; ++i) {
            const ExtractedSound& sound = result.outputs[i];
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(files::FileName(sound.path), expected[i].name);
            EXPECT_TRUE(files::Exists(sound.path));
            EXPECT_EQ(sound.type, expected[i].type);
            EXPECT_EQ(sound.soundId, expected[i].id);
            EXPECT_EQ(sound.nested, expected[i].nested);
        }
        // The MP3 file is copied as it is, or decoded like any MP3 sound.
        if (to == OutputFormat::Mp3) {
            EXPECT_EQ(test::ReadWholeFile(result.outputs[3].path), mp3);
        }
        if (to == OutputFormat::Wav) {
            // As libmpg123 decodes the file, delay and padding and all.
            const std::optional<test::DecodedMp3> decoded = test::DecodeMp3(mp3);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(result.outputs[3].sampleCount, decoded->samples.size());
            EXPECT_EQ(result.outputs[1].sampleCount, 200u);
            EXPECT_EQ(result.outputs[2].sampleCount, 300u);
            EXPECT_EQ(result.outputs[4].sampleRate, 48000u);
            EXPECT_EQ(result.outputs[4].sampleCount, 480u);
        }
    }
}

// A class bound to the binary data's id names its outputs with symbol
// names; without one they keep the id.
TEST(NestedMovieTest, SymbolNamesNameBinaryData)
{
    SwfTimeline tags;
    tags.BinaryData(12, MovieWithSound(1, 100))
        .BinaryData(20, Mp3File())
        .SymbolNames(test::kTagSymbolClass, {{12, "com.game.Level"}, {20, "com.game.Theme"}});
    const std::unique_ptr<Converted> converted =
        Convert(MovieWithSound(5, 100, tags), OutputFormat::Mp3, OutputNaming::Symbols);
    ASSERT_EQ(converted->result.outputs.size(), 3u);
    EXPECT_EQ(files::FileName(converted->result.outputs[1].path), "Level.mp3");
    EXPECT_EQ(files::FileName(converted->result.outputs[2].path), "Theme.mp3");
    EXPECT_EQ(converted->result.outputs[2].linkName, "com.game.Theme");
}

// A movie nested in itself over and over stops at the depth bound; one that
// claims more than a source may hold is not read; a WAVE file of another
// coding is left with a warning. Each with its word, never a hang.
TEST(NestedMovieTest, HostileNestingEndsWithAWarning)
{
    Bytes movie = MovieWithSound(1, 50);
    for (int level = 0; level < 8; ++level) {
        SwfTimeline tags;
        tags.BinaryData(7, movie);
        movie = MovieWithSound(1, 50, tags, level % 2 == 1);
    }
    SwfTimeline more;
    more.BinaryData(7, movie)
        .BinaryData(8,
            test::BuildSwf(SwfTimeline().End(), {.compressed = true, .declaredLength = 0xFFFFFFF0}))
        .BinaryData(9, test::PcmWave({.tag = 3, .bitsPerSample = 32}, Bytes(64, 0)));
    const std::unique_ptr<Converted> converted = Convert(MovieWithSound(2, 50, more));
    const ConversionResult& result = converted->result;
    ASSERT_EQ(result.status, ConversionStatus::Converted);
    // The outer movie and four levels of nesting.
    ASSERT_EQ(result.outputs.size(), 5u);
    EXPECT_EQ(files::FileName(result.outputs[4].path), "game_bin7_bin7_bin7_bin7.wav");
    const auto warned = [&](const std::string& text) {
        return std::any_of(result.warnings.begin(), result.warnings.end(),
            [&](const std::string& warning) { return warning.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(warned("binary data 7: binary data 7: binary data 7: binary data 7: binary "
                       "data 7: a movie nested more than 4 deep is not read"));
    EXPECT_TRUE(warned("binary data 8: the nested movie cannot be read: the movie declares"));
    EXPECT_TRUE(warned("binary data 9: a WAVE file of IEEE float, not saved"));
}

} // namespace
} // namespace wavelory
