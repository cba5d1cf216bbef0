/*
 * Checks ReadFlvMetadata against AMF0 script data made by the test helpers: the name onMetaData
 * followed by an ECMA array or object of properties. Each table case pairs bytes with the metadata
 * expected back. An empty optional means the data is not read as onMetaData at all, and a partly
 * filled one shows which properties survive a fault. A parse stopped by truncation, an unknown
 * marker or too deep a nesting keeps what it read before and loses what follows, and NaN, negative
 * and infinite numbers are dropped.
 */
#include "core/flv/FlvMetadata.h"

#include "tests/support/FlvBuilder.h"

#include <gtest/gtest.h>
#include <limits>

namespace wavelory {
namespace {

using test::Amf0EcmaArray;
using test::Amf0Number;
using test::Amf0Object;
using test::Amf0Property;
using test::Amf0String;
using test::Bytes;
using test::Joined;
using test::OnMetaData;

// A number inside `depth` objects, each holding the next as its one
// property; built in one pass, as deep nests are too large to build by
// copying.
Bytes NestedObjects(std::size_t depth)
{
    // Each level writes an AMF0 object marker (3) and then a property name of length 1, so the
    // next level is that property's value; depth 2 gives two such openers before the number.
    Bytes bytes;
    for (std::size_t i = 0; i < depth; ++i)
        bytes.insert(bytes.end(), {3, 0, 1, 'a'});
    // The innermost value, so a reader that gets all the way down finds a number rather than
    // another object.
    const Bytes number = Amf0Number(1);
    bytes.insert(bytes.end(), number.begin(), number.end());
    // Each {0, 0, 9} is an empty name followed by the object-end marker and closes one level, so
    // openers and closers balance at any depth.
    for (std::size_t i = 0; i < depth; ++i)
        bytes.insert(bytes.end(), {0, 0, 9});
    return bytes;
}

TEST(FlvMetadataTest, ReadsTheDescribingPropertiesWhateverSurroundsThem)
{
    // Two properties the reader keeps; they appear before, after and among unread ones, showing
    // that their place in the array does not matter.
    const Bytes duration = Amf0Property("duration", Amf0Number(12.5));
    const Bytes width = Amf0Property("width", Amf0Number(640));
    // Every type a value may have, skipped whole.
    const Bytes others = Joined({
        Amf0Property("stereo", {1, 1}), Amf0Property("encoder", Amf0String("Lavf")),
        Amf0Property("nothing", {5}), Amf0Property("unset", {6}), Amf0Property("again", {7, 0, 1}),
        Amf0Property("created", {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Amf0Property("long", {12, 0, 0, 0, 2, 'h', 'i'}),
        Amf0Property("xml", {15, 0, 0, 0, 1, '<'}),
        Amf0Property("typed", Joined({{16, 0, 1, 'T'}, width, {0, 0, 9}})),
        Amf0Property("keyframes",
            Amf0Object({Amf0Property(
                "times", Joined({{10, 0, 0, 0, 2}, Amf0Number(0), Amf0Number(1.5)}))})),
        Amf0Property("list", Amf0EcmaArray({Amf0Property("x", Amf0Number(3))}, 1)),
        Amf0Property("", Amf0Number(9)), // an empty name is no end marker
    });
    // Expected value with just duration and width set; every other field stays
    // default-constructed, so each case also checks that nothing else was picked up, such as the
    // infinite height below.
    const auto Metadata = [](std::optional<double> seconds, std::optional<double> pixels) {
        FlvMetadata metadata;
        metadata.duration = seconds;
        metadata.width = pixels;
        return metadata;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Bytes metaName = Amf0String("onMetaData");

    // An empty expected value means the data is not an onMetaData script (another name, a cut
    // name, nothing). Faults keep what came before them: after duration, a title string claiming
    // 0xFFFF bytes loses the width that follows but keeps 12.5. The ECMA array's count does not
    // end the walk, since 0xFFFFFFFF and 0 both yield both properties.
    const struct {
        const char* name;
        Bytes data;
        std::optional<FlvMetadata> metadata;
    } cases[] = {
        {"duration present", OnMetaData({duration, width}), Metadata(12.5, 640)},
        {"duration absent", OnMetaData({width}), Metadata(std::nullopt, 640)},
        {"an object rather than an ECMA array", Joined({metaName, Amf0Object({duration})}),
            Metadata(12.5, std::nullopt)},
        {"every other type on the way", OnMetaData({others, duration}),
            Metadata(12.5, std::nullopt)},
        {"a hostile ECMA array count",
            Joined({metaName, Amf0EcmaArray({duration, width}, 0xFFFFFFFF)}), Metadata(12.5, 640)},
        {"an ECMA array count of none", Joined({metaName, Amf0EcmaArray({duration, width}, 0)}),
            Metadata(12.5, 640)},
        {"no end marker", Joined({metaName, {8, 0, 0, 0, 1}, duration}),
            Metadata(12.5, std::nullopt)},
        {"a string running past the tag",
            Joined({metaName, {8, 0, 0, 0, 3}, duration,
                Amf0Property("title", {2, 0xFF, 0xFF, 'a', 'b'}), width}),
            Metadata(12.5, std::nullopt)},
        {"a name running past the tag",
            Joined({metaName, {8, 0, 0, 0, 3}, width, {0x7F, 0xFF, 'd'}}),
            Metadata(std::nullopt, 640)},
        {"a number cut short", Joined({metaName, {8, 0, 0, 0, 1}, width, {0, 1, 'x', 0, 1, 2}}),
            Metadata(std::nullopt, 640)},
        // Its missing bytes, read as zeros, would make it 12.5 all the same.
        {"a duration cut short",
            Joined({metaName, {8, 0, 0, 0, 2}, width, Amf0Property("duration", {0, 0x40, 0x29})}),
            Metadata(std::nullopt, 640)},
        {"a strict array counting more values than there are",
            OnMetaData({duration, Amf0Property("times", {10, 0xFF, 0xFF, 0xFF, 0xFF, 5}), width}),
            Metadata(12.5, std::nullopt)},
        {"nested objects at the bound",
            OnMetaData(
                {duration, Amf0Property("deep", NestedObjects(kMaxFlvMetadataDepth)), width}),
            Metadata(12.5, 640)},
        {"nested objects beyond the bound",
            OnMetaData(
                {duration, Amf0Property("deep", NestedObjects(kMaxFlvMetadataDepth + 1)), width}),
            Metadata(12.5, std::nullopt)},
        {"nested objects far beyond the bound",
            OnMetaData({duration, Amf0Property("deep", NestedObjects(200000)), width}),
            Metadata(12.5, std::nullopt)},
        {"a marker AMF0 does not define", OnMetaData({duration, Amf0Property("x", {0x11}), width}),
            Metadata(12.5, std::nullopt)},
        {"numbers that cannot be lengths",
            OnMetaData(
                {Amf0Property("duration", Amf0Number(nan)), Amf0Property("width", Amf0Number(-640)),
                    Amf0Property("height", Amf0Number(infinity))}),
            Metadata(std::nullopt, std::nullopt)},
        {"a duration given as a string",
            OnMetaData({Amf0Property("duration", Amf0String("12.5")), width}),
            Metadata(std::nullopt, 640)},
        {"only the name", metaName, Metadata(std::nullopt, std::nullopt)},
        {"another script tag", Joined({Amf0String("onCuePoint"), Amf0Object({duration})}),
            std::nullopt},
        {"the name running past the tag", {2, 0, 11, 'o', 'n', 'M', 'e', 't', 'a'}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    // Each case's name goes into the failure message, so a mismatch names the case.
    for (const auto& c : cases)
        EXPECT_EQ(ReadFlvMetadata(c.data), c.metadata) << c.name;

    // Sets every field the reader fills, covering the names the table never uses: height,
    // framerate and the two codec ids.
    FlvMetadata all;
    all.duration = 30.03;
    all.width = 1280;
    all.height = 720;
    all.frameRate = 29.97;
    all.videoCodecId = 7;
    all.audioCodecId = 10;
    EXPECT_EQ(ReadFlvMetadata(OnMetaData({
                  Amf0Property("duration", Amf0Number(30.03)),
                  Amf0Property("width", Amf0Number(1280)),
                  Amf0Property("height", Amf0Number(720)),
                  Amf0Property("framerate", Amf0Number(29.97)),
                  Amf0Property("videocodecid", Amf0Number(7)),
                  Amf0Property("audiocodecid", Amf0Number(10)),
              })),
        all);
}

} // namespace
} // namespace wavelory
