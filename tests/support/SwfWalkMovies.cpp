/*
 * Builds the list of named test movies that SWF walks are run against, most of them in both plain
 * and zlib-compressed form. Private helpers use SwfTimeline to assemble timelines with many
 * codecs, stream heads and blocks, nested sprites and malformed tags, and SwfWalkMovies turns
 * these into whole files with BuildSwf. The rest of the list is derived from complete files: they
 * are cut at computed offsets, have the declared length in the file header rewritten, or have
 * their compressed stream damaged. Each offset therefore depends on the exact tag sizes that the
 * builders produce.
 */
#include "tests/support/SwfWalkMovies.h"

#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/SwfBuilder.h"

#include <algorithm>

namespace wavelory::test {
namespace {

// In SoundFormat field order: codec 0 at rate index 0, 8-bit mono; kMp3 is codec 2 at rate index
// 3, 16-bit stereo.
constexpr SoundFormat kPcm = {0, 0, false, false};
constexpr SoundFormat kMp3 = {2, 3, true, true};

// ADPCM data for `frames` generated frames, in one or two channels, with `codeBits` bits per code.
Bytes AdpcmOf(std::size_t frames, bool stereo, unsigned codeBits = 4)
{
    return EncodeAdpcm(Sines(frames, stereo ? 2 : 1, 22050, {440, 660}), stereo, codeBits);
}

Bytes WithDeclaredLength(Bytes file, std::uint32_t length)
{
    // Bytes 4 to 7 of the file header hold the declared length, least significant first:
    // 0x00000102 becomes 02 01 00 00. Only the header changes, so the body keeps its true size.
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

Bytes Cut(const Bytes& file, std::size_t size)
{
    // Keeps the first `size` bytes; `size` must not exceed the file's length.
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
}

// Every sound format as an event sound, and bodies a conversion passes over.
SwfTimeline EventSounds()
{
    const Bytes nelly = AudibleNellymoserBlocks(64 * 3, 1);
    // Ids 1 to 7 cover codecs 0 to 6. The rest are edge cases: sound 8 uses codec 11, and sound 9
    // has one data byte, which is shorter than MP3's 2-byte seek field. Sound 10 claims
    // 4,000,000,000 samples, near the 32-bit limit, with 10 data bytes, and sound 11 has no
    // samples and no data.
    return SwfTimeline()
        .DefineSound(1, {0, 1, false, true}, 200, Pattern(400, 3))
        .DefineSound(2, {1, 2, true, true}, 300, AdpcmOf(300, true))
        .DefineSound(3, kMp3, 1152, Joined({{0x10, 0x00}, Pattern(300, 9)}))
        .DefineSound(4, {3, 0, true, false}, 100, Pattern(200, 4))
        .DefineSound(5, {4, 0, false, true}, 768, nelly)
        .DefineSound(6, {5, 3, true, false}, 768, nelly)
        .DefineSound(7, {6, 2, true, false}, 768, nelly)
        .DefineSound(8, {11, 3, true, true}, 100, Pattern(10, 5))
        .DefineSound(9, kMp3, 10, {0x10})
        .DefineSound(10, {1, 0, false, false}, 4'000'000'000u, Pattern(10, 6))
        .DefineSound(11, kPcm, 0, {});
}

// Streams of every format, heads that end streams, blocks that count nothing.
SwfTimeline Streams()
{
    const Bytes nelly = AudibleNellymoserBlocks(64 * 3, 7);
    // The first block comes before any head. Under the first MP3 head, a 3-byte block is too short
    // for the sample count and seek field, and the last MP3 block counts zero samples. Each later
    // head switches codec within the timeline: ADPCM blocks with 3- and 5-bit codes, a Nellymoser
    // body split across two blocks at byte 100, codec 0, then codec 11.
    return SwfTimeline()
        .SoundStreamBlock({1, 2, 3, 4})
        .SoundStreamHead(kMp3, 1152, false, -1)
        .Mp3StreamBlock(1152, 0, Pattern(100, 1))
        .ShowFrame()
        .SoundStreamBlock({1, 2, 3})
        .Mp3StreamBlock(576, 12, Pattern(50, 2))
        .SoundStreamHead({1, 1, true, false}, 500, true)
        .SoundStreamBlock(AdpcmOf(500, false, 3))
        .SoundStreamBlock(AdpcmOf(500, false, 5))
        .SoundStreamHead({6, 1, false, true}, 256)
        .SoundStreamBlock(Bytes(nelly.begin(), nelly.begin() + 100))
        .SoundStreamBlock(Bytes(nelly.begin() + 100, nelly.end()))
        .SoundStreamHead({0, 3, true, true}, 250, true)
        .SoundStreamBlock(Pattern(1000, 1))
        .SoundStreamHead({11, 3, true, true}, 100)
        .SoundStreamBlock({1, 2, 3})
        .SoundStreamHead(kMp3, 1152)
        .Mp3StreamBlock(0, 0, {1, 2});
}

SwfTimeline Mp3Stream(std::uint8_t seed, int blocks)
{
    SwfTimeline tags;
    tags.SoundStreamHead(kMp3, 1152);
    for (int i = 0; i < blocks; ++i)
        tags.Mp3StreamBlock(1152, 0, Pattern(20, static_cast<std::uint8_t>(seed + i))).ShowFrame();
    return tags;
}

// A main stream that a sprite with its own stream interrupts, a sprite that
// ends early, and sprites nested three deep.
SwfTimeline Sprites()
{
    // Built from the inside out. Sprite 3 holds a stream and sound 30. Sprite 2 holds a stream,
    // sprite 3 and one more block. Sprite 1 holds a stream, sprite 2 and sound 20, so three levels
    // nest inside the main timeline, each with its own MP3 stream.
    SwfTimeline innermost = Mp3Stream(50, 1);
    innermost.DefineSound(30, kPcm, 2, {3, 4}).End();
    SwfTimeline inner = Mp3Stream(20, 1);
    inner.Sprite(3, innermost).Mp3StreamBlock(1152, 0, Pattern(20, 21)).End();
    SwfTimeline outer = Mp3Stream(100, 2);
    outer.Sprite(2, inner).DefineSound(20, kPcm, 2, {1, 2}).End();
    SwfTimeline tags = Mp3Stream(0, 2);
    // The main block after sprite 1 continues the main stream once the sprites' streams are done.
    // Sprite 4's End comes before sound 10, sprite 5 has no tags at all, and the raw DefineSprite
    // holds only id 5 and a frame count of 1, with neither tags nor End.
    tags.Sprite(1, outer)
        .Mp3StreamBlock(1152, 0, Pattern(20, 2))
        .Sprite(
            4, SwfTimeline().DefineSound(9, kPcm, 2, {1, 2}).End().DefineSound(10, kPcm, 2, {3, 4}))
        .Sprite(5, SwfTimeline())
        .Tag(kTagDefineSprite, {5, 0, 1, 0})
        .Mp3StreamBlock(1152, 0, Pattern(20, 3));
    return tags;
}

// A DefineSound cut to `size` body bytes.
Bytes CutDefineSound(SoundFormat format, std::size_t size)
{
    // Id 1, the format byte, a sample count of 64, then two zero bytes, which for MP3 are the seek
    // field. Resizing to 0 through 9 bytes cuts at every field boundary and inside each field.
    Bytes body = {1, 0, format.Byte(), 0x40, 0, 0, 0, 0, 0};
    body.resize(size);
    return SwfTag(kTagDefineSound, body);
}

} // namespace

std::vector<SwfWalkMovie> SwfWalkMovies()
{
    std::vector<SwfWalkMovie> movies;
    // Every timeline as a plain and as a compressed movie.
    auto both = [&](const std::string& name, const SwfTimeline& tags) {
        movies.push_back({name, BuildSwf(tags)});
        movies.push_back({name + ", compressed", BuildSwf(tags, {.compressed = true})});
    };
    both("event sounds", EventSounds().End());
    both("streams", Streams().End());
    both("sprites with their own streams", Sprites().End());

    auto sound = [](std::uint8_t value) {
        return SwfTimeline().DefineSound(value, kPcm, 1, {value}).bytes();
    };
    // Each sound's id and data byte equal its level (10, 64, 65), and 99 marks the innermost
    // sprite, so the log shows which depths a walk reached. The block and sound after the nest
    // show whether the walk resumes outside it.
    both("sprites nested past the depth limit",
        SwfTimeline()
            .SoundStreamHead(kPcm, 1)
            .SoundStreamBlock({1})
            .Raw(NestedSprites(80, sound(99), {{10, sound(10)}, {64, sound(64)}, {65, sound(65)}}))
            .SoundStreamBlock({2})
            .DefineSound(3, kPcm, 1, {3})
            .End());
    // Sound 2 follows the main timeline's End.
    both("tags after End",
        SwfTimeline().DefineSound(1, kPcm, 2, {1, 2}).End().DefineSound(2, kPcm, 2, {3, 4}).End());
    both("no End tag", EventSounds());
    // The raw header 8F 03 is 0x038F: its code is 0x038F >> 6 = 14 and its length is 0x038F & 0x3F
    // = 15, but only the two bytes 9, 9 remain inside the sprite.
    both("a tag running past a sprite's end",
        SwfTimeline()
            .SoundStreamHead(kPcm, 2)
            .Sprite(5,
                SwfTimeline().SoundStreamHead(kPcm, 2).SoundStreamBlock({7, 7}).Raw(
                    {0x8F, 0x03, 9, 9})) // a DefineSound of 15 bytes
            .SoundStreamBlock({1, 2})
            .DefineSound(11, kPcm, 2, {5, 6})
            .End());
    // Sprite 5 ends on one byte of a two-byte header. Sprite 6 ends on header 0x03BF (code 14,
    // length 63), which announces a 4-byte length, but only two of those bytes are present.
    both("tag headers running past a sprite's end",
        SwfTimeline()
            .Sprite(5, SwfTimeline().DefineSound(1, kPcm, 2, {1, 2}).Raw({0x3F}))
            .Sprite(6, SwfTimeline().DefineSound(2, kPcm, 2, {1, 2}).Raw({0xBF, 0x03, 2, 0}))
            .DefineSound(3, kPcm, 2, {5, 6})
            .End());
    // The first DefineSprite body holds only the id; the second holds the id and one byte of the
    // frame count.
    both("a sprite shorter than its own fields",
        SwfTimeline()
            .Tag(kTagDefineSprite, {1, 0})
            .DefineSound(3, kPcm, 2, {5, 6})
            .Tag(kTagDefineSprite, {1, 0, 1})
            .End());
    {
        SwfTimeline tags;
        // Codecs 0, 1, 2 and 4 are each cut to 0 through 9 body bytes; then sound 2, with 0xFFFF
        // samples and one data byte, follows them.
        for (std::uint8_t codec : {0, 1, 2, 4})
            for (std::size_t size = 0; size < 10; ++size)
                tags.Raw(CutDefineSound({codec, 3, true, true}, size));
        both(
            "DefineSounds shorter than their fields", tags.DefineSound(2, kPcm, 0xFFFF, {9}).End());
    }
    // A full head has a playback byte, a format byte and a 16-bit per-block count. The first four
    // heads have 0, 1, 2 and 3 bytes. The last, with a long header, has that count (4) and five
    // bytes more.
    both("stream heads with short bodies",
        SwfTimeline()
            .Tag(kTagSoundStreamHead, {})
            .SoundStreamBlock({1, 2})
            .Tag(kTagSoundStreamHead2, {0})
            .SoundStreamBlock({1, 2})
            .Tag(kTagSoundStreamHead, {0, kMp3.Byte()})
            .Mp3StreamBlock(1152, 0, {1, 2})
            .Tag(kTagSoundStreamHead2, {0, 0x22, 0x10})
            .SoundStreamBlock({3, 4})
            .Tag(kTagSoundStreamHead, {0, 0x06, 4, 0, 1, 2, 3, 4, 5}, true)
            .SoundStreamBlock(Pattern(80, 1))
            .End());
    // Code 1000 has a forced long header, code 46 has a 70-byte body too long for the short form,
    // and the stream block is empty with a long header. The End has a 3-byte body, and a sound
    // follows it with no closing End.
    both("long headers and unknown tags",
        SwfTimeline()
            .Tag(1000, Pattern(3, 1), true)
            .Tag(46, Pattern(70, 1))
            .DefineSound(1, kPcm, 2, {1, 2})
            .Tag(kTagSoundStreamBlock, {}, true)
            .Tag(kTagEnd, {1, 2, 3})
            .DefineSound(2, kPcm, 2, {1, 2}));

    // Movies whose data ends early. The whole movie's last tags are a
    // 120-byte DefineSound (long header) and End.
    const Bytes everything = Joined({EventSounds().bytes(), Streams().bytes(), Sprites().bytes()});
    const Bytes rich =
        BuildSwf(SwfTimeline().Raw(everything).DefineSound(40, kPcm, 120, Pattern(113, 8)).End());
    // The last DefineSound's body is 2 + 1 + 4 + 113 = 120 bytes behind a 6-byte long header, 126
    // bytes in all, and End adds 2 more, so lastSound is the offset of that DefineSound's header.
    const std::size_t lastSound = rich.size() - 2 - 126;
    // From lastSound, +60 lies inside the body, +3 inside the 6-byte header and +6 just after it;
    // size - 2 drops End, and size - 1 keeps one of its two bytes.
    movies.push_back({"cut inside a tag's body", Cut(rich, lastSound + 60)});
    movies.push_back({"cut inside a tag's header", Cut(rich, lastSound + 3)});
    movies.push_back({"cut after a tag's header", Cut(rich, lastSound + 6)});
    movies.push_back({"cut at a tag's end", Cut(rich, rich.size() - 2)});
    movies.push_back({"cut one byte into a tag", Cut(rich, rich.size() - 1)});
    // The file is complete, but its header claims it ends 60 bytes into the last sound's body.
    movies.push_back({"declared length inside a tag", WithDeclaredLength(rich, lastSound + 60)});

    // A sprite's last tags: a 49-byte DefineSound, a 26-byte block and End.
    SwfTimeline spriteTags = Mp3Stream(70, 3);
    // Body sizes: 2 + 1 + 4 + 40 = 47, plus a 2-byte header, gives 49; the MP3 block's 2 + 2 + 20
    // = 24, plus 2, gives 26.
    spriteTags.DefineSound(41, kPcm, 40, Pattern(40, 1))
        .Mp3StreamBlock(1152, 0, Pattern(20, 9))
        .End();
    SwfTimeline outerSprite = Mp3Stream(80, 1);
    outerSprite.Sprite(2, spriteTags).End();
    struct Cuts {
        std::string name;
        SwfTimeline tags;
        std::size_t after; // bytes after the sprite's End
    };
    // `after` counts the End tags that follow the sprite's End: the main one (2 bytes), plus the
    // outer sprite's in the nested case (4).
    for (const Cuts& cuts : {
             Cuts{"a sprite", Mp3Stream(0, 2).Sprite(1, spriteTags).End(), 2},
             Cuts{"a nested sprite", Mp3Stream(0, 2).Sprite(1, outerSprite).End(), 4},
         }) {
        const std::string in = "cut inside " + cuts.name;
        const Bytes file = BuildSwf(cuts.tags);
        // end is the offset of the sprite's End. end - 26 is the MP3 block's start, and end - 46
        // lies 29 bytes into the 49-byte DefineSound that starts at end - 75. end + 1 is inside
        // End, and the declared length end - 10 falls inside the block.
        const std::size_t end = file.size() - cuts.after - 2;
        movies.push_back({in + ", in a tag", Cut(file, end - 26 - 20)});
        movies.push_back({in + ", at a tag's start", Cut(file, end - 26)});
        movies.push_back({in + ", before its End", Cut(file, end)});
        movies.push_back({in + ", in its End", Cut(file, end + 1)});
        movies.push_back({in + ", by the declared length", WithDeclaredLength(file, end - 10)});
        // The declared length counts uncompressed bytes and sits in the uncompressed file header,
        // so the same offset serves the compressed file.
        movies.push_back({in + ", by the declared length, compressed",
            WithDeclaredLength(BuildSwf(cuts.tags, {.compressed = true}), end - 10)});
    }
    // The sprite's DefineSound and End lie before byte 60, which falls inside the tag 1000 that
    // follows End within the sprite, so the cut removes only bytes after the sprite's End.
    movies.push_back({"a cut sprite whose End comes before the cut",
        Cut(BuildSwf(SwfTimeline()
                         .DefineSound(1, kPcm, 2, {1, 2})
                         .Sprite(1,
                             SwfTimeline()
                                 .DefineSound(2, kPcm, 2, {1, 2})
                                 .End()
                                 .Tag(1000, Pattern(50, 1)))
                         .End()),
            60)});

    // No End tag: the compressed movie is the joined timelines alone.
    const Bytes deflated = BuildSwf(SwfTimeline().Raw(everything), {.compressed = true});
    for (const std::size_t share : {3, 5, 9}) {
        // Example: for a 1000-byte file, share 3 cuts at byte 300, and the damage sets bytes 300
        // to 307 to 0xFF.
        const std::size_t at = deflated.size() * share / 10;
        movies.push_back(
            {"compressed stream cut at " + std::to_string(share) + "/10", Cut(deflated, at)});
        Bytes damaged = deflated;
        std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(at),
            damaged.begin() + static_cast<std::ptrdiff_t>(at + 8), 0xFF);
        movies.push_back(
            {"compressed stream damaged at " + std::to_string(share) + "/10", damaged});
    }
    Bytes badCheck = deflated;
    badCheck.back() ^= 0x55; // the stream's check value: every byte came out
    movies.push_back({"compressed stream with a wrong check value", badCheck});
    return movies;
}

} // namespace wavelory::test
