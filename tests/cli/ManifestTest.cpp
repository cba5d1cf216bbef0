#include "cli/Manifest.h"

#include "cli/Json.h"

#include <gtest/gtest.h>

namespace wavelory::cli {
namespace {

// What the reader takes from a line, and what it refuses: any line it
// cannot read whole is no entry.
TEST(ManifestTest, ReadsTheMembersItNeedsAndRefusesBrokenLines)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        std::string line;
        bool entry;
        std::string source = {};
        std::string status = {};
        std::optional<std::int64_t> size = {};
        std::optional<std::int64_t> mtime = {};
    } cases[] = {
        {R"j({"source":"/a.swf","kind":"swf","status":"2 Sound(s)","reason":null,"warnings":["x]"],"outputs":[{"path":"/a_001.mp3","onDisk":true}],"size":12,"mtime":1700000000123456789})j",
            true, "/a.swf", "2 Sound(s)", 12, 1700000000123456789},
        {R"j( { "status" : "converted" , "source" : "/b \"q\" \u00e9\ud83d\ude00.flv" } )j", true,
            "/b \"q\" \xC3\xA9\xF0\x9F\x98\x80.flv", "converted"},
        {R"j({"source":"/c.flv","status":"Failure","size":1.5,"mtime":-3})j", true, "/c.flv",
            "Failure", std::nullopt, -3},
        {R"j({"source":"/d.flv","status":"x","outputs":)j" + deep + "}", true, "/d.flv", "x"},
        {"not a result", false},
        {"", false},
        {R"j({"source":"/a.swf"})j", false},
        {R"j({"source":1,"status":"converted"})j", false},
        {R"j({"source":"/a.swf","status":"converted"} trailing)j", false},
        {R"j({"source":"/a.swf","status":"converted")j", false},
        {R"j({"source":"/a.swf","status":"conv)j", false},
        {R"j({"source":"/a.swf","status":"converted","outputs":[[}]})j", false},
        {R"j({"source":"/a.swf","status":"\x"})j", false},
        {R"j({"source":"/a.swf","status":"\u12"})j", false},
        {R"j({"source":"/a.swf","status":"\ud800\u0041"})j", false},
        {"{\"source\":\"/a\nb\",\"status\":\"converted\"}", false},
        {R"j({"source":"/a.swf","status":"converted",})j", false},
        {std::string(R"j({"source":"/a.swf","status":"converted","outputs":)j") + deep, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 120));
        const std::optional<ManifestEntry> entry = ParseManifestLine(c.line);
        ASSERT_EQ(entry.has_value(), c.entry);
        if (!entry)
            continue;
        EXPECT_EQ(entry->source, c.source);
        EXPECT_EQ(entry->status, c.status);
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->mtime, c.mtime);
    }
}

// The lines this program writes read back as written, whatever a path holds.
TEST(ManifestTest, WrittenLinesReadBack)
{
    for (const std::string path : {"/plain.swf", "/tab\there \"x\"\\.flv", "/\x01\x1F.swf"}) {
        JsonObject object;
        object.Add("source", path).Add("status", "1 Sound(s)").Add("size", std::int64_t{7});
        const std::optional<ManifestEntry> entry = ParseManifestLine(object.Text());
        ASSERT_TRUE(entry) << object.Text();
        EXPECT_EQ(entry->source, path);
        EXPECT_EQ(entry->size, 7);
    }
}

TEST(ManifestTest, OnlyAConvertedStatusSaysConverted)
{
    for (const char* yes : {"converted", "0 Sound(s)", "12 Sound(s)"})
        EXPECT_TRUE(StatusSaysConverted(yes)) << yes;
    for (const char* no : {"Failure", "Cancelled", "Rejected", " Sound(s)", "x Sound(s)",
             "1 Sound(s) ", "Converted", "failed"})
        EXPECT_FALSE(StatusSaysConverted(no)) << no;
}

} // namespace
} // namespace wavelory::cli
