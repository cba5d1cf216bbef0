// Damaged and hostile sound tags: each is handled quickly, reads nothing
// outside its own tag and leaves the rest of the movie intact.
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/swf/SwfMovie.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/SwfExtraction.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

constexpr SoundFormat kPcm = {0, 0, false, false};

// A DefineSound body cut to `size` bytes.
Bytes CutDefineSound(SoundFormat format, std::size_t size)
{
    Bytes body = {1, 0, format.Byte(), 0x40, 0, 0, 0, 0, 0};
    body.resize(size);
    return test::SwfTag(test::kTagDefineSound, body);
}

TEST(SwfSoundTagLimitsTest, TagsShorterThanTheirFixedFieldsYieldNothing)
{
    struct Case {
        std::string name;
        SwfTimeline tags;
        std::string next = "intro_001.wav"; // the name of the intact sound
    };
    std::vector<Case> cases;
    for (std::uint8_t codec : {0, 1, 2, 4}) {
        const std::size_t fixed = codec == 2 ? 9 : 7;
        for (std::size_t size = 0; size < fixed; ++size)
            cases.push_back({"DefineSound, codec " + std::to_string(codec) + ", " +
                    std::to_string(size) + " bytes",
                SwfTimeline().Raw(CutDefineSound({codec, 3, true, true}, size))});
    }
    for (std::size_t size = 0; size < 4; ++size) {
        cases.push_back({"MP3 block of " + std::to_string(size) + " bytes",
            SwfTimeline()
                .SoundStreamHead({2, 3, true, true}, 1152)
                .SoundStreamBlock(Bytes(size, 0x44)),
            "intro_002.wav"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SwfMovie movie;
        // The sound after the damaged tag holds bytes a reader overrunning
        // the tag would take as its fields.
        c.tags.DefineSound(2, kPcm, 0xFFFF, {0x99, 0x98, 0x97}).End();
        const auto sounds =
            test::ExtractSwfSounds(movie, folder.WriteFile("intro.swf", test::BuildSwf(c.tags)));
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].path, folder / c.next);
        EXPECT_EQ(sounds[0].sampleCount, 0xFFFFu);
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"intro.swf", c.next}));
    }
}

TEST(SwfSoundTagLimitsTest, AdpcmClaimsDecodeOnlyWhatTheTagHolds)
{
    TempFolder folder;
    SwfMovie movie;
    // 4,000,000,000 stereo 16-bit frames claimed (16 GB of samples) over 10
    // bytes; the next tag's bytes must not be decoded either.
    const auto sounds = test::ExtractSwfSounds(movie,
        folder.WriteFile("intro.swf",
            test::BuildSwf(SwfTimeline()
                               .DefineSound(1, {1, 3, true, true}, 4000000000u, Bytes(10, 0x5A))
                               .SoundStreamHead({1, 3, true, true}, 0xFFFF)
                               .SoundStreamBlock(Bytes(3, 0x5A))
                               .Tag(1, Bytes(1000, 0x77))
                               .End())));
    ASSERT_EQ(sounds.size(), 2u);
    // 80 bits: the code size (01: 3-bit codes), the 44-bit header frame and
    // five 6-bit frames.
    EXPECT_EQ(test::ReadWholeFile(sounds[0].path).size(), 44u + 6 * 4);
    // 24 bits: the code size alone; no header frame fits.
    EXPECT_EQ(test::ReadWholeFile(sounds[1].path).size(), 44u);
}

TEST(SwfSoundTagLimitsTest, DeepSpritesArePassedOverWithoutRecursing)
{
    TempFolder folder;
    SwfMovie movie;
    auto sound = [](std::uint8_t value) {
        return SwfTimeline().DefineSound(value, kPcm, 1, {value}).bytes();
    };
    // 100,000 nested sprites, a sound at levels 10, 64 and 65; the main
    // timeline's stream goes on after them.
    SwfTimeline tags;
    tags.SoundStreamHead(kPcm, 1).SoundStreamBlock({1});
    tags.Raw(test::NestedSprites(
        100000, sound(99), {{10, sound(10)}, {64, sound(64)}, {65, sound(65)}}));
    tags.SoundStreamBlock({2}).End();
    test::RecordingProgress progress;
    const auto sounds = test::ExtractSwfSounds(
        movie, folder.WriteFile("intro.swf", test::BuildSwf(tags)), progress);

    std::vector<Bytes> contents;
    for (const ExtractedSound& record : sounds) {
        const Bytes file = test::ReadWholeFile(record.path);
        contents.push_back(Bytes(file.begin() + 44, file.end()));
    }
    EXPECT_EQ(contents, (std::vector<Bytes>{{10}, {64}, {1, 2}}));
    // Only the walked levels report: 65 timelines, not 100,000.
    ASSERT_EQ(progress.stages.size(), 1u);
    EXPECT_LT(progress.stages[0].positions.size(), 400u);
    EXPECT_EQ(progress.stages[0].positions.back(), movie.movieLength());
}

TEST(SwfSoundTagLimitsTest, ProgressAfterEveryTagAndCancelInsideASprite)
{
    SwfTimeline sprite;
    sprite.DefineSound(2, kPcm, 1, {2}).DefineSound(3, kPcm, 1, {3}).End();
    SwfTimeline tags;
    tags.SoundStreamHead(kPcm, 1)
        .SoundStreamBlock({1})
        .Sprite(1, sprite)
        .SoundStreamBlock({4})
        .End();
    const Bytes file = test::BuildSwf(tags);

    {
        TempFolder folder;
        SwfMovie movie;
        test::RecordingProgress progress;
        static int pumps = 0;
        installMessagePump([] { ++pumps; });
        test::ExtractSwfSounds(movie, folder.WriteFile("intro.swf", file), progress);
        installMessagePump(nullptr);
        // The start and five tags of the main timeline, the start and three
        // tags of the sprite; the window gets its events at each.
        const std::vector<std::uint64_t>& positions = progress.stages.at(0).positions;
        ASSERT_EQ(positions.size(), 10u);
        EXPECT_EQ(pumps, 10);
        EXPECT_EQ(positions.front(), movie.tagsStart());
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), file.size());
    }
    // Cancelled after the sprite's first sound: its second is never written,
    // the walk stops, and the open streams are finished into records for the
    // caller to delete.
    TempFolder folder;
    SwfMovie movie;
    test::RecordingProgress progress;
    progress.CancelAfter(5);
    const auto sounds =
        test::ExtractSwfSounds(movie, folder.WriteFile("intro.swf", file), progress);
    std::vector<std::string> names;
    for (const ExtractedSound& sound : sounds)
        names.push_back(files::FileName(sound.path));
    EXPECT_EQ(names, (std::vector<std::string>{"intro_002.wav", "intro_001.wav"}));
    EXPECT_EQ(sounds[1].sampleCount, 1u);
    EXPECT_EQ(progress.stages.at(0).positions.size(), 6u); // the sprite's end, then no more
}

} // namespace
} // namespace wavelory
