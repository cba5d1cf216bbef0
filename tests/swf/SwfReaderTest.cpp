/*
 * Tests the SWF reader from the file header down to single bytes: opening and probing headers in
 * plain, zlib and LZMA form, the reasons for refusals, damage reports, progress totals and
 * positions, the decompressing body sources, the windowed body cursor, sprite nesting, name
 * tables, binary data and cancelling. Most tests build a movie in memory with the SwfBuilder
 * helpers and write it into a TempFolder. They then open it with SwfReader::Open or Probe, walk it
 * into a SwfEventLog with a progress sink, and compare the described events, damage records and
 * recorded positions. Lower layers are driven directly: OpenBody opens a body source as the reader
 * does, and CursorOver puts a SwfBodyCursor over a PiecewiseBody that hands out bytes in pieces of
 * a chosen size.
 */
#include "core/swf/SwfReader.h"

#include "core/common/FileSystem.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/Sha256.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/SwfEventLog.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace wavelory {
namespace {

using test::Bytes;
using test::Joined;
using test::SwfFileOptions;
using test::SwfTimeline;
using test::TempFolder;

// All four fields are zero or false; every sound built with it is described as codec 0 in the
// expected event strings below.
constexpr test::SoundFormat kPcm = {0, 0, false, false};

// Overwrites bytes 4 to 7 with `length`, least significant byte first, so 20 becomes 20, 0, 0, 0
// and 0xFFFFFFFF becomes four 0xFF bytes. Nothing else changes, so compressed data stays as built.
// `file` must hold at least 8 bytes.
Bytes WithDeclaredLength(Bytes file, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

// Seeded, so the same size and seed give the same bytes on every run, and the sizes and cut
// positions derived from them repeat. Each byte keeps the low 8 bits of one 32-bit draw.
Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Five ShowFrame tags and an End tag: a body that the header cases can walk to its end.
SwfTimeline FiveFrames()
{
    return SwfTimeline().ShowFrame().ShowFrame().ShowFrame().ShowFrame().ShowFrame().End();
}

// Each case is written to the same file, then opened and probed separately. Open's result is
// checked for its movie info, compression and declared length, and for a walk that finishes with
// the right first position. Probe's result is checked only for its movie info.
TEST(SwfReaderTest, OpensAndProbesHeaders)
{
    const Bytes smallest =
        test::BuildSwf(SwfTimeline()); // header + 9-byte rectangle + rate + count
    ASSERT_EQ(smallest.size(), 21u);
    Bytes lowerCase = smallest;
    // All three signature letters are lowered; both Open and Probe refuse this, as they refuse a
    // wrong third letter alone.
    lowerCase[0] = 'f', lowerCase[1] = 'w', lowerCase[2] = 's';
    Bytes wrongThird = smallest;
    wrongThird[2] = 'X';
    // 31-bit fields need 21 body bytes before the frame count ends.
    const Bytes wide = test::BuildSwf(FiveFrames(),
        {.xMin = -(1 << 30), .xMax = (1 << 30) - 1, .rectBits = 31, .frameCount = 0x1234});
    // Version 7 and a declared length of 100, followed by a zlib stream that inflates to nothing:
    // the header fields never arrive, so both Open and Probe refuse it.
    const Bytes emptyStream = Joined({{'C', 'W', 'S', 7, 100, 0, 0, 0}, test::Deflate({})});
    // Nine zero bytes as the whole tag area. Used below with a declared length of 4 GB, which Open
    // and Probe both accept with the usual fields.
    const Bytes nineZeros = test::BuildSwf(SwfTimeline().Raw(Bytes(9, 0)));
    const Bytes lzma = test::BuildZws(FiveFrames(), {.version = 13});
    // A lower-case 'z' is refused just as the lower-case plain signature is.
    Bytes lzmaLowerCase = lzma;
    lzmaLowerCase[0] = 'z';
    // Fields in order: width, height, whole frame rate, frame count and version. A sixth field
    // holds the rate's fraction byte and stays at its default here; the fields case shows a rate
    // of 0x1880 giving 24 and 0x80.
    const SwfMovieInfo usual = {550, 400, 24, 1, 10};
    // tagsStart is 8 + the rectangle's bytes + 4. A rectangle of n-bit fields takes 5 + 4n bits,
    // rounded up to whole bytes. So 31-bit fields take 17 bytes and give 29, and the zero bits of
    // the header-only case take 1 byte and give 13. Rectangles of 9 and 6 bytes give 21 and 18.
    struct Case {
        const char* name;
        Bytes file;
        std::optional<SwfMovieInfo> opened; // none: Open refuses it
        std::optional<SwfMovieInfo> probed; // none: Probe refuses it
        std::uint64_t tagsStart = 0; // the walk's first position
    };
    // Width and height are the twip spans divided by 20 and truncated toward zero. So -30 gives
    // -1, 39 gives 1, 400 gives 20, 2^31 - 1 gives 107374182, and 2^30 + 5 gives 53687091. The
    // frame rate's high byte is the whole rate, as with 0x0C00 giving 12.
    const Case cases[] = {
        // A plain probe wants 20 body bytes, more than the smallest movie has.
        {"smallest", smallest, usual, {}, 21},
        {"declared 20", WithDeclaredLength(smallest, 20), {}, {}},
        {"lower-case signature", lowerCase, {}, {}},
        {"third letter", wrongThird, {}, {}},
        {"seven bytes", Bytes(smallest.begin(), smallest.begin() + 7), {}, {}},
        {"empty", {}, {}, {}},
        {"not zlib", {'C', 'W', 'S', 10, 40, 0, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, {},
            {}},
        {"zlib stream of nothing", emptyStream, {}, {}},
        // The fields the body lacks read as zero.
        {"header only", WithDeclaredLength(Bytes(smallest.begin(), smallest.begin() + 8), 100),
            SwfMovieInfo{0, 0, 0, 0, 10}, {}, 13},
        {"compressed", test::BuildSwf(FiveFrames(), {.compressed = true, .version = 6}),
            SwfMovieInfo{550, 400, 24, 1, 6}, SwfMovieInfo{550, 400, 24, 1, 6}, 21},
        {"fields",
            test::BuildSwf(FiveFrames(), {.version = 8, .frameRate = 0x1880, .frameCount = 300}),
            SwfMovieInfo{550, 400, 24, 300, 8, 0x80}, SwfMovieInfo{550, 400, 24, 300, 8, 0x80}, 21},
        {"a negative width", test::BuildSwf(FiveFrames(), {.xMax = -30, .yMax = 0}),
            SwfMovieInfo{-1, 0, 24, 1, 10}, SwfMovieInfo{-1, 0, 24, 1, 10}, 21},
        {"fractions of a pixel",
            test::BuildSwf(FiveFrames(),
                {.xMin = -200, .xMax = 200, .yMax = 39, .rectBits = 0, .frameRate = 0x0C00}),
            SwfMovieInfo{20, 1, 12, 1, 10}, SwfMovieInfo{20, 1, 12, 1, 10}, 18},
        {"compressed fields",
            test::BuildSwf(FiveFrames(),
                {.compressed = true, .version = 6, .xMax = 12800, .yMax = 9600, .frameCount = 2}),
            SwfMovieInfo{640, 480, 24, 2, 6}, SwfMovieInfo{640, 480, 24, 2, 6}, 21},
        {"widest rectangle", wide, SwfMovieInfo{107374182, 400, 24, 0x1234, 10},
            SwfMovieInfo{107374182, 400, 24, 0x1234, 10}, 29},
        // The frame count's high byte is missing.
        {"widest rectangle, 20 body bytes", Bytes(wide.begin(), wide.begin() + 28),
            SwfMovieInfo{107374182, 400, 24, 0x34, 10}, SwfMovieInfo{107374182, 400, 24, 0x34, 10},
            29},
        {"widest rectangle, 19 body bytes", Bytes(wide.begin(), wide.begin() + 27),
            SwfMovieInfo{107374182, 400, 24, 0, 10}, {}, 29},
        // Open reads no further than the declared length; Probe reads the
        // movie header all the same.
        {"widest rectangle, declared 21", WithDeclaredLength(wide, 21),
            SwfMovieInfo{107374182, 0, 0, 0, 10}, SwfMovieInfo{107374182, 400, 24, 0x1234, 10}, 29},
        {"widest rectangle, compressed",
            test::BuildSwf(
                FiveFrames(), {.compressed = true, .xMin = -(1 << 30), .xMax = 5, .rectBits = 31}),
            SwfMovieInfo{53687091, 400, 24, 1, 10}, SwfMovieInfo{53687091, 400, 24, 1, 10}, 29},
        {"compressed, declared 21",
            WithDeclaredLength(test::BuildSwf(FiveFrames(), {.compressed = true}), 21), usual,
            usual, 21},
        {"plain, declaring 4 GB", WithDeclaredLength(nineZeros, 0xFFFFFFFF), usual, usual, 21},
        {"compressed, declaring 4 GB",
            WithDeclaredLength(
                test::BuildSwf(SwfTimeline().Raw(Bytes(9, 0)), {.compressed = true}), 0xFFFFFFFF),
            usual, usual, 21},
        {"LZMA", lzma, SwfMovieInfo{550, 400, 24, 1, 13}, SwfMovieInfo{550, 400, 24, 1, 13}, 21},
        // Older than LZMA movies can be, read all the same.
        {"LZMA fields, version 6, no end marker",
            test::BuildZws(FiveFrames(),
                {.version = 6, .xMax = 12800, .yMax = 9600, .frameCount = 2}, {.endMarker = false}),
            SwfMovieInfo{640, 480, 24, 2, 6}, SwfMovieInfo{640, 480, 24, 2, 6}, 21},
        {"LZMA, lower-case signature", lzmaLowerCase, {}, {}},
        {"LZMA, properties and no data", Bytes(lzma.begin(), lzma.begin() + 17), {}, {}},
        {"LZMA, declaring 4 GB",
            WithDeclaredLength(test::BuildZws(SwfTimeline().Raw(Bytes(9, 0))), 0xFFFFFFFF), usual,
            usual, 21},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file name in one folder.
        const std::string path = folder.WriteFile("movie.swf", c.file);
        std::optional<SwfReader> reader = SwfReader::Open(path);
        ASSERT_EQ(reader.has_value(), c.opened.has_value());
        if (reader) {
            EXPECT_EQ(reader->header().info, *c.opened);
            // The expected compression follows the first letter of the signature: 'C' is zlib, 'Z'
            // is LZMA, and anything else is none. `compressed` must agree with it.
            const SwfCompression compression = c.file[0] == 'C' ? SwfCompression::Zlib
                : c.file[0] == 'Z'                              ? SwfCompression::Lzma
                                                                : SwfCompression::None;
            EXPECT_EQ(reader->header().compression, compression);
            EXPECT_EQ(reader->header().compressed, compression != SwfCompression::None);
            // The word at offset 4 is reported as written, even where it disagrees with the data,
            // as with 21 or 4 GB.
            EXPECT_EQ(reader->header().declaredLength, test::U32At(c.file, 4));
            // Not set aside in any case here, not even for the compressed movies declaring 21 or 4
            // GB. Compressed movies declaring less than 21 are covered further down.
            EXPECT_FALSE(reader->header().declaredLengthIgnored);
            test::SwfEventLog log;
            test::RecordingProgress progress;
            EXPECT_EQ(reader->Walk(log, progress), SwfWalkEnd::Finished);
            // The first recorded position is where the walk starts, which is the case's tagsStart.
            EXPECT_EQ(progress.stages.at(0).positions.front(), c.tagsStart);
        }
        // Probed whether or not Open accepted the file, since the two refuse different cases.
        const std::optional<SwfHeaderFields> header = SwfReader::Probe(path);
        ASSERT_EQ(header.has_value(), c.probed.has_value());
        if (header) {
            EXPECT_EQ(header->info, *c.probed);
        }
    }
    // Both refuse a path with no file behind it, and Probe refuses an empty path.
    EXPECT_FALSE(SwfReader::Open(folder / "missing.swf"));
    EXPECT_FALSE(SwfReader::Probe(folder / "missing.swf"));
    EXPECT_FALSE(SwfReader::Probe(""));
}

// Open and Probe must fill the same refusal. It holds an errno value with `unreadable` set when
// the file cannot be read, and zero with `unreadable` clear when the bytes are no movie they
// accept.
TEST(SwfReaderTest, RefusalsSayWhy)
{
    TempFolder folder;
    // A folder named like a movie: opening it for reading fails with EISDIR.
    ASSERT_TRUE(files::CreateFolder(folder / "folder.swf"));
    const struct {
        const char* name;
        std::optional<Bytes> file; // none: no such file
        bool unreadable;
        int error;
    } cases[] = {
        {"missing.swf", std::nullopt, true, ENOENT},
        {"folder.swf", std::nullopt, true, EISDIR},
        {"empty.swf", Bytes{}, false, 0},
        {"text.swf", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, false, 0},
        {"short.swf", WithDeclaredLength(test::BuildSwf(SwfTimeline().End()), 20), false, 0},
        // lc + lp over 4: liblzma decodes nothing of it.
        {"lzma-properties.swf", test::BuildZws(SwfTimeline().End(), {}, {.propertiesByte = 103}),
            false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            folder.WriteFile(c.name, *c.file);
        // Starts with an error of -1, which no case expects, so a refusal the reader leaves
        // untouched fails the check.
        SourceRefusal opened{true, -1, {}};
        EXPECT_FALSE(SwfReader::Open(folder / c.name, &opened));
        SourceRefusal probed{true, -1, {}};
        EXPECT_FALSE(SwfReader::Probe(folder / c.name, &probed));
        // Both the Open and the Probe refusal are checked against the same expected values.
        for (const SourceRefusal& refusal : {opened, probed}) {
            EXPECT_EQ(refusal.unreadable, c.unreadable);
            EXPECT_EQ(refusal.error, c.error);
        }
    }
}

// Damage is reported where it is met, with the offset in the movie as
// uncompressed; a walk of a whole movie reports none.
TEST(SwfReaderTest, DamageIsReported)
{
    using Kind = SwfDamage::Kind;
    const SwfTimeline first = SwfTimeline().DefineSound(1, kPcm, 2, {1, 2});
    const std::size_t firstEnd = 21 + first.bytes().size(); // the first tag starts at 21
    // A second sound with 100 bytes of data, large enough that cutting 40 bytes, or declaring 40
    // fewer, lands inside it.
    const SwfTimeline two = SwfTimeline(first).DefineSound(2, kPcm, 100, Bytes(100, 7));
    const Bytes whole = test::BuildSwf(SwfTimeline(two).End());
    // Declared by the cut files below, so each one claims the whole movie's length and ends early.
    const std::uint32_t length = static_cast<std::uint32_t>(whole.size());
    const SwfTimeline inner = SwfTimeline().DefineSound(3, kPcm, 2, {3, 4});
    // After the sprite's tag header and its id and frame count.
    const std::size_t innerEnd = firstEnd + 2 + 4 + inner.bytes().size();
    // The first sound, then a sprite holding the inner sound and its End; cut 3 bytes short below,
    // the data stops inside that sprite.
    const Bytes sprite =
        test::BuildSwf(SwfTimeline(first).Sprite(5, SwfTimeline(inner).End()).End());
    // Twenty sounds of 300 patterned bytes each, compressed below in both forms and then damaged.
    SwfTimeline sounds;
    for (std::uint8_t id = 1; id <= 20; ++id)
        sounds.DefineSound(id, kPcm, 300, test::Pattern(300, id));
    // Built from a copy before `sounds` gets its End tag on the next line, so both hold the same
    // tags. Its size bounds the damage offsets below.
    const Bytes plainSounds = test::BuildSwf(SwfTimeline(sounds).End());
    sounds.End();
    // Each damage gives its kind, its offset in the uncompressed movie, whether it lies inside a
    // tag, and a fourth flag that these cases set only when the damage lies within the sprite.
    struct Case {
        const char* name;
        Bytes file;
        std::vector<SwfDamage> damages;
    };
    // DataEnds names where the bytes stop: whole.size() - 40 for a 40-byte cut, and firstEnd + 1
    // when one byte of the next header came. TagPastEnd names the start of the tag that would
    // cross the end. A long header at firstEnd would end at firstEnd + 6, past a declared firstEnd
    // + 4. In the sprite, 0x8F, 0x03 is code 14 with a 15-byte body, but only its two bytes and
    // the End remain.
    const Case cases[] = {
        {"whole", whole, {}},
        {"cut inside a tag", Bytes(whole.begin(), whole.end() - 40),
            {{Kind::DataEnds, whole.size() - 40, true, false}}},
        {"cut between tags", test::BuildSwf(first, {.declaredLength = length}),
            {{Kind::DataEnds, firstEnd, false, false}}},
        {"cut inside a tag header",
            test::BuildSwf(SwfTimeline(first).Raw({0x3F}), {.declaredLength = length}),
            {{Kind::DataEnds, firstEnd + 1, true, false}}},
        {"declared length inside a tag", WithDeclaredLength(whole, length - 40),
            {{Kind::TagPastEnd, firstEnd, false, false}}},
        {"one byte of a tag header before the declared end",
            WithDeclaredLength(test::BuildSwf(SwfTimeline(first).Raw({0})),
                static_cast<std::uint32_t>(firstEnd + 1)),
            {{Kind::TagPastEnd, firstEnd, false, false}}},
        {"a long header past the declared end",
            WithDeclaredLength(test::BuildSwf(SwfTimeline(first).Raw({0x3F, 0x03, 1, 0})),
                static_cast<std::uint32_t>(firstEnd + 4)),
            {{Kind::TagPastEnd, firstEnd, false, false}}},
        {"a tag past its sprite's end",
            test::BuildSwf(
                SwfTimeline(first).Sprite(5, SwfTimeline(inner).Raw({0x8F, 0x03, 9, 9})).End()),
            {{Kind::TagPastEnd, innerEnd, false, true}}},
        {"cut inside a sprite", Bytes(sprite.begin(), sprite.end() - 3),
            {{Kind::DataEnds, sprite.size() - 3, true, true}}},
        {"compressed, cut", test::BuildSwf(first, {.compressed = true, .declaredLength = length}),
            {{Kind::DataEnds, firstEnd, false, false}}},
        {"LZMA, cut", test::BuildZws(first, {.declaredLength = length}),
            {{Kind::DataEnds, firstEnd, false, false}}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SwfEventLog log;
        NullProgressSink progress;
        // The walk finishes even where it meets damage, and the damages must match exactly, so the
        // whole movie reports none.
        ASSERT_EQ(test::WalkSwf(folder.WriteFile("movie.swf", c.file), log, progress),
            SwfWalkEnd::Finished);
        EXPECT_EQ(log.damages, c.damages);
    }

    // zlib and liblzma stop where they find the damage, wherever that is.
    for (Bytes damaged : {test::BuildSwf(sounds, {.compressed = true}), test::BuildZws(sounds)}) {
        // Traces the signature letter, 'C' or 'Z', to tell the two runs apart.
        SCOPED_TRACE(damaged[0]);
        // Eight bytes of 0xFF from 70 percent of the file's size onward; for a 1000-byte file that
        // is offsets 700 to 707.
        std::fill_n(
            damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() * 7 / 10), 8, 0xFF);
        test::SwfEventLog log;
        NullProgressSink progress;
        ASSERT_EQ(test::WalkSwf(folder.WriteFile("movie.swf", damaged), log, progress),
            SwfWalkEnd::Finished);
        ASSERT_EQ(log.damages.size(), 1u);
        // Exactly one damage, of the compressed kind, at an offset inside the movie as
        // uncompressed.
        EXPECT_EQ(log.damages[0].kind, Kind::CompressedDataDamaged);
        EXPECT_LT(log.damages[0].offset, plainSounds.size());
    }
}

// A compressed movie declaring less than a header's length is read to the
// end of its data, which ends it cleanly between two tags; a plain one is
// still no movie.
TEST(SwfReaderTest, CompressedMoviesDeclaringTooLittleAreReadToTheirEnd)
{
    // Three tags that lie well before any cut: an event sound, a stream head and a stream block.
    const SwfTimeline sounds = SwfTimeline()
                                   .DefineSound(1, kPcm, 4, {1, 2, 3, 4})
                                   .SoundStreamHead(kPcm, 2)
                                   .SoundStreamBlock({5, 6});
    // Random bytes do not compress: cutting the file's last 500 bytes cuts
    // this sound's tag.
    const SwfTimeline last = SwfTimeline(sounds).DefineSound(2, kPcm, 2000, RandomBytes(2000, 7));
    const Bytes plain = test::BuildSwf(last);
    // Where the last sound's tag begins, which is the last position reported when the data ends
    // inside it.
    const std::uint64_t lastStart = 21 + sounds.bytes().size();
    const std::vector<std::string> all = {"sound 1 (codec 0, 4 samples, 4 bytes)",
        "head (codec 0, 2 per block)", "block 2", "sound 2 (codec 0, 2000 samples, 2000 bytes)"};
    // Drops the last 500 bytes of a built file.
    const auto cut = [](Bytes file) {
        file.resize(file.size() - 500);
        return file;
    };
    struct Case {
        std::string name;
        Bytes file;
        std::uint64_t walked; // the last position reported
        bool cutInsideATag = false; // the last sound is not reported
    };
    std::vector<Case> cases;
    // Eight cases: declared 0 and 20, each with and without an End tag, each in zlib and in LZMA.
    // Every one declares less than a header's 21 bytes.
    for (const std::uint32_t declared : {0u, 20u}) {
        const std::string named = ", declaring " + std::to_string(declared);
        for (const bool end : {true, false}) {
            const SwfTimeline tags = end ? SwfTimeline(last).End() : last;
            const std::string ended = end ? "" : ", no End tag";
            // `plain` has no End tag, so an End tag adds its 2 bytes to the last position.
            const std::uint64_t walked = plain.size() + (end ? 2 : 0);
            cases.push_back({"zlib" + named + ended,
                test::BuildSwf(tags, {.compressed = true, .declaredLength = declared}), walked});
            cases.push_back({"LZMA" + named + ended,
                test::BuildZws(tags, {.declaredLength = declared}), walked});
        }
    }
    // An LZMA stream without an end marker is also read to where its data stops.
    cases.push_back({"LZMA, declaring 0, no end marker",
        test::BuildZws(SwfTimeline(last).End(), {.declaredLength = 0}, {.endMarker = false}),
        plain.size() + 2});
    // A cut case walks no further than the start of the cut sound and reports that sound as
    // damage.
    cases.push_back({"zlib, declaring 0, cut",
        cut(test::BuildSwf(last, {.compressed = true, .declaredLength = 0})), lastStart, true});
    cases.push_back({"LZMA, declaring 0, cut", cut(test::BuildZws(last, {.declaredLength = 0})),
        lastStart, true});
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile("movie.swf", c.file);
        std::optional<SwfReader> reader = SwfReader::Open(path);
        ASSERT_TRUE(reader);
        // Set in every case here, since each declares less than 21.
        EXPECT_TRUE(reader->header().declaredLengthIgnored);
        const std::optional<SwfHeaderFields> probed = SwfReader::Probe(path);
        ASSERT_TRUE(probed);
        // Probe gives the same header fields as Open, flag included.
        EXPECT_EQ(*probed, reader->header());
        EXPECT_EQ(probed->info, (SwfMovieInfo{550, 400, 24, 1, 10}));
        // What the compressed bytes could decode to at most.
        const std::uint64_t ratio = c.file[0] == 'Z' ? 7200 : 1032;
        // With no usable declared length, the total is the most the data could decode to: a
        // 1000-byte zlib file gives 8 + 992 * 1032 = 1023752.
        EXPECT_EQ(reader->ProgressTotal(), 8 + (c.file.size() - 8) * ratio);
        test::SwfEventLog log;
        test::RecordingProgress progress;
        ASSERT_EQ(reader->Walk(log, progress), SwfWalkEnd::Finished);
        EXPECT_EQ(progress.stages.at(0).positions.back(), c.walked);
        if (!c.cutInsideATag) {
            EXPECT_EQ(test::DescribeEvents(log.events), all);
            EXPECT_TRUE(log.damages.empty());
            continue;
        }
        EXPECT_EQ(test::DescribeEvents(log.events), std::vector(all.begin(), all.end() - 1));
        ASSERT_EQ(log.damages.size(), 1u);
        EXPECT_EQ(log.damages[0].kind, SwfDamage::Kind::DataEnds);
        EXPECT_TRUE(log.damages[0].insideTag);
        // The one damage lies strictly between the cut sound's first byte and the end of the
        // uncompressed movie.
        EXPECT_GT(log.damages[0].offset, lastStart);
        EXPECT_LT(log.damages[0].offset, plain.size());
    }

    // A plain movie cannot be read to the end of its data: it has no end.
    const std::string path =
        folder.WriteFile("movie.swf", test::BuildSwf(last, {.declaredLength = 20}));
    EXPECT_FALSE(SwfReader::Open(path));
    EXPECT_FALSE(SwfReader::Probe(path));
}

TEST(SwfReaderTest, TagHeadersShortAndLong)
{
    // Six header bytes and ten body bytes, so this tag takes 21 to 37.
    Bytes tags = {0xBF, 0x0B, 10, 0, 0, 0}; // code 46, the long form: 10 bytes
    tags.insert(tags.end(), 10, 0x55);
    // 0x0384 is code 14 with the short length 4, so this tag takes 37 to 43.
    tags.insert(tags.end(), {0x84, 0x03, 1, 2, 3, 4}); // DefineSound of 4 bytes: no sound
    // A one-byte sound takes 10 bytes in all, here 43 to 53.
    const Bytes sound = SwfTimeline().DefineSound(2, kPcm, 1, {9}).bytes();
    tags.insert(tags.end(), sound.begin(), sound.end());
    // Code 1023 claiming 4 GB: its end does not wrap around to an earlier
    // position, it lies past the data.
    tags.insert(tags.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Lies after the 4 GB claim and is never reached, so only the first of the two sounds is
    // described.
    tags.insert(tags.end(), sound.begin(), sound.end());
    TempFolder folder;
    test::SwfEventLog log;
    test::RecordingProgress progress;
    ASSERT_EQ(test::WalkSwf(folder.WriteFile("tags.swf", test::BuildSwf(SwfTimeline().Raw(tags))),
                  log, progress),
        SwfWalkEnd::Finished);
    EXPECT_EQ(test::DescribeEvents(log.events),
        std::vector<std::string>{"sound 2 (codec 0, 1 samples, 1 bytes)"});
    // One position at the start and one after each tag that fits: 21, 37, 43 and 53. There is none
    // for the tag claiming 4 GB, and the walk still ends as Finished.
    EXPECT_EQ(progress.stages.at(0).positions, (std::vector<std::uint64_t>{21, 37, 43, 53}));
}

TEST(SwfReaderTest, ProgressTotalIsWhatTheFileCanHold)
{
    const Bytes tags = RandomBytes(500, 1);
    // 521 bytes: 21 of header and 500 of tags.
    const Bytes plain = test::BuildSwf(SwfTimeline().Raw(tags));
    const std::uint32_t length = static_cast<std::uint32_t>(plain.size());
    const Bytes deflated = test::BuildSwf(SwfTimeline().Raw(tags), {.compressed = true});
    Bytes longer = plain;
    // 64 bytes past the declared length do not raise the total.
    longer.insert(longer.end(), 64, 0xEE);
    // Zeros compress far enough that even the most this stream could decode to lies under the 4 GB
    // declared.
    const Bytes zeros = test::BuildSwf(SwfTimeline().Raw(Bytes(100000, 0)), {.compressed = true});
    const Bytes lzmaZeros = test::BuildZws(SwfTimeline().Raw(Bytes(100000, 0)));
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t total;
    };
    // The total is the declared length unless the file cannot hold that much. A plain file then
    // counts its own size, 521 - 100 = 421 for the short one. A compressed file counts 8 plus its
    // stored bytes times 1032 for zlib, or times 7200 for LZMA.
    const Case cases[] = {
        {"plain", plain, length},
        {"plain, longer than declared", longer, length},
        {"plain, 100 bytes short", Bytes(plain.begin(), plain.end() - 100), length - 100},
        {"plain, declaring 4 GB", WithDeclaredLength(plain, 0xFFFFFFFF), length},
        {"compressed", deflated, length},
        {"compressed, declaring 4 GB", WithDeclaredLength(zeros, 0xFFFFFFFF),
            8 + (zeros.size() - 8) * 1032},
        {"LZMA", test::BuildZws(SwfTimeline().Raw(tags)), length},
        {"LZMA, declaring 4 GB", WithDeclaredLength(lzmaZeros, 0xFFFFFFFF),
            8 + (lzmaZeros.size() - 8) * 7200},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::optional<SwfReader> reader =
            SwfReader::Open(folder.WriteFile("movie.swf", c.file));
        ASSERT_TRUE(reader) << c.name;
        EXPECT_EQ(reader->ProgressTotal(), c.total) << c.name;
    }
}

// Opens `file`'s body as the reader does, with the limit its header declares.
std::unique_ptr<SwfBodySource> OpenBody(const std::string& path, std::uint64_t& limit)
{
    // Opens the file and reads its 8-byte header; returns null if the file cannot be opened or
    // holds fewer than 8 bytes.
    std::optional<File> file = File::OpenForReading(path);
    std::array<std::uint8_t, 8> bytes{};
    if (!file || file->Read(bytes.data(), 8) != 8u)
        return nullptr;
    const std::optional<SwfFileHeader> header = ParseSwfFileHeader(bytes);
    // The limit excludes the 8 header bytes, so a declared 5000 leaves 4992.
    limit = header->declaredLength - 8;
    // The file is handed on positioned just after its header.
    return OpenSwfBody(std::move(*file), *header, limit);
}

TEST(SwfReaderTest, BodiesStreamWhatTheFileHolds)
{
    const Bytes tags = RandomBytes(200000, 3);
    // Mostly zeros, with every 4099th byte set to the low byte of its index: index 4099, which is
    // 0x1003, holds 3.
    Bytes sparse(300000, 0);
    for (std::size_t i = 0; i < sparse.size(); i += 4099)
        sparse[i] = static_cast<std::uint8_t>(i);
    const Bytes plain = test::BuildSwf(SwfTimeline().Raw(tags));
    const Bytes deflated = test::BuildSwf(SwfTimeline().Raw(tags), {.compressed = true});
    const Bytes deflatedSparse = test::BuildSwf(SwfTimeline().Raw(sparse), {.compressed = true});
    // The body is the plain movie after its 8-byte header: 13 bytes of header fields plus the
    // 200000 random bytes, 200013 in all.
    const Bytes body(plain.begin() + 8, plain.end());
    const Bytes sparsePlain = test::BuildSwf(SwfTimeline().Raw(sparse));
    const Bytes sparseBody(sparsePlain.begin() + 8, sparsePlain.end());
    Bytes longer = plain;
    longer.insert(longer.end(), 64, 0xEE);
    // Deflated data followed by 64 bytes that are no part of the stream.
    Bytes trailing = deflated;
    trailing.insert(trailing.end(), 64, 0xEE);
    // The same plain movie, with its body compressed by LZMA.
    const Bytes lzma = test::ZwsFromPlain(plain);
    Bytes lzmaTrailing = lzma;
    lzmaTrailing.insert(lzmaTrailing.end(), 64, 0xEE);
    struct Expected {
        std::size_t size = 0;
        std::string sha256;
    };
    // The first `size` bytes of a body.
    const auto start = [](const Bytes& bytes, std::size_t size) {
        // Size and SHA-256 digest of the first `size` bytes; only these two are compared.
        return Expected{size, test::Sha256Hex(std::span(bytes.data(), size))};
    };
    struct Case {
        std::string name;
        Bytes file;
        Expected body;
    };
    // A declared length shorter than the data cuts the body at that length less 8, so 5000 gives
    // 4992 and 70000 gives 69992. Trailing bytes and a plain file longer than declared add
    // nothing, and a 4 GB declaration yields the whole body.
    std::vector<Case> cases = {
        {"plain", plain, start(body, body.size())},
        {"plain, longer than declared", longer, start(body, body.size())},
        {"plain, cut", Bytes(plain.begin(), plain.end() - 1000), start(body, body.size() - 1000)},
        {"plain, declared short", WithDeclaredLength(plain, 5000), start(body, 5000 - 8)},
        // The input comes in several chunks.
        {"compressed", deflated, start(body, body.size())},
        // The output is far larger than the input.
        {"compressed, sparse", deflatedSparse, start(sparseBody, sparseBody.size())},
        {"compressed, bytes after the stream", trailing, start(body, body.size())},
        {"compressed, declared short", WithDeclaredLength(deflated, 70000), start(body, 70000 - 8)},
        {"compressed, declaring 4 GB", WithDeclaredLength(deflatedSparse, 0xFFFFFFFF),
            start(sparseBody, sparseBody.size())},
        // Cut inside its last block: the match being copied when the data ran
        // out still gives all its bytes, also to reads of one byte.
        {"compressed, sparse, cut in its last block",
            Bytes(deflatedSparse.begin(), deflatedSparse.end() - 8), start(sparseBody, 299241)},
        {"LZMA", lzma, start(body, body.size())},
        {"LZMA, no end marker", test::ZwsFromPlain(plain, {.endMarker = false}),
            start(body, body.size())},
        // The last match gives its bytes after the data has run out.
        {"LZMA, sparse, no end marker", test::ZwsFromPlain(sparsePlain, {.endMarker = false}),
            start(sparseBody, sparseBody.size())},
        {"LZMA, bytes after the stream", lzmaTrailing, start(body, body.size())},
        {"LZMA, declared short", WithDeclaredLength(lzma, 70000), start(body, 70000 - 8)},
        {"LZMA, declaring 4 GB", WithDeclaredLength(test::ZwsFromPlain(sparsePlain), 0xFFFFFFFF),
            start(sparseBody, sparseBody.size())},
    };
    // A cut stream yields the start of the body; a damaged one whatever
    // zlib gives until it finds the damage.
    const std::pair<std::size_t, std::size_t> cut[] = {
        {2, 0}, {100, 93}, {5000, 4993}, {100000, 99963}};
    // Each pair keeps `at` compressed bytes after the header and expects the first `size` body
    // bytes: 2 kept bytes yield none, and 100 yield 93.
    for (const auto& [at, size] : cut) {
        cases.push_back({"compressed, cut at " + std::to_string(at),
            Bytes(deflated.begin(), deflated.begin() + 8 + static_cast<std::ptrdiff_t>(at)),
            start(body, size)});
    }
    const std::pair<std::size_t, Expected> damaged[] = {
        {2, {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {100, {200013, "ed71c586df6dd8bfd9081e3fdf37a6ae6904040303af3c069a316c6ed76a3962"}},
        {5000, {200013, "b27c9e24bbf378ea9c2f258723b968f782b30228db1ae905c2b6825870ee7988"}},
        {100000, {200013, "47ecfa54957936093b5555021780b871f7fd8ee252d3315b6e18f402b5950fdb"}},
    };
    // Four bytes of 0xFF go over the compressed data from `at` onward, and the expected size and
    // digest are what the source gives. From offset 100 on, that is 200013 bytes, as many as the
    // body holds.
    for (const auto& [at, expected] : damaged) {
        Bytes file = deflated;
        std::fill(file.begin() + 8 + static_cast<std::ptrdiff_t>(at),
            file.begin() + 12 + static_cast<std::ptrdiff_t>(at), 0xFF);
        cases.push_back({"compressed, damaged at " + std::to_string(at), file, expected});
    }
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile("movie.swf", c.file);
        // Reads of odd sizes, one byte, and more than a window.
        for (const std::size_t read : {std::size_t{1}, std::size_t{777}, std::size_t{300000}}) {
            std::uint64_t bodyLimit = 0;
            // A fresh source for each read size, since each loop reads its source to the end.
            const std::unique_ptr<SwfBodySource> source = OpenBody(path, bodyLimit);
            ASSERT_TRUE(source);
            Bytes streamed;
            Bytes chunk(read);
            // Reads until a read gives nothing; any read may give fewer bytes than asked.
            while (const std::size_t got = source->Read(chunk.data(), read))
                streamed.insert(streamed.end(), chunk.begin(), chunk.begin() + got);
            // A source at its end keeps giving nothing and reports no read failure.
            EXPECT_EQ(source->Read(chunk.data(), read), 0u);
            EXPECT_FALSE(source->ReadFailed());
            EXPECT_EQ(streamed.size(), c.body.size) << read;
            EXPECT_EQ(test::Sha256Hex(streamed), c.body.sha256) << read;
        }
    }
}

// LZMA bodies whose fields lie, whose properties liblzma refuses, and whose
// data is cut off or damaged: a cut keeps what came out, damage is told, a
// field says nothing the data does not.
TEST(SwfReaderTest, HostileLzmaBodies)
{
    // 200000 random bytes make a body of 200013 bytes.
    const Bytes plain = test::BuildSwf(SwfTimeline().Raw(RandomBytes(200000, 4)));
    const Bytes body(plain.begin() + 8, plain.end());
    const Bytes lzma = test::ZwsFromPlain(plain);
    const std::size_t data = lzma.size() - 17; // after the length and the properties
    // The file offset of the LZMA data's `offset`th byte.
    const auto atData = [](std::size_t offset) {
        return static_cast<std::ptrdiff_t>(17 + offset);
    };
    struct Case {
        std::string name;
        Bytes file;
        std::size_t atLeast; // bytes of the body that come out whole
        std::size_t atMost; // bytes that come out at all
        bool damaged;
    };
    // Fields claiming a huge dictionary or a wrong stream length still yield the whole body.
    // Refused properties give nothing and set Damaged. A file cut inside the properties gives
    // nothing without setting it.
    std::vector<Case> cases = {
        {"whole, version 10", lzma, body.size(), body.size(), false},
        {"a dictionary of 4 GiB claimed",
            test::ZwsFromPlain(plain, {.dictionaryField = 0xFFFFFFFF}), body.size(), body.size(),
            false},
        {"stream length 0", test::ZwsFromPlain(plain, {.streamLength = 0}), body.size(),
            body.size(), false},
        {"stream length 4 GB", test::ZwsFromPlain(plain, {.streamLength = 0xFFFFFFFF}), body.size(),
            body.size(), false},
        {"stream length of half the data",
            test::ZwsFromPlain(plain, {.streamLength = static_cast<std::uint32_t>(data / 2)}),
            body.size(), body.size(), false},
        // lc + lp over 4, and a byte past the largest lc, lp and pb.
        {"properties byte 103", test::ZwsFromPlain(plain, {.propertiesByte = 103}), 0, 0, true},
        {"properties byte 225", test::ZwsFromPlain(plain, {.propertiesByte = 225}), 0, 0, true},
        {"cut in the properties", Bytes(lzma.begin(), lzma.begin() + 14), 0, 0, false},
    };
    // Random bytes do not compress: a cut leaves about as many bytes as it
    // keeps of the data.
    for (const bool endMarker : {true, false}) {
        const Bytes whole = endMarker ? lzma : test::ZwsFromPlain(plain, {.endMarker = false});
        // Each stream is cut within its own data, one byte short at most.
        const std::size_t wholeData = whole.size() - 17;
        // Each cut keeps `at` bytes of data and expects between at - at / 10 - 3 and `at` body
        // bytes: between 4497 and 5000 for a cut at 5000, and between 0 and 3 for a cut at 3.
        for (const std::size_t at : {std::size_t{3}, std::size_t{100}, std::size_t{5000},
                 std::size_t{100000}, wholeData - 1}) {
            cases.push_back({"cut at " + std::to_string(at) + (endMarker ? "" : ", no end marker"),
                Bytes(whole.begin(), whole.begin() + atData(at)), at - at / 10 - 3, at, false});
        }
    }
    // What comes out before the damage is found may not be the body's.
    for (const std::size_t at : {std::size_t{0}, std::size_t{100}, std::size_t{100000}}) {
        Bytes file = lzma;
        std::fill(file.begin() + atData(at), file.begin() + atData(at + 4), 0xFF);
        cases.push_back(
            {"damaged at " + std::to_string(at), file, at - at / 10, body.size(), true});
    }
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t limit = 0;
        const std::unique_ptr<SwfBodySource> source =
            OpenBody(folder.WriteFile("movie.swf", c.file), limit);
        ASSERT_TRUE(source);
        Bytes streamed(body.size() + 1);
        std::size_t size = 0;
        // Reads 777 bytes at a time into the buffer, after what came so far.
        while (const std::size_t got = source->Read(streamed.data() + size, 777))
            size += got;
        EXPECT_GE(size, c.atLeast);
        EXPECT_LE(size, c.atMost);
        // All of it is the body's, unless damage made some of it.
        const std::size_t whole = c.damaged ? c.atLeast : size;
        EXPECT_TRUE(std::equal(
            streamed.begin(), streamed.begin() + static_cast<std::ptrdiff_t>(whole), body.begin()));
        // Damaged is set by refused properties and by overwritten data, and by no cut and no lying
        // field.
        EXPECT_EQ(source->Damaged(), c.damaged);
        EXPECT_FALSE(source->ReadFailed());
    }

    // A dictionary claimed far beyond the body costs what the body can use:
    // the declared body, a probe's few bytes, and never more than the limit.
    const Bytes hugeDictionary = test::ZwsFromPlain(plain, {.dictionaryField = 0xFFFFFFFF});
    const std::string path = folder.WriteFile("movie.swf", hugeDictionary);
    const struct {
        std::uint64_t limit;
        std::uint64_t most;
    } memory[] = {
        {21, 128 * 1024},
        {body.size(), body.size() + 128 * 1024},
        {0xFFFFFFFF, SwfLzmaBody::kMemoryLimit},
    };
    for (const auto& m : memory) {
        // A fresh file for each limit, opened on the LZMA body directly.
        std::optional<File> file = File::OpenForReading(path);
        ASSERT_TRUE(file);
        // Past the 8-byte file header, where the LZMA body's own fields begin.
        ASSERT_TRUE(file->Seek(8));
        const std::unique_ptr<SwfLzmaBody> source = SwfLzmaBody::Create(std::move(*file), m.limit);
        ASSERT_TRUE(source);
        std::uint8_t byte = 0;
        // The first byte of the body must come out, so the decoder is set up before its memory is
        // read.
        EXPECT_EQ(source->Read(&byte, 1), 1u);
        EXPECT_EQ(byte, body[0]);
        EXPECT_GT(source->DecoderMemory(), 0u);
        // The decoder's memory must be above zero and no more than the case's bound.
        EXPECT_LE(source->DecoderMemory(), m.most) << m.limit;
    }
}

// Gives its bytes a few at a time, as a file cut into pieces would.
class PiecewiseBody final : public SwfBodySource {
public:
    PiecewiseBody(Bytes bytes, std::size_t piece)
        : SwfBodySource(UINT64_MAX)
        , bytes_(std::move(bytes))
        , piece_(piece)
    {
    }

private:
    // Gives the smallest of what was asked, one piece, and what remains. With 10 bytes and pieces
    // of 3, reads give 3, 3, 3, 1, and then 0 at the end.
    std::size_t ReadMore(std::uint8_t* out, std::size_t max) override
    {
        // `at_` never passes the size, so the subtraction cannot wrap.
        const std::size_t size = std::min({max, piece_, bytes_.size() - at_});
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return size;
    }

    Bytes bytes_;
    std::size_t piece_;
    // Bytes handed out so far.
    std::size_t at_ = 0;
};

// Positions count from 8, so they match offsets in a file whose body starts after an 8-byte
// header. A refused cursor throws, which gtest reports as a failure of the test.
SwfBodyCursor CursorOver(const Bytes& bytes, std::size_t piece)
{
    std::optional<SwfBodyCursor> cursor =
        SwfBodyCursor::Create(std::make_unique<PiecewiseBody>(bytes, piece), 8);
    if (!cursor)
        throw std::runtime_error("no cursor");
    return std::move(*cursor);
}

TEST(SwfReaderTest, CursorReadsAcrossRefillsAndStopsAtTheEnd)
{
    const std::size_t window = SwfBodyCursor::kWindowSize;
    // Three windows and 10 bytes, so reads cross two refills and the data ends 10 bytes into the
    // fourth window.
    const Bytes bytes = RandomBytes(3 * window + 10, 5);
    // Pieces smaller than a field, of middle size, and as large as the window.
    for (const std::size_t piece : {std::size_t{3}, std::size_t{1000}, window}) {
        SCOPED_TRACE(piece);
        SwfBodyCursor cursor = CursorOver(bytes, piece);
        // Peek does not move the cursor, so the reads below still start at byte 0.
        EXPECT_EQ(cursor.Peek(5).size(), 5u);
        EXPECT_EQ(cursor.ReadU8(), bytes[0]);
        EXPECT_EQ(cursor.ReadU16(), test::U16At(bytes, 1));
        EXPECT_EQ(cursor.ReadU32(), test::U32At(bytes, 3));
        // 1 + 2 + 4 bytes have been read, counted from 8.
        EXPECT_EQ(cursor.Position(), 8u + 7);
        // Skip to four bytes before the window's end, then a field across it.
        ASSERT_TRUE(cursor.Skip(window - 11));
        EXPECT_EQ(cursor.ReadU32(), test::U32At(bytes, window - 4));
        EXPECT_EQ(cursor.ReadU32(), test::U32At(bytes, window));
        // A body in the window, one larger than the window, one across.
        std::optional<std::span<const std::uint8_t>> body = cursor.ReadTagBody(1000);
        ASSERT_TRUE(body);
        EXPECT_TRUE(std::equal(body->begin(), body->end(), bytes.begin() + window + 4));
        // The first body took 1000 bytes from window + 4. This one takes window + 500 bytes from
        // window + 1004 and ends at 2 * window + 1504.
        body = cursor.ReadTagBody(window + 500);
        ASSERT_TRUE(body);
        EXPECT_TRUE(std::equal(body->begin(), body->end(), bytes.begin() + window + 1004));
        EXPECT_EQ(cursor.Position(), 8 + 2 * window + 1504);
        EXPECT_FALSE(cursor.DataEnded());
        // Ends at 3 * window + 8, leaving 2 bytes of data.
        body = cursor.ReadTagBody(window - 1504 + 8);
        ASSERT_TRUE(body);
        EXPECT_TRUE(std::equal(body->begin(), body->end(), bytes.begin() + 2 * window + 1504));
        // The data ends two bytes into a field: they are kept, the rest is zero.
        ASSERT_TRUE(cursor.Skip(bytes.size() - 2 - (cursor.Position() - 8)));
        EXPECT_EQ(cursor.ReadU32(), test::U16At(bytes, bytes.size() - 2));
        EXPECT_TRUE(cursor.DataEnded());
        EXPECT_FALSE(cursor.Failed());
        EXPECT_EQ(cursor.Position(), 8 + bytes.size());
        // At the end, both Skip and ReadTagBody refuse, and the position does not move.
        EXPECT_FALSE(cursor.Skip(1));
        EXPECT_FALSE(cursor.ReadTagBody(1));
        EXPECT_EQ(cursor.Position(), 8 + bytes.size());
    }
}

TEST(SwfReaderTest, ATagBodyClaimingGigabytesCostsWhatArrives)
{
    const Bytes bytes = RandomBytes(300000, 6);
    // One claim far past the data, and one just past its 300000 bytes.
    for (const std::uint64_t claim : {std::uint64_t{0xFFFFFFFF}, std::uint64_t{400000}}) {
        SwfBodyCursor cursor = CursorOver(bytes, 4096);
        ASSERT_TRUE(cursor.Skip(10));
        // Refused, with the cursor consuming all that arrived, so the position ends at 8 + 300000.
        EXPECT_FALSE(cursor.ReadTagBody(claim));
        EXPECT_TRUE(cursor.DataEnded());
        EXPECT_FALSE(cursor.Failed());
        EXPECT_EQ(cursor.Position(), 8 + bytes.size());
        // Held memory is bounded by one window and twice what arrived, not by the claim.
        EXPECT_LE(cursor.HeldBytesCapacity(), SwfBodyCursor::kWindowSize + 2 * bytes.size());
    }
}

TEST(SwfReaderTest, SpritesOpenAndCloseInPairs)
{
    // A one-byte sound tag whose id and data are both `value`.
    auto sound = [](std::uint8_t value) {
        return SwfTimeline().DefineSound(value, kPcm, 1, {value}).bytes();
    };
    SwfTimeline inner;
    inner.DefineSound(2, kPcm, 1, {2}).End();
    SwfTimeline outer;
    outer.SoundStreamHead(kPcm, 1).Sprite(3, inner).SoundStreamBlock({1}).End();
    // Sprite 1 holds a stream head, sprite 3 with sound 2, block 1 and an End. Sound 4 follows,
    // and the main timeline has no End.
    const Bytes nested =
        test::BuildSwf(SwfTimeline().Sprite(1, outer).DefineSound(4, kPcm, 1, {4}));
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> events;
    };
    // Sound 4's tag is 10 bytes and each End is 2. So 12 bytes remove sound 4 and the outer End.
    // 16 bytes also remove block 1's 3 bytes and one byte of the inner End, leaving both sprites
    // unfinished.
    const Case cases[] = {
        {"nested", nested,
            {"sprite", "head (codec 0, 1 per block)", "sprite",
                "sound 2 (codec 0, 1 samples, 1 bytes)", "end", "block 1", "end",
                "sound 4 (codec 0, 1 samples, 1 bytes)"}},
        // The data ends before the outer sprite's End tag.
        {"cut", Bytes(nested.begin(), nested.end() - 12),
            {"sprite", "head (codec 0, 1 per block)", "sprite",
                "sound 2 (codec 0, 1 samples, 1 bytes)", "end", "block 1", "end unfinished"}},
        // The data ends in the inner sprite's End tag.
        {"cut deeper", Bytes(nested.begin(), nested.end() - 16),
            {"sprite", "head (codec 0, 1 per block)", "sprite",
                "sound 2 (codec 0, 1 samples, 1 bytes)", "end unfinished", "end unfinished"}},
        // Levels past 64 are passed over, their sprites not reported.
        {"deep",
            test::BuildSwf(
                SwfTimeline().Raw(test::NestedSprites(66, sound(66), {{64, sound(64)}}))),
            {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SwfEventLog log;
        test::RecordingProgress progress;
        ASSERT_EQ(test::WalkSwf(folder.WriteFile("movie.swf", c.file), log, progress),
            SwfWalkEnd::Finished);
        std::vector<std::string> events = test::DescribeEvents(log.events);
        // The deep case is checked by counts. 64 sprite begins, 64 ends and the sound at level 64
        // make 129 events, so nothing deeper than level 64 is described, not even sound 66.
        if (std::string(c.name) == "deep") {
            EXPECT_EQ(std::count(events.begin(), events.end(), "sprite"), 64);
            EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 64);
            EXPECT_EQ(
                std::count(events.begin(), events.end(), "sound 64 (codec 0, 1 samples, 1 bytes)"),
                1);
            EXPECT_EQ(events.size(), 129u);
        } else {
            EXPECT_EQ(events, c.events);
        }
    }
}

TEST(SwfReaderTest, NamesAndSpriteIdsAreReportedOnEveryTimeline)
{
    SwfTimeline sprite;
    // Names on a sprite's timeline in SymbolClass form; id 0 is kept like any other.
    sprite.SymbolNames(test::kTagSymbolClass, {{1, "a.b.Jump"}, {0, "Main"}}).End();
    SwfTimeline tags;
    tags.DefineSound(1, kPcm, 1, {1})
        .SymbolNames(test::kTagExportAssets, {{1, "bgm forest?"}, {2, "x"}})
        .Sprite(7, sprite)
        .Tag(test::kTagDefineSprite, {0x05}) // its id's second byte is missing
        .End();
    TempFolder folder;
    test::SwfEventLog log;
    NullProgressSink progress;
    ASSERT_EQ(test::WalkSwf(folder.WriteFile("movie.swf", test::BuildSwf(tags)), log, progress),
        SwfWalkEnd::Finished);
    EXPECT_EQ(test::DescribeEvents(log.events),
        (std::vector<std::string>{"sound 1 (codec 0, 1 samples, 1 bytes)", "export 1 'bgm forest?'",
            "export 2 'x'", "sprite", "class 1 'a.b.Jump'", "class 0 'Main'", "end", "sprite",
            "end"}));
    std::vector<std::uint16_t> spriteIds;
    for (const test::SwfEvent& event : log.events) {
        if (event.kind == test::SwfEvent::Kind::SpriteBegin)
            spriteIds.push_back(event.id);
    }
    // Ids in the order they are met: 7, then 5 from the one-byte sprite tag.
    EXPECT_EQ(spriteIds, (std::vector<std::uint16_t>{7, 5}));
}

TEST(SwfReaderTest, NameTablesAreReadNoFurtherThanTheirTag)
{
    // Builds a table body: the count as two bytes, least significant first, then the raw entries.
    const auto body = [](std::uint16_t count, const Bytes& entries) {
        Bytes bytes = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
        bytes.insert(bytes.end(), entries.begin(), entries.end());
        return bytes;
    };
    const std::string n255(255, 'n');
    // Id 3 and a 300-byte name, of which only the first 255 bytes are kept.
    Bytes longName = {3, 0};
    longName.insert(longName.end(), 300, 'n');
    longName.push_back(0);
    // "é" takes bytes 255 and 256: kept whole or not at all.
    Bytes splitName = {3, 0};
    // 254 letters, then the two bytes of 'é' at 255 and 256. The character is dropped, and 254
    // letters stay.
    splitName.insert(splitName.end(), 254, 'n');
    splitName.insert(splitName.end(), {0xC3, 0xA9, 'z', 0});
    struct Case {
        const char* name;
        Bytes body;
        std::vector<std::string> events;
    };
    // Reading stops at whichever comes first, the count or the tag's end. An entry with half an id
    // or no terminator is dropped, and 0xFF, 0xFF reads as id 65535.
    const Case cases[] = {
        {"empty tag", {}, {}},
        {"count only", body(3, {}), {}},
        {"count past the entries", body(5, {3, 0, 'a', 0}), {"class 3 'a'"}},
        {"entries past the count", body(1, {3, 0, 'a', 0, 4, 0, 'b', 0}), {"class 3 'a'"}},
        {"unterminated name", body(2, {3, 0, 'a', 0, 4, 0, 'b', 'c'}), {"class 3 'a'"}},
        {"half an id", body(2, {3, 0, 'a', 0, 4}), {"class 3 'a'"}},
        {"empty name and id 0", body(2, {0, 0, 0, 0xFF, 0xFF, 'z', 0}),
            {"class 0 ''", "class 65535 'z'"}},
        {"long name", body(1, longName), {"class 3 '" + n255 + "'"}},
        {"a character at the cut", body(1, splitName), {"class 3 '" + n255.substr(1) + "'"}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SwfEventLog log;
        NullProgressSink progress;
        const Bytes file = test::BuildSwf(
            SwfTimeline().Tag(test::kTagSymbolClass, c.body).DefineSound(9, kPcm, 1, {9}).End());
        ASSERT_EQ(test::WalkSwf(folder.WriteFile("movie.swf", file), log, progress),
            SwfWalkEnd::Finished);
        std::vector<std::string> expected = c.events;
        expected.push_back("sound 9 (codec 0, 1 samples, 1 bytes)");
        EXPECT_EQ(test::DescribeEvents(log.events), expected);
    }
}

// Binary data of any timeline reaches a consumer that wants it, its fixed
// fields read off; one that does not want it never holds its bytes.
TEST(SwfReaderTest, BinaryDataIsReportedWhenWanted)
{
    // Three windows of random bytes, more than the cursor holds at once.
    const Bytes large = RandomBytes(SwfBodyCursor::kWindowSize * 3, 7);
    SwfTimeline sprite;
    sprite.BinaryData(4, {}).End();
    SwfTimeline tags;
    tags.BinaryData(3, test::Pattern(20, 3))
        .Tag(test::kTagDefineBinaryData, {5, 0, 0, 0, 0}) // one fixed byte short
        .Sprite(7, sprite)
        .BinaryData(65535, large)
        .DefineSound(9, kPcm, 1, {9})
        .End();
    TempFolder folder;
    const std::string path = folder.WriteFile("movie.swf", test::BuildSwf(tags));
    // The same file is walked by a consumer that wants binary data and by one that does not.
    for (const bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        test::SwfEventLog log;
        log.wantsBinaryData = wanted;
        NullProgressSink progress;
        std::optional<SwfReader> reader = SwfReader::Open(path);
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->Walk(log, progress), SwfWalkEnd::Finished);
        EXPECT_TRUE(log.damages.empty());
        if (!wanted) {
            EXPECT_EQ(test::DescribeEvents(log.events),
                (std::vector<std::string>{
                    "sprite", "end", "sound 9 (codec 0, 1 samples, 1 bytes)"}));
            // Passing over binary data leaves the held capacity at one window.
            EXPECT_EQ(reader->HeldBytesCapacity(), SwfBodyCursor::kWindowSize);
            continue;
        }
        EXPECT_EQ(test::DescribeEvents(log.events),
            (std::vector<std::string>{"binary 3 (20 bytes)", "sprite", "binary 4 (0 bytes)", "end",
                "binary 65535 (" + std::to_string(large.size()) + " bytes)",
                "sound 9 (codec 0, 1 samples, 1 bytes)"}));
        EXPECT_EQ(log.events[0].data, test::Pattern(20, 3));
        // events[4] is the record for id 65535, and its bytes must arrive whole although they span
        // three windows.
        EXPECT_EQ(log.events[4].data, large);
    }
}

// Binary data the data ends inside is damage like any cut tag, whether its
// bytes are held or passed over.
TEST(SwfReaderTest, CutBinaryDataIsDamage)
{
    const SwfTimeline first = SwfTimeline().DefineSound(1, kPcm, 1, {1});
    const Bytes file = test::BuildSwf(SwfTimeline(first).BinaryData(2, Bytes(100, 2)));
    // Cut 10 bytes into the 100 bytes of binary data. The tag is not reported, and the damage lies
    // at the end of the data, inside a tag.
    const Bytes cut(file.begin(), file.end() - 10);
    TempFolder folder;
    const std::string path = folder.WriteFile("movie.swf", cut);
    for (const bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        test::SwfEventLog log;
        log.wantsBinaryData = wanted;
        NullProgressSink progress;
        ASSERT_EQ(test::WalkSwf(path, log, progress), SwfWalkEnd::Finished);
        EXPECT_EQ(test::DescribeEvents(log.events),
            (std::vector<std::string>{"sound 1 (codec 0, 1 samples, 1 bytes)"}));
        EXPECT_EQ(log.damages,
            (std::vector<SwfDamage>{{SwfDamage::Kind::DataEnds, cut.size(), true, false}}));
    }
}

TEST(SwfReaderTest, ATagTheDataEndsInsideIsNotReported)
{
    // Two tags that fit before each cut tag.
    const SwfTimeline start = SwfTimeline().SoundStreamHead(kPcm, 1).SoundStreamBlock({1});
    const std::vector<std::string> before = {"head (codec 0, 1 per block)", "block 1"};
    struct Case {
        const char* name;
        Bytes tag;
    };
    const Case cases[] = {
        {"event sound", SwfTimeline().DefineSound(1, kPcm, 1, Bytes(100, 1)).bytes()},
        // Only the head's first fields are held; the rest must be there too.
        {"stream head", test::SwfTag(test::kTagSoundStreamHead, Bytes(100, 0x22))},
        {"stream block", SwfTimeline().SoundStreamBlock(Bytes(100, 1)).bytes()},
        {"names",
            SwfTimeline()
                .SymbolNames(test::kTagExportAssets, {{1, std::string(100, 'a')}})
                .bytes()},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = test::BuildSwf(SwfTimeline(start).Raw(c.tag));
        // Cutting 1 or 50 bytes leaves each tag partly present.
        for (const std::size_t missing : {std::size_t{1}, std::size_t{50}}) {
            test::SwfEventLog log;
            test::RecordingProgress progress;
            ASSERT_EQ(test::WalkSwf(
                          folder.WriteFile("movie.swf", Bytes(file.begin(), file.end() - missing)),
                          log, progress),
                SwfWalkEnd::Finished);
            // Only the two earlier events appear, however the tag is cut.
            EXPECT_EQ(test::DescribeEvents(log.events), before);
        }
    }
}

TEST(SwfReaderTest, ProgressAfterEveryTagAndCancelInsideASprite)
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
    TempFolder folder;
    const std::string path = folder.WriteFile("intro.swf", file);
    {
        test::SwfEventLog log;
        test::RecordingProgress progress;
        const std::optional<SwfWalkEnd> end = test::WalkSwf(path, log, progress);
        EXPECT_EQ(end, SwfWalkEnd::Finished);
        // The start and five tags of the main timeline, the start and three
        // tags of the sprite.
        const std::vector<std::uint64_t>& positions = progress.stages.at(0).positions;
        ASSERT_EQ(positions.size(), 10u);
        EXPECT_EQ(positions.front(), 21u);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), file.size());
    }
    // Cancelled after the sprite's first sound: nothing more is reported and
    // the sprite is left unfinished.
    test::SwfEventLog log;
    test::RecordingProgress progress;
    // The walk stops at the fifth report: the main start, after the head, after block 1, the
    // sprite's start, and after sound 2.
    progress.CancelAfter(5);
    EXPECT_EQ(test::WalkSwf(path, log, progress), SwfWalkEnd::Cancelled);
    EXPECT_EQ(test::DescribeEvents(log.events),
        (std::vector<std::string>{"head (codec 0, 1 per block)", "block 1", "sprite",
            "sound 2 (codec 0, 1 samples, 1 bytes)", "end unfinished"}));
    EXPECT_EQ(progress.stages.at(0).positions.size(), 5u);
}

