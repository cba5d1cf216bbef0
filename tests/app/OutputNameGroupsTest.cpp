/*
 * Tests how conversion requests are split into groups whose output names could collide.
 * NameWithoutNumbers strips trailing underscore-and-digits pieces from a name. GroupByOutputNames
 * gives each request a group number: sources meet when they share an output folder and a stripped
 * name, or when a movie named by its symbols shares their folder. Groups are numbered in the order
 * their first request appears.
 */
#include "app/OutputNameGroups.h"

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::TempFolder;

TEST(OutputNameGroupsTest, NumbersAtTheEndAreDroppedAndNothingElse)
{
    const struct {
        const char* name;
        const char* kept;
    } cases[] = {
        {"clip", "clip"},
        {"clip_1", "clip"},
        {"clip_001", "clip"},
        {"clip_001_2", "clip"},
        {"clip1", "clip1"}, // no underscore: a name of its own
        {"clip_", "clip_"},
        {"_1", ""},
        {"a_b_2", "a_b"},
        {"2004", "2004"},
        {"2004_07", "2004"}, // more than needed, which only costs parallelism
        {"", ""},
    };
    // Each trailing underscore followed by digits is dropped, again and again, so clip_001_2 gives
    // clip; a trailing underscore with no digits, or digits with no underscore, stays. 2004_07
    // gives 2004, joining names that need not meet.
    for (const auto& c : cases)
        EXPECT_EQ(NameWithoutNumbers(c.name), c.kept) << c.name;
}

// Sources that could want each other's output names share a group,
// numbered in the order of their first source; nothing else does.
TEST(OutputNameGroupsTest, SourcesMeetByFolderAndNameWithoutNumbers)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "other");
    const struct {
        const char* path;
        SourceKind kind;
        std::size_t group;
    } cases[] = {
        {"clip.swf", SourceKind::Swf, 0},
        {"song.swf", SourceKind::Swf, 1},
        {"clip.flv", SourceKind::Flv, 0},
        {"clip_1.flv", SourceKind::Flv, 0},
        {"clip_001.swf", SourceKind::Swf, 0},
        {"other/clip.swf", SourceKind::Swf, 2}, // another folder
        {"clip1.swf", SourceKind::Swf, 3},
        {"song_2.flv", SourceKind::Flv, 1},
    };
    std::vector<ConversionRequest> requests;
    std::vector<std::size_t> expected;
    // The kind takes no part: clip.swf and clip.flv share group 0, while other/clip.swf and
    // clip1.swf each start a group.
    for (const auto& c : cases) {
        ConversionRequest& request = requests.emplace_back();
        request.path = folder / c.path;
        request.kind = c.kind;
        expected.push_back(c.group);
    }
    EXPECT_EQ(GroupByOutputNames(requests), expected);
}

// Sources from different folders meet in the output folder they share.
TEST(OutputNameGroupsTest, SourcesMeetInTheirOutputFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "one");
    std::filesystem::create_directories(folder / "two");
    const struct {
        const char* path;
        const char* outputFolder; // empty: none
        std::size_t group;
    } cases[] = {
        {"one/clip.flv", "out", 0},
        {"two/clip_1.flv", "out", 0},
        {"two/clip.flv", "", 1},
        {"one/clip.swf", "out/sub", 2},
        {"one/clip_2.swf", "", 3},
    };
    // one/clip.flv and two/clip_1.flv both write to out and meet. two/clip.flv stays alone in two,
    // and out/sub is not out. one/clip_2.swf lands in one, where one/clip.flv does not write.
    std::vector<ConversionRequest> requests;
    std::vector<std::size_t> expected;
    for (const auto& c : cases) {
        ConversionRequest& request = requests.emplace_back();
        request.path = folder / c.path;
        request.kind =
            std::string_view(c.path).ends_with(".swf") ? SourceKind::Swf : SourceKind::Flv;
        // An empty outputFolder in the table leaves the request's outputFolder unset, so the
        // source's own folder counts.
        if (*c.outputFolder != '\0')
            request.outputFolder = folder / c.outputFolder;
        expected.push_back(c.group);
    }
    EXPECT_EQ(GroupByOutputNames(requests), expected);
}

// A movie named by its symbols may take any name in its folder.
TEST(OutputNameGroupsTest, AMovieNamedBySymbolsJoinsEverySourceOfItsFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "other");
    const struct {
        const char* path;
        SourceKind kind;
        OutputNaming naming;
        std::size_t group;
    } cases[] = {
        {"clip.swf", SourceKind::Swf, OutputNaming::Numbers, 0},
        {"other/song.flv", SourceKind::Flv, OutputNaming::Symbols, 1}, // a video takes no symbol
        {"song.swf", SourceKind::Swf, OutputNaming::Symbols, 0},
        {"other/clip.swf", SourceKind::Swf, OutputNaming::Numbers, 2},
        {"tune.flv", SourceKind::Flv, OutputNaming::Numbers, 0},
    };
    std::vector<ConversionRequest> requests;
    std::vector<std::size_t> expected;
    // song.swf, named by symbols, joins clip.swf and tune.flv in its folder whatever their names.
    // other/song.flv asks for symbols but is a video, so it meets nothing, and other/clip.swf
    // keeps a group of its own.
    for (const auto& c : cases) {
        ConversionRequest& request = requests.emplace_back();
        request.path = folder / c.path;
        request.kind = c.kind;
        request.naming = c.naming;
        expected.push_back(c.group);
    }
    EXPECT_EQ(GroupByOutputNames(requests), expected);
}

} // namespace
} // namespace wavelory
