// A projector is read as the movie at its end, whatever the file is named;
// a trailer that points nowhere is refused with its reason.
#include "core/swf/Projector.h"

#include "core/swf/SwfReader.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/SwfEventLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::SwfTimeline;
using test::TempFolder;

// One event sound, id 7, holding eight 0x11 bytes in one frame. Only the header's compression
// differs between the two calls.
Bytes MovieWithOneSound(bool compressed)
{
    SwfTimeline tags;
    tags.DefineSound(7, {3, 1, true, false}, 4, Bytes(8, 0x11)).ShowFrame().End();
    return test::BuildSwf(tags, {.compressed = compressed});
}

TEST(ProjectorTest, TheMovieAtTheEndIsWalkedAsAMovieOfItsOwn)
{
    // Both header kinds must be found behind the projector's code and reported with their own
    // compression.
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        TempFolder folder;
        const Bytes movie = MovieWithOneSound(compressed);
        // 3000 bytes of 0x90 go ahead of the movie in the file that test::Projector builds.
        const std::string path =
            folder.WriteFile("game.exe", test::Projector(Bytes(3000, 0x90), movie));
        const std::optional<SwfHeaderFields> header = SwfReader::Probe(path);
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->inProjector);
        EXPECT_EQ(header->compressed, compressed);

        test::SwfEventLog log;
        NullProgressSink progress;
        // A single event with the original id and bytes shows that the walk started at the
        // embedded movie, not at the file's first byte.
        EXPECT_EQ(test::WalkSwf(path, log, progress), SwfWalkEnd::Finished);
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0].id, 7);
        EXPECT_EQ(log.events[0].data, Bytes(8, 0x11));

        // The same movie on its own is no projector.
        const std::optional<SwfHeaderFields> plain =
            SwfReader::Probe(folder.WriteFile("game.swf", movie));
        ASSERT_TRUE(plain);
        EXPECT_FALSE(plain->inProjector);
    }
}

TEST(ProjectorTest, TrailersThatPointNowhere)
{
    const Bytes movie = MovieWithOneSound(false);
    // Four fixed bytes, then the movie length, low byte first. For example, 50 gives 0x32, 0, 0,
    // 0.
    const auto trailer = [](std::uint32_t length) {
        return Bytes{0x56, 0x34, 0x12, 0xFA, static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 24)};
    };
    struct Case {
        const char* name;
        Bytes file;
        ProjectorMovie::Verdict verdict;
        const char* reason;
    };
    // A length of 0xFFFFFFF0 cannot fit in an 18-byte file. A length of 50 in a 108-byte file
    // lands in the filler of 1s. A length of 3 is too short for a header even with 'W' bytes
    // before it. trailer(0) alone leaves no movie at all.
    const Case cases[] = {
        {"no trailer", test::Joined({Bytes(100, 1), movie}), ProjectorMovie::Verdict::NoTrailer,
            ""},
        {"a length past the start", test::Joined({Bytes(10, 1), trailer(0xFFFFFFF0)}),
            ProjectorMovie::Verdict::LengthOutside,
            "a projector whose trailer gives a movie of 4294967280 bytes, more than the file "
            "holds"},
        {"a length to no signature", test::Joined({Bytes(100, 1), trailer(50)}),
            ProjectorMovie::Verdict::NoMovieThere, "a projector whose trailer points at no movie"},
        {"a length shorter than a header", test::Joined({Bytes(100, 'W'), trailer(3)}),
            ProjectorMovie::Verdict::NoMovieThere, "a projector whose trailer points at no movie"},
        {"the trailer alone", trailer(0), ProjectorMovie::Verdict::NoMovieThere,
            "a projector whose trailer points at no movie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.WriteFile("game", c.file);
        // FindProjectorMovie works on an open File and Probe works on a path; both must give the
        // same reason.
        std::optional<File> file = File::OpenForReading(path);
        ASSERT_TRUE(file);
        const ProjectorMovie found = FindProjectorMovie(*file);
        EXPECT_EQ(found.verdict, c.verdict);
        EXPECT_EQ(found.Reason(), c.reason);
        SourceRefusal refusal;
        EXPECT_FALSE(SwfReader::Probe(path, &refusal));
        // The file was read without trouble, so the refusal concerns its contents rather than an
        // unreadable file.
        EXPECT_FALSE(refusal.unreadable);
        EXPECT_EQ(refusal.reason, c.reason);
    }
}

} // namespace
} // namespace wavelory
