#include "core/convert/SwfSoundList.h"

#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::Pattern;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

SwfSoundEntry Entry(SwfSoundEntry::Kind kind, std::uint16_t id, SoundFormat format,
    std::uint64_t samples, std::uint32_t rate, std::uint16_t channels, std::uint64_t blocks,
    bool inSprite)
{
    SwfSoundEntry entry;
    entry.kind = kind;
    entry.id = id;
    entry.format = FlashSoundFormat::FromByte(format.Byte());
    entry.sampleRate = rate;
    entry.channels = channels;
    entry.sampleCount = samples;
    entry.blocks = blocks;
    entry.inSprite = inSprite;
    return entry;
}

// MP3 frames of a tone from LAME.
Bytes Mp3Of(std::size_t frames, int channels, int rate)
{
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    EXPECT_TRUE(test::WriteMp3(
        path, test::Sines(frames, channels, rate, {440}), channels, rate, channels * 32));
    return test::ReadWholeFile(path);
}

std::optional<SwfSoundListing> List(const Bytes& movie)
{
    TempFolder folder;
    NullProgressSink progress;
    return ListSwfSounds(folder.WriteFile("intro.swf", movie), progress);
}

// The sounds a conversion saves, in the order it lists them (a stream when
// it ends), each with the rate, channels and count of its WAV output: an
// MP3 event sound as a player plays it, an MP3 stream as its frames hold it,
// at the frames' own rate; heads without any block of data only counted.
TEST(SwfSoundListTest, ListsTheSoundsAConversionSaves)
{
    const SoundFormat mp3{2, 2, true, false};
    const SoundFormat mp3Stereo{2, 1, true, true}; // flags that the frames overrule
    const SoundFormat adpcm{1, 1, true, false};
    const SoundFormat nellymoser8k{5, 0, true, false};
    const Bytes eventFrames = Mp3Of(2205, 1, 22050);
    const Bytes streamFrames = Mp3Of(3000, 2, 44100);
    const Bytes adpcmBlock = test::EncodeAdpcm(test::Sines(512, 1, 11025, {300}), false, 4);
    const Bytes movie =
        test::BuildSwf(SwfTimeline()
                           .DefineSound(1, mp3, 2205, test::Joined({{0, 0}, eventFrames}))
                           .SoundStreamHead(adpcm, 512)
                           .SoundStreamBlock(adpcmBlock)
                           .SoundStreamBlock(adpcmBlock)
                           .Sprite(5,
                               SwfTimeline()
                                   .SoundStreamHead(mp3Stereo, 1152, true)
                                   .Mp3StreamBlock(1152, 0, streamFrames)
                                   .SoundStreamBlock({1, 2, 3}) // too short for its fields
                                   .DefineSound(2, nellymoser8k, 8000, Pattern(65, 1))
                                   .SoundStreamHead(adpcm, 100) // blocks of no data
                                   .SoundStreamBlock({})
                                   .End())
                           .SoundStreamBlock(adpcmBlock) // the main stream's
                           .SoundStreamHead(adpcm, 100) // no block
                           .End());
    std::optional<SwfSoundListing> listing = List(movie);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->end, SwfWalkEnd::Finished);
    listing->list.SetLinkName(1, "chime");
    listing->list.SetLinkName(7, "nothing");

    using Kind = SwfSoundEntry::Kind;
    const std::uint64_t streamSamples = test::WalkMp3Frames(streamFrames).frames.size() * 1152;
    std::vector<SwfSoundEntry> expected = {
        Entry(Kind::Event, 1, mp3, 2205, 22050, 1, 0, false),
        // Two blocks padded to 256 samples each.
        Entry(Kind::Event, 2, nellymoser8k, 512, 8000, 1, 0, true),
        Entry(Kind::Stream, 0, mp3Stereo, streamSamples, 44100, 2, 1, true),
        Entry(Kind::Stream, 0, adpcm, 3 * 512, 11025, 1, 3, false),
    };
    expected[0].linkName = "chime";
    expected[2].samplesPerBlock = 1152;
    expected[3].samplesPerBlock = 512;
    expected[1].spriteId = 5;
    expected[2].spriteId = 5;
    EXPECT_EQ(listing->list.entries(), expected);
    EXPECT_DOUBLE_EQ(expected[0].Seconds(), 0.1);
    EXPECT_EQ(listing->list.headsWithoutSound(), 2u);
    EXPECT_EQ(listing->list.leftOut(), 0u);
    EXPECT_EQ(listing->list.lostInCutSprites(), 0u);
}

// A sprite the data ends inside takes its sounds with it, as in a
// conversion; they are counted. A file that is no movie lists nothing.
// The movie's own tags name its sounds: a class name beats an exported
// name whichever comes first, and a name of another id names nothing.
TEST(SwfSoundListTest, LinkNamesComeFromTheMovie)
{
    const SoundFormat pcm{3, 2, true, false};
    SwfTimeline tags;
    tags.DefineSound(1, pcm, 1, {0, 0})
        .DefineSound(2, pcm, 1, {0, 0})
        .DefineSound(3, pcm, 1, {0, 0})
        .SymbolNames(test::kTagExportAssets, {{1, "one"}, {2, "two"}, {9, "shape"}})
        .SymbolNames(test::kTagSymbolClass, {{2, "game.sfx.Two"}, {3, "game.sfx.Three"}})
        .SymbolNames(test::kTagExportAssets, {{3, "three"}})
        .End();
    const std::optional<SwfSoundListing> listing = List(test::BuildSwf(tags));
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    for (const SwfSoundEntry& entry : listing->list.entries())
        names.push_back(entry.linkName);
    EXPECT_EQ(names, std::vector<std::string>({"one", "game.sfx.Two", "game.sfx.Three"}));
}

TEST(SwfSoundListTest, ACutSpriteListsNothingAndNoMovieNoList)
{
    const SoundFormat pcm{0, 0, false, false};
    const Bytes movie = test::BuildSwf(SwfTimeline()
                                           .DefineSound(1, pcm, 2, {1, 2})
                                           .Sprite(5,
                                               SwfTimeline()
                                                   .DefineSound(2, pcm, 2, {3, 4})
                                                   .SoundStreamHead(pcm, 10)
                                                   .SoundStreamBlock(Pattern(10, 1))
                                                   .End())
                                           .End());
    const std::optional<SwfSoundListing> listing = List(Bytes(movie.begin(), movie.end() - 3));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->list.entries(),
        std::vector<SwfSoundEntry>{
            Entry(SwfSoundEntry::Kind::Event, 1, pcm, 2, 5512, 1, 0, false)});
    EXPECT_EQ(listing->list.lostInCutSprites(), 2u);

    TempFolder folder;
    NullProgressSink progress;
    SourceRefusal refusal{true, -1, {}};
    EXPECT_FALSE(ListSwfSounds(folder.WriteFile("a.swf", {'h', 'i'}), progress, &refusal));
    EXPECT_FALSE(refusal.unreadable);
}

} // namespace
} // namespace wavelory