TEST(SwfReaderTest, AHugeCompressedMovieWalksInTheWindow)
{
    // A movie declaring 4 GB whose sprite holds one 256 MB tag among sounds,
    // written as it is deflated: the walk keeps only its window.
    constexpr std::uint64_t kLongTag = std::uint64_t{256} << 20;
    const Bytes before = SwfTimeline().SoundStreamHead(kPcm, 2).SoundStreamBlock({1, 2}).bytes();
    const Bytes after = SwfTimeline().DefineSound(2, kPcm, 3, {4, 5, 6}).End().bytes();
    TempFolder folder;
    const std::string path = folder / "huge.swf";
    // Declares 0xFFFFFFFF, far more than the stream holds.
    test::StreamedCwsWriter writer(path, 0xFFFFFFFF);
    writer.Append(SwfTimeline().DefineSound(1, kPcm, 1, {1}).bytes());
    // The sprite's body: 4 bytes of id and frame count, the stream tags, the 6-byte long header of
    // the 256 MB tag, its zeros, then sound 2 and the sprite's End.
    const std::uint64_t spriteBody = 4 + before.size() + 6 + kLongTag + after.size();
    Bytes spriteStart;
    // The long form puts the code in the upper ten bits and 0x3F in the lower six, followed by a
    // 32-bit length.
    test::AppendU16(spriteStart, static_cast<std::uint16_t>(test::kTagDefineSprite << 6 | 0x3F));
    test::AppendU32(spriteStart, static_cast<std::uint32_t>(spriteBody));
    // Written least significant byte first: the low 16 bits give id 9, and the high 16 give a
    // frame count of 1.
    test::AppendU32(spriteStart, 0x00010009); // id 9, one frame
    spriteStart.insert(spriteStart.end(), before.begin(), before.end());
    // Code 1000, which the walk passes over without an event.
    test::AppendU16(spriteStart, static_cast<std::uint16_t>(1000 << 6 | 0x3F));
    test::AppendU32(spriteStart, static_cast<std::uint32_t>(kLongTag));
    writer.Append(spriteStart);
    writer.AppendZeros(kLongTag);
    writer.Append(after);
    // A last sound and an End on the main timeline, after the sprite closes.
    writer.Append(SwfTimeline().DefineSound(3, kPcm, 1, {7}).End().bytes());
    writer.Finish();

    std::optional<SwfReader> reader = SwfReader::Open(path);
    ASSERT_TRUE(reader);
    // The stream could not inflate to the 4 GB declared.
    const std::uint64_t stored = test::ReadWholeFile(path).size() - 8;
    EXPECT_EQ(reader->ProgressTotal(), 8 + stored * 1032);
    test::SwfEventLog log;
    test::RecordingProgress progress;
    EXPECT_EQ(reader->Walk(log, progress), SwfWalkEnd::Finished);
    EXPECT_EQ(test::DescribeEvents(log.events),
        (std::vector<std::string>{"sound 1 (codec 0, 1 samples, 1 bytes)", "sprite",
            "head (codec 0, 2 per block)", "block 2", "sound 2 (codec 0, 3 samples, 3 bytes)",
            "end", "sound 3 (codec 0, 1 samples, 1 bytes)"}));
    // The walk reaches the end of all that was written: the body plus the 8 header bytes.
    EXPECT_EQ(progress.stages.at(0).positions.back(), writer.bodySize() + 8);
    // Held memory stays at one window despite the 256 MB tag.
    EXPECT_EQ(reader->HeldBytesCapacity(), SwfBodyCursor::kWindowSize);
}

TEST(SwfReaderTest, AMillionTinyTagsEnd)
{
    constexpr std::size_t kTags = 1'000'000;
    SwfTimeline tags;
    for (std::size_t i = 0; i < kTags; ++i)
        tags.Raw({0x40, 0x00}); // ShowFrame: code 1, no body
    const Bytes file = test::BuildSwf(tags.DefineSound(1, kPcm, 1, {1}).End());
    TempFolder folder;
    test::SwfEventLog log;
    test::RecordingProgress progress;
    EXPECT_EQ(
        test::WalkSwf(folder.WriteFile("many.swf", file), log, progress), SwfWalkEnd::Finished);
    // ShowFrame tags give no events; the sound is the one event.
    EXPECT_EQ(log.events.size(), 1u);
    // One position at the start, one per ShowFrame, and one each for the sound and the End:
    // 1000003 in all.
    EXPECT_EQ(progress.stages.at(0).positions.size(), 1 + kTags + 2);
    EXPECT_EQ(progress.stages.at(0).positions.back(), file.size());
}

} // namespace
} // namespace wavelory
