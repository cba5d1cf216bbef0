#include "core/convert/SwfSoundList.h"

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
    std::uint64_t samples, std::uint64_t blocks, bool inSprite)
{
    SwfSoundEntry entry;
    entry.kind = kind;
    entry.id = id;
    entry.format = FlashSoundFormat::FromByte(format.Byte());
    entry.sampleCount = samples;
    entry.blocks = blocks;
    entry.inSprite = inSprite;
    return entry;
}

std::optional<SwfSoundListing> List(const Bytes& movie)
{
    TempFolder folder;
    NullProgressSink progress;
    return ListSwfSounds(folder.WriteFile("intro.swf", movie), progress);
}

// Every event sound and stream head in walk order, with where it is; a
// stream's samples counted as the conversion counts them.
TEST(SwfSoundListTest, ListsSoundsInWalkOrder)
{
    const SoundFormat mp3{2, 2, true, false};
    const SoundFormat mp3Stereo{2, 3, true, true};
    const SoundFormat adpcm{1, 1, true, false};
    const SoundFormat nellymoser8k{5, 0, true, false};
    const Bytes frames = Pattern(20, 1);
    const Bytes movie = test::BuildSwf(SwfTimeline()
                                           .DefineSound(1, mp3, 2205, Pattern(30, 1))
                                           .SoundStreamHead(adpcm, 512)
                                           .SoundStreamBlock(Pattern(10, 2))
                                           .SoundStreamBlock(Pattern(10, 3))
                                           .Sprite(5,
                                               SwfTimeline()
                                                   .SoundStreamHead(mp3Stereo, 1152, true)
                                                   .Mp3StreamBlock(1152, 0, frames)
                                                   .Mp3StreamBlock(576, 0, frames)
                                                   .SoundStreamBlock({1, 2, 3}) // too short
                                                   .DefineSound(2, nellymoser8k, 8000, {1})
                                                   .End())
                                           .SoundStreamBlock(Pattern(10, 4)) // the main stream's
                                           .SoundStreamHead(adpcm, 100) // no block
                                           .End());
    std::optional<SwfSoundListing> listing = List(movie);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->end, SwfWalkEnd::Finished);
    listing->list.SetLinkName(1, "chime");
    listing->list.SetLinkName(7, "nothing");

    using Kind = SwfSoundEntry::Kind;
    std::vector<SwfSoundEntry> expected = {
        Entry(Kind::Event, 1, mp3, 2205, 0, false),
        Entry(Kind::Stream, 0, adpcm, 3 * 512, 3, false),
        Entry(Kind::Stream, 0, mp3Stereo, 1152 + 576, 2, true),
        Entry(Kind::Event, 2, nellymoser8k, 8000, 0, true),
        Entry(Kind::Stream, 0, adpcm, 0, 0, false),
    };
    expected[0].linkName = "chime";
    expected[1].samplesPerBlock = 512;
    expected[2].samplesPerBlock = 1152;
    expected[4].samplesPerBlock = 100;
    expected[2].spriteId = 5;
    expected[3].spriteId = 5;
    EXPECT_EQ(listing->list.entries(), expected);
    EXPECT_DOUBLE_EQ(expected[0].Seconds(), 0.1);
    EXPECT_DOUBLE_EQ(expected[3].Seconds(), 1.0); // Nellymoser 8 kHz whatever the flags say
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
        std::vector<SwfSoundEntry>{Entry(SwfSoundEntry::Kind::Event, 1, pcm, 2, 0, false)});
    EXPECT_EQ(listing->list.lostInCutSprites(), 2u);

    TempFolder folder;
    NullProgressSink progress;
    SourceRefusal refusal{true, -1};
    EXPECT_FALSE(ListSwfSounds(folder.WriteFile("a.swf", {'h', 'i'}), progress, &refusal));
    EXPECT_FALSE(refusal.unreadable);
}

} // namespace
} // namespace wavelory
