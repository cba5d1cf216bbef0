// Where each output came from, as the command line tells it: in its JSON
// line, in its checksums and inside the file.
#include "tests/cli/CliProcess.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/JsonReader.h"
#include "tests/support/OutputTagReader.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/Sha256.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::RunCli;
using test::TempFolder;

// A 440 Hz mono sine at 22050 Hz, frames samples long, each appended as an unsigned 16-bit value.
test::Bytes PcmSamples(std::size_t frames)
{
    test::Bytes bytes;
    for (const std::int16_t sample : test::Sines(frames, 1, 22050, {440}))
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

// An event sound bound to a class, and a stream in sprite 7.
test::Bytes MovieWithProvenance()
{
    test::SwfTimeline sprite;
    // The sprite's stream: a head, then two blocks of 1000 samples, one shown per frame.
    sprite.SoundStreamHead({3, 2, true, false}, 1000)
        .SoundStreamBlock(PcmSamples(1000))
        .ShowFrame()
        .SoundStreamBlock(PcmSamples(1000))
        .ShowFrame()
        .End();
    test::SwfTimeline tags;
    // Sound 5 gets its class name from the symbol tag, and the sprite is placed as character 7.
    tags.DefineSound(5, {3, 2, true, false}, 11025, PcmSamples(11025))
        .SymbolNames(test::kTagSymbolClass, {{5, "com.game.Jump"}})
        .Sprite(7, sprite, 2)
        .ShowFrame()
        .End();
    return test::BuildSwf(tags);
}

// A missing or non-string member reads as "(none)", so a comparison fails with a readable value
// instead of crashing.
std::string Text(const test::JsonValue* value)
{
    return value && value->type == test::JsonValue::Type::String ? value->text : "(none)";
}

TEST(ProvenanceCliTest, JsonChecksumsTagsAndGaplessCountsDescribeEachOutput)
{
    TempFolder folder;
    const std::string movie = folder.WriteFile("m.swf", MovieWithProvenance());
    const test::CliResult run =
        RunCli({"convert", "--json", "--checksums", "--tag", "--gapless", "m.swf"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // With one source, --json prints one line, so the whole output parses as one value.
    const std::optional<test::JsonValue> line = test::ParseJson(run.out);
    ASSERT_TRUE(line) << run.out;
    // The source's checksum is the SHA-256 of the movie file itself.
    EXPECT_EQ(Text(line->Find("sha256")), test::Sha256Hex(test::ReadWholeFile(movie)));
    const test::JsonValue* outputs = line->Find("outputs");
    ASSERT_TRUE(outputs);
    // The event sound comes first and then the stream, an order the expected table relies on.
    ASSERT_EQ(outputs->items.size(), 2u) << run.out;

    const struct {
        std::optional<std::int64_t> id;
        const char* type;
        std::optional<std::string> linkName;
        std::optional<std::int64_t> sprite;
        const char* sound; // as the tag says it
    } expected[] = {
        {5, "event", "com.game.Jump", std::nullopt, "event 5"},
        {std::nullopt, "stream", std::nullopt, 7, "stream in sprite 7"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const test::JsonValue& output = outputs->items[i];
        const auto& e = expected[i];
        EXPECT_EQ(output.Find("id")->integer, e.id);
        EXPECT_EQ(Text(output.Find("type")), e.type);
        // linkName is written as JSON null, not left out, when the sound has no class name.
        EXPECT_EQ(output.Find("linkName")->type == test::JsonValue::Type::Null, !e.linkName);
        if (e.linkName) {
            EXPECT_EQ(Text(output.Find("linkName")), *e.linkName);
        }
        // timeline is the sprite's number for a stream inside a sprite, and the string main
        // otherwise.
        if (e.sprite) {
            EXPECT_EQ(output.Find("timeline")->integer, e.sprite);
        } else {
            EXPECT_EQ(Text(output.Find("timeline")), "main");
        }

        const std::string path = Text(output.Find("path"));
        const test::Bytes file = test::ReadWholeFile(path);
        EXPECT_EQ(Text(output.Find("sha256")), test::Sha256Hex(file));
        // The count is what a decoder trims the file to by its Info frame.
        const std::optional<test::ReferenceDecoding> decoded =
            test::DecodeMp3WithMpg123(file, test::Mp3Trim::Gapless);
        ASSERT_TRUE(decoded);
        // sampleCount must equal what a gapless decoder trims the file to.
        EXPECT_EQ(
            output.Find("sampleCount")->integer, static_cast<std::int64_t>(decoded->sampleCount));
        const std::optional<test::ReadBackTags> tags =
            test::ReadOutputTags(path, OutputFormat::Mp3);
        ASSERT_TRUE(tags);
        EXPECT_EQ(tags->source, "m.swf");
        EXPECT_EQ(tags->sound, e.sound);
        // The title tag carries the link name and is absent when there is none.
        EXPECT_EQ(tags->title, e.linkName);
    }

    // Without the options, no checksum and no tag.
    const test::CliResult plain = RunCli({"convert", "--json", "m.swf"}, folder.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    // A search of the raw text covers the source's checksum and every output's checksum at once.
    EXPECT_EQ(plain.out.find("sha256"), std::string::npos) << plain.out;
    const std::optional<test::JsonValue> plainLine = test::ParseJson(plain.out);
    ASSERT_TRUE(plainLine);
    const std::string plainPath = Text(plainLine->Find("outputs")->items[0].Find("path"));
    // Without --tag the file carries no tags that the reader can find.
    EXPECT_FALSE(test::ReadOutputTags(plainPath, OutputFormat::Mp3));
}

} // namespace
} // namespace wavelory
