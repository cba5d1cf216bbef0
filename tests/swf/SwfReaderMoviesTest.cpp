// What the reader reports for every path of a walk, pinned: the events with
// every field and the SHA-256 of their bytes, and the positions reported.
// Recorded when the whole-movie walk that the reader replaced wrote, sound
// for sound and byte for byte, what a consumer makes of these events.
#include "core/swf/SwfReader.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/Sha256.h"
#include "tests/support/SwfEventLog.h"
#include "tests/support/SwfWalkMovies.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace wavelory {
namespace {

using test::SwfEvent;
using test::TempFolder;

// One walk's results as text lines: each event described exactly, and each reported progress
// position in decimal.
struct Walk {
    std::vector<std::string> events;
    std::vector<std::string> positions;
};

// Writes the movie as intro.swf in a fresh folder and walks it with an event log and a progress
// recorder. Every listed movie, however damaged, must walk to Finished and close each sprite it
// opens. Positions are collected only when the recorder saw exactly one stage. Otherwise they stay
// empty and the position pin fails on its count.
Walk WalkOf(const test::SwfWalkMovie& movie)
{
    TempFolder folder;
    test::SwfEventLog log;
    test::RecordingProgress progress;
    const std::optional<SwfWalkEnd> end =
        test::WalkSwf(folder.WriteFile("intro.swf", movie.file), log, progress);
    EXPECT_EQ(end, SwfWalkEnd::Finished);
    // Counts the logged events of one kind.
    const auto count = [&](SwfEvent::Kind kind) {
        return std::count_if(log.events.begin(), log.events.end(),
            [kind](const SwfEvent& event) { return event.kind == kind; });
    };
    // Begin and end counts must balance even for cut sprites and sprites nested past the depth
    // limit.
    EXPECT_EQ(count(SwfEvent::Kind::SpriteBegin), count(SwfEvent::Kind::SpriteEnd));
    Walk walk{test::DescribeEventsExactly(log.events), {}};
    if (progress.stages.size() == 1) {
        for (const std::uint64_t position : progress.stages[0].positions)
            walk.positions.push_back(std::to_string(position));
    }
    return walk;
}

// Every line, the last included, ends in a newline, and the hash covers that final newline too.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Hashes the text's characters as unsigned bytes and returns the hex digest.
std::string Sha256Of(const std::string& text)
{
    return test::Sha256Hex(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Expected counts and digests for one movie. Pins follow the order of test::SwfWalkMovies and are
// checked by name.
struct Pin {
    const char* name;
    std::size_t events;
    const char* eventsSha256; // of the events' lines (DescribeEventsExactly)
    std::size_t positions;
    const char* positionsSha256; // of the positions, one a line
};

TEST(SwfReaderMoviesTest, EveryMovieWalksAsPinned)
{
    // Each compressed movie carries its plain twin's pin. Several damaged movies share one pin and
    // must produce identical lines; one example is a wrong check value walking like a cut inside a
    // tag's body. Some pairs share events but not positions, such as 'no End tag' against 'event
    // sounds'.
    const Pin pins[] = {
        {"event sounds", 10, "43f063aa2c06a61d99181bbf9abe34beb944b5b11c19ecd62f218c1a3e98c682", 13,
            "ab6d977c0dcea2f04303958040e4e016b0677d100e3559792faac5322a01e087"},
        {"event sounds, compressed", 10,
            "43f063aa2c06a61d99181bbf9abe34beb944b5b11c19ecd62f218c1a3e98c682", 13,
            "ab6d977c0dcea2f04303958040e4e016b0677d100e3559792faac5322a01e087"},
        {"streams", 15, "4c26a5c1a550315efa4a694f0817e288228ed277a85d4b2fee46c0b6bfc218d9", 20,
            "54a40d05c77ed01893ebb7cfc03255ae35df5f8f5bc3284573eff45645e6c8ca"},
        {"streams, compressed", 15,
            "4c26a5c1a550315efa4a694f0817e288228ed277a85d4b2fee46c0b6bfc218d9", 20,
            "54a40d05c77ed01893ebb7cfc03255ae35df5f8f5bc3284573eff45645e6c8ca"},
        {"sprites with their own streams", 28,
            "53d181b252a0da95bc2bde8d3fd2a40c49bab9c73a3e35125ef540b43df24601", 40,
            "e3ca6965e2619b24176dc1d4a269868ddd43a02a3f3c467d5d96021337a0afe8"},
        {"sprites with their own streams, compressed", 28,
            "53d181b252a0da95bc2bde8d3fd2a40c49bab9c73a3e35125ef540b43df24601", 40,
            "e3ca6965e2619b24176dc1d4a269868ddd43a02a3f3c467d5d96021337a0afe8"},
        {"sprites nested past the depth limit", 134,
            "3d5fc00a28a767018106611f3e0a6ffaa247dc22e329c01a6f3371ccf8dcdce0", 137,
            "e8a0e99abf89667616079095f0adcfa30835632fde5d8a783339078d2dfb0843"},
        {"sprites nested past the depth limit, compressed", 134,
            "3d5fc00a28a767018106611f3e0a6ffaa247dc22e329c01a6f3371ccf8dcdce0", 137,
            "e8a0e99abf89667616079095f0adcfa30835632fde5d8a783339078d2dfb0843"},
        {"tags after End", 1, "5d08fb41fe42743b939f73c4125dcfb1667d003bbd3bba9788c0322d1ba72db6", 3,
            "10aa88f52045023f59d3a17de70bd4e0a80e59cb1cbe9c63202eba3887c5ba48"},
        {"tags after End, compressed", 1,
            "5d08fb41fe42743b939f73c4125dcfb1667d003bbd3bba9788c0322d1ba72db6", 3,
            "10aa88f52045023f59d3a17de70bd4e0a80e59cb1cbe9c63202eba3887c5ba48"},
        {"no End tag", 10, "43f063aa2c06a61d99181bbf9abe34beb944b5b11c19ecd62f218c1a3e98c682", 12,
            "795a0cdd82a959c954ae343905aa2915df71aec5e07eab0f480e7fee7f28f9b6"},
        {"no End tag, compressed", 10,
            "43f063aa2c06a61d99181bbf9abe34beb944b5b11c19ecd62f218c1a3e98c682", 12,
            "795a0cdd82a959c954ae343905aa2915df71aec5e07eab0f480e7fee7f28f9b6"},
        {"a tag running past a sprite's end", 7,
            "4710567ca043a7551bf57cbac482c42cf8784422bde38510edbf933e7a92079f", 9,
            "25cd863cdc9288d6d16c7f5dcf870d393beeee7b9f61e3205e37810e9141a81a"},
        {"a tag running past a sprite's end, compressed", 7,
            "4710567ca043a7551bf57cbac482c42cf8784422bde38510edbf933e7a92079f", 9,
            "25cd863cdc9288d6d16c7f5dcf870d393beeee7b9f61e3205e37810e9141a81a"},
        {"tag headers running past a sprite's end", 7,
            "50b1c62c23ae4e643ea0fcdbf99f077abeb3e54a674b57c734010d9d3a539c45", 9,
            "7c28eb0a4873e81609c7cdb5698644707a5c84ff3ad338371388943899f5a45c"},
        {"tag headers running past a sprite's end, compressed", 7,
            "50b1c62c23ae4e643ea0fcdbf99f077abeb3e54a674b57c734010d9d3a539c45", 9,
            "7c28eb0a4873e81609c7cdb5698644707a5c84ff3ad338371388943899f5a45c"},
        {"a sprite shorter than its own fields", 5,
            "10114e9709016e5a5fa88ee181b8fc36fb9398463afbd68e00861ef392c5cece", 7,
            "ab5ce1d5fac48d995e007fc44975e69396e6cffb858d15b5eb61cc9907b954cf"},
        {"a sprite shorter than its own fields, compressed", 5,
            "10114e9709016e5a5fa88ee181b8fc36fb9398463afbd68e00861ef392c5cece", 7,
            "ab5ce1d5fac48d995e007fc44975e69396e6cffb858d15b5eb61cc9907b954cf"},
        {"DefineSounds shorter than their fields", 11,
            "64ad4c0c0e0b292e7313e619adc0ff3bbb973d52f58c1532e4a00009f8730b45", 43,
            "375a8fd39491a179306b60696f116bf3080908f3c9635a5731aa42bac99864eb"},
        {"DefineSounds shorter than their fields, compressed", 11,
            "64ad4c0c0e0b292e7313e619adc0ff3bbb973d52f58c1532e4a00009f8730b45", 43,
            "375a8fd39491a179306b60696f116bf3080908f3c9635a5731aa42bac99864eb"},
        {"stream heads with short bodies", 9,
            "9c0a5ff1f8203d86a7e05755231e32c799dfcacda51036e8f3ef14c96cee59b0", 12,
            "65348487de9f9a550e614ed44825cf4e7159fa59a50ba941f1658ed99b2b88da"},
        {"stream heads with short bodies, compressed", 9,
            "9c0a5ff1f8203d86a7e05755231e32c799dfcacda51036e8f3ef14c96cee59b0", 12,
            "65348487de9f9a550e614ed44825cf4e7159fa59a50ba941f1658ed99b2b88da"},
        {"long headers and unknown tags", 1,
            "5d08fb41fe42743b939f73c4125dcfb1667d003bbd3bba9788c0322d1ba72db6", 6,
            "8d3a86de6a7c1200128c3cd3f1182c7eb64525fa2ce2344e4bc28fb01f7db274"},
        {"long headers and unknown tags, compressed", 1,
            "5d08fb41fe42743b939f73c4125dcfb1667d003bbd3bba9788c0322d1ba72db6", 6,
            "8d3a86de6a7c1200128c3cd3f1182c7eb64525fa2ce2344e4bc28fb01f7db274"},
        {"cut inside a tag's body", 53,
            "87bbcbfd31afc95cd00dbda8327c6188c9d783069991ea8cb9f950e6ea6331d2", 68,
            "2f0baa8dbafd15677834d776bfcaa0b445f20b327c3f8151194e87498004cefe"},
        {"cut inside a tag's header", 53,
            "87bbcbfd31afc95cd00dbda8327c6188c9d783069991ea8cb9f950e6ea6331d2", 68,
            "2f0baa8dbafd15677834d776bfcaa0b445f20b327c3f8151194e87498004cefe"},
        {"cut after a tag's header", 53,
            "87bbcbfd31afc95cd00dbda8327c6188c9d783069991ea8cb9f950e6ea6331d2", 68,
            "2f0baa8dbafd15677834d776bfcaa0b445f20b327c3f8151194e87498004cefe"},
        {"cut at a tag's end", 54,
            "a8a41d0511bdf9049117dd18bf15716d5d1575339bc7ed76b8158a50a72b1718", 69,
            "ae1e030c3d99ffcf1f13292fc2d4707954590e1e3c882ae89dfbcc55d5c1f1d2"},
        {"cut one byte into a tag", 54,
            "a8a41d0511bdf9049117dd18bf15716d5d1575339bc7ed76b8158a50a72b1718", 69,
            "ae1e030c3d99ffcf1f13292fc2d4707954590e1e3c882ae89dfbcc55d5c1f1d2"},
        {"declared length inside a tag", 53,
            "87bbcbfd31afc95cd00dbda8327c6188c9d783069991ea8cb9f950e6ea6331d2", 68,
            "2f0baa8dbafd15677834d776bfcaa0b445f20b327c3f8151194e87498004cefe"},
        {"cut inside a sprite, in a tag", 9,
            "87998d7e1405e0d5286a68b68be4783333806991c5d30964f6dc4b4c1b316453", 14,
            "46f539ee0b09defee970363836fa9ed1fb0a2bf54ab44d26ce374067bbec2826"},
        {"cut inside a sprite, at a tag's start", 10,
            "c70bdf239f7805db13234919ab94d437e99c5be6d664a0a4a28ebd90b2960867", 15,
            "408218d7c659e31172c2c271095998d8564cc80233fee399b197c17492e1a6a9"},
        {"cut inside a sprite, before its End", 11,
            "fb506640c226124412f3d85d1b40895a62a75304e7927a2856d01fdf9f039d57", 16,
            "6022c21be27b0791599e3e4cb2d9c804971516eb97530b10e4804e8005af4809"},
        {"cut inside a sprite, in its End", 11,
            "fb506640c226124412f3d85d1b40895a62a75304e7927a2856d01fdf9f039d57", 16,
            "6022c21be27b0791599e3e4cb2d9c804971516eb97530b10e4804e8005af4809"},
        {"cut inside a sprite, by the declared length", 3,
            "d56edac5d0af19c2ff8bfb4884a3b65e6bf1c27b671f04d9d6a43fe51604489d", 6,
            "dff07ee4c535315696e6ba0f88538492feafa84681e1fa7319cb3ec9750ce491"},
        {"cut inside a sprite, by the declared length, compressed", 3,
            "d56edac5d0af19c2ff8bfb4884a3b65e6bf1c27b671f04d9d6a43fe51604489d", 6,
            "dff07ee4c535315696e6ba0f88538492feafa84681e1fa7319cb3ec9750ce491"},
        {"cut inside a nested sprite, in a tag", 13,
            "df8160171737d426f54c4a8707c6554f15b7c3af93191641c282255ab20e6aab", 18,
            "ab6a84ed8bcd3cb7cc2a12774dcc8d05d598ec99f9ff5d45e2025739bec2acff"},
        {"cut inside a nested sprite, at a tag's start", 14,
            "e4beec1b8d17825d5964ff554e4fbae226f869b4d1ed7c69d968e2b2b7a515dd", 19,
            "74984dd4e7bc980610509f840cc3b0fc4c997d8525d4646c2a300c70f7dd7414"},
        {"cut inside a nested sprite, before its End", 15,
            "3245d2e87e66bc19b99dac20128e6a1e3578cf292a45dfb5a884555d4874c3d9", 20,
            "e270a4cd5e176c8e23477da3d758a9c7aac4a4b532f6323906984bded4a9cfc1"},
        {"cut inside a nested sprite, in its End", 15,
            "3245d2e87e66bc19b99dac20128e6a1e3578cf292a45dfb5a884555d4874c3d9", 20,
            "e270a4cd5e176c8e23477da3d758a9c7aac4a4b532f6323906984bded4a9cfc1"},
        {"cut inside a nested sprite, by the declared length", 3,
            "d56edac5d0af19c2ff8bfb4884a3b65e6bf1c27b671f04d9d6a43fe51604489d", 6,
            "dff07ee4c535315696e6ba0f88538492feafa84681e1fa7319cb3ec9750ce491"},
        {"cut inside a nested sprite, by the declared length, compressed", 3,
            "d56edac5d0af19c2ff8bfb4884a3b65e6bf1c27b671f04d9d6a43fe51604489d", 6,
            "dff07ee4c535315696e6ba0f88538492feafa84681e1fa7319cb3ec9750ce491"},
        {"a cut sprite whose End comes before the cut", 4,
            "87d02c8d52daecb5f564944542885b468468cf2cc895fac6c39742e38c423730", 5,
            "a11db45f02f52bcb36ceada53a528f93515c6142a5f58a2e1e8390cad62bc440"},
        {"compressed stream cut at 3/10", 1,
            "bd6a2f1e3d0041178407a3141d014d9dad793c89e5e2ec6bd2470061591c1cc4", 2,
            "4b72e1413d2def2bf4e4e89d149093759be00bd2de654e82a7505ffb1f58e75d"},
        {"compressed stream damaged at 3/10", 1,
            "bd6a2f1e3d0041178407a3141d014d9dad793c89e5e2ec6bd2470061591c1cc4", 2,
            "4b72e1413d2def2bf4e4e89d149093759be00bd2de654e82a7505ffb1f58e75d"},
        {"compressed stream cut at 5/10", 5,
            "df64852f7926973ce90a7bd90777d83b3b8c53c4d67efa20ac4f7d3f0f9c65b0", 6,
            "624fd2c8361770837498007dedfefbe8a714186f05f35348903b4b3970828336"},
        {"compressed stream damaged at 5/10", 8,
            "7ab47f8b15887cefdcd0f5cb56cd4a6d0b961c4eb515133ffecbf9c274f22ae8", 76,
            "bec5256ca14cb805bb4ca6377bc218d8f0c2fc40fe60fe1e7a7bc7c6ff569a9a"},
        {"compressed stream cut at 9/10", 18,
            "057555d4eee31b3717142288e2bda706ef7161574c4d25a70802eb5437c600cd", 23,
            "d6a192bf99091d8775240d0a3b1c577a80b530e919cdb483d45339ffe955d204"},
        {"compressed stream damaged at 9/10", 20,
            "a9ec12e8255f696974db38453043d99dbe28fa45e249e2e0d99a155dc54ecfbd", 57,
            "f3047b70375994181676be0639bb9aa3ed35c9d8512a563a5b5e5e8168df45af"},
        {"compressed stream with a wrong check value", 53,
            "87bbcbfd31afc95cd00dbda8327c6188c9d783069991ea8cb9f950e6ea6331d2", 68,
            "2f0baa8dbafd15677834d776bfcaa0b445f20b327c3f8151194e87498004cefe"},
    };
    const std::vector<test::SwfWalkMovie> movies = test::SwfWalkMovies();
    // A movie added to or removed from the list needs a matching pin, or this assertion stops the
    // test.
    ASSERT_EQ(movies.size(), std::size(pins));
    for (std::size_t i = 0; i < movies.size(); ++i) {
        const Pin& pin = pins[i];
        SCOPED_TRACE(pin.name);
        // Pins are matched by index, so the name check catches a reordered list.
        ASSERT_EQ(movies[i].name, pin.name);
        const Walk walk = WalkOf(movies[i]);
        const std::string events = Lines(walk.events);
        // Each check streams the whole text on failure, which shows the walk that no longer
        // matches.
        EXPECT_EQ(walk.events.size(), pin.events) << events;
        EXPECT_EQ(Sha256Of(events), pin.eventsSha256) << events;
        const std::string positions = Lines(walk.positions);
        EXPECT_EQ(walk.positions.size(), pin.positions) << positions;
        EXPECT_EQ(Sha256Of(positions), pin.positionsSha256) << positions;
    }
}

// A compressed movie is walked as its plain twin: the same events, and the
// positions counted in the inflated movie.
TEST(SwfReaderMoviesTest, CompressedMoviesWalkAsTheirPlainTwins)
{
    // A movie whose name ends in this suffix is compared with the movie named without it.
    constexpr std::string_view kCompressed = ", compressed";
    std::map<std::string, Walk> plain;
    std::size_t twins = 0;
    for (const test::SwfWalkMovie& movie : test::SwfWalkMovies()) {
        const std::string_view name = movie.name;
        // Plain walks are stored as they come, so each plain movie must come before its compressed
        // twin. Names such as 'compressed stream cut at 3/10' lack the suffix and count as plain.
        if (!name.ends_with(kCompressed)) {
            plain[movie.name] = WalkOf(movie);
            continue;
        }
        SCOPED_TRACE(movie.name);
        const auto twin = plain.find(std::string(name.substr(0, name.size() - kCompressed.size())));
        // A compressed movie without an earlier plain twin stops the test.
        ASSERT_NE(twin, plain.end());
        const Walk walk = WalkOf(movie);
        EXPECT_EQ(walk.events, twin->second.events);
        // Positions must match as well, so they count offsets in the inflated movie, not in the
        // file.
        EXPECT_EQ(walk.positions, twin->second.positions);
        ++twins;
    }
    // At least one pair must have been compared for the test to pass.
    EXPECT_GT(twins, 0u);
}

} // namespace
} // namespace wavelory
