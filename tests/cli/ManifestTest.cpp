#include "cli/Manifest.h"

#include "cli/Json.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory::cli {
namespace {

// What the reader takes from a line, and what it refuses: any line it
// cannot read whole is no entry.
TEST(ManifestTest, ReadsTheMembersItNeedsAndRefusesBrokenLines)
{
    // Balanced brackets a hundred thousand deep: the reader must get past such a member it does
    // not keep, and still refuse the line when the outer object never closes, as the last case
    // does.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        std::string line;
        bool entry;
        // Defaults let each refused case give only its line and false.
        std::string source = {};
        std::string status = {};
        // A number that is not an integer, such as 1.5, leaves size empty while the line stays an
        // entry; a negative mtime is kept as it is.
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
        // At most 120 characters, so the deep cases do not flood a failure message.
        SCOPED_TRACE(c.line.substr(0, 120));
        const std::optional<ManifestEntry> entry = ParseManifestLine(c.line);
        // An entry that appears or vanishes against the table ends the test here, before the
        // members of an absent entry could be compared.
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
    // Quotes, tabs, control bytes and bytes that are not valid UTF-8, which the writer escapes and
    // the reader must turn back into the very same bytes.
    for (const std::string path : {"/plain.swf", "/tab\there \"x\"\\.flv", "/\x01\x1F.swf",
             "/caf\xE9 \xFF\xC3.flv", "/\xED\xB2\x80.swf"}) {
        JsonObject object;
        object.Add("source", path).Add("status", "1 Sound(s)").Add("size", std::int64_t{7});
        const std::optional<ManifestEntry> entry = ParseManifestLine(object.Text());
        ASSERT_TRUE(entry) << object.Text();
        EXPECT_EQ(entry->source, path);
        EXPECT_EQ(entry->size, 7);
    }
}

// The options and files a line records, and a lone low surrogate outside
// the escaped bytes, which no line of this program holds.
TEST(ManifestTest, ReadsTheOptionsAndTheFilesALineNames)
{
    // Options away from their defaults, so a reader that dropped the options member would fail the
    // comparison.
    OutputOptions wav;
    wav.to = "wav";
    wav.outputDir = "/out";
    wav.gapless = true;
    // The options member is spliced in exactly as OptionsJson writes it, so reading it back must
    // give equal options.
    const std::optional<ManifestEntry> result = ParseManifestLine(
        R"j({"source":"/a.swf","status":"converted","outputs":[{"path":"/a_001.wav","onDisk":true},{"path":"/a_002.wav","onDisk":false}],"options":)j" +
        OptionsJson(wav) + "}");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->options, wav);
    // files holds only the outputs whose onDisk is true, so the second path is dropped.
    EXPECT_EQ(result->files, std::vector<std::string>{"/a_001.wav"});

    // A linking line names its files in planned instead of outputs, and with no options member the
    // options stay at their defaults.
    const std::optional<ManifestEntry> linking = ParseManifestLine(
        R"j({"source":"/a.swf","status":"linking","planned":["/a_001.mp3","/a_002.mp3"]})j");
    ASSERT_TRUE(linking);
    EXPECT_EQ(linking->options, OutputOptions{});
    EXPECT_EQ(linking->files, (std::vector<std::string>{"/a_001.mp3", "/a_002.mp3"}));

    EXPECT_FALSE(ParseManifestLine(R"j({"source":"/\udc20.swf","status":"converted"})j"));
    EXPECT_EQ(ParseManifestLine(R"j({"source":"/\udcff.swf","status":"converted"})j")->source,
        "/\xFF.swf");
}

// Skipped only when it converted, as it is now, under the same options, with
// every file still there; else converted again, in place of the files that
// are still there when the options are the same.
TEST(ManifestTest, AResumeSkipsOrReplacesByTheLastWord)
{
    test::TempFolder folder;
    // kept exists on disk; gone is a path that is never written.
    const std::string kept = folder.WriteFile("kept.mp3", {1});
    const std::string gone = folder / "gone.mp3";
    const FileStamp stamp{10, 20};
    const OutputOptions mp3;
    // mp3 holds the default options; wav differs from it only in the target format.
    OutputOptions wav;
    wav.to = "wav";
    const struct {
        const char* name;
        std::optional<EarlierResult> earlier;
        std::optional<FileStamp> now;
        OutputOptions options;
        bool skip;
        // Outputs still on disk that a new conversion overwrites in place rather than numbering
        // past. They stay empty when the options differ, because those files are left beside the
        // new ones.
        std::vector<std::string> replacing;
    } cases[] = {
        {"never seen", std::nullopt, stamp, mp3, false, {}},
        {"converted", EarlierResult{stamp, true, false, mp3, {kept}}, stamp, mp3, true, {}},
        {"other options", EarlierResult{stamp, true, false, mp3, {kept}}, stamp, wav, false, {}},
        {"file changed", EarlierResult{stamp, true, false, mp3, {kept}}, FileStamp{11, 20}, mp3,
            false, {kept}},
        {"file gone", EarlierResult{stamp, true, false, mp3, {kept}}, std::nullopt, mp3, false,
            {kept}},
        {"an output gone", EarlierResult{stamp, true, false, mp3, {kept, gone}}, stamp, mp3, false,
            {kept}},
        {"killed while linking", EarlierResult{stamp, false, true, mp3, {kept, gone}}, stamp, mp3,
            false, {kept}},
        {"failed", EarlierResult{stamp, false, false, mp3, {}}, stamp, mp3, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null earlier result stands for a source the manifest never held.
        const ResumeStep step = PlanResume(c.earlier ? &*c.earlier : nullptr, c.now, c.options);
        EXPECT_EQ(step.skip, c.skip);
        EXPECT_EQ(step.replacing, c.replacing);
    }
}

TEST(ManifestTest, OnlyAConvertedStatusSaysConverted)
{
    // Only the exact word converted, or a decimal count followed by " Sound(s)", counts. A
    // different case, stray spaces, or a missing or non-digit count is refused.
    for (const char* yes : {"converted", "0 Sound(s)", "12 Sound(s)"})
        EXPECT_TRUE(StatusSaysConverted(yes)) << yes;
    for (const char* no : {"Failure", "Cancelled", "Rejected", " Sound(s)", "x Sound(s)",
             "1 Sound(s) ", "Converted", "failed"})
        EXPECT_FALSE(StatusSaysConverted(no)) << no;
}

} // namespace
} // namespace wavelory::cli
