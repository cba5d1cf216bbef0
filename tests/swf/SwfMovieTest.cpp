/*
 * Checks how SwfMovie loads SWF files that the test builders write into a temporary folder: which
 * headers Load and Probe accept, what header fields each reports, how the declared length is
 * weighed against the bytes the file really holds, and how reads behave past a tag's end or the
 * movie's end. After a Full load the buffer holds the file's own 8-byte header, then the movie
 * body (inflated for a CWS file), then two zero bytes. The reader calls (ReadTagHeader,
 * SetPosition, SetReadEnd, ReadU16/ReadU32) walk that buffer. A failed Load leaves no buffer, and
 * Probe returns the header fields or nothing.
 */
#include "core/swf/SwfMovie.h"

#include "core/codecs/AdpcmDecoder.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <random>

namespace wavelory {
namespace {

using test::BuildSwf;
using test::Bytes;
using test::SwfFileOptions;
using test::SwfTimeline;
using test::TempFolder;

using Mode = SwfMovie::LoadMode;

// Long enough for a probe, which wants 20 body bytes.
SwfTimeline FiveFrames()
{
    // Five ShowFrame tags and an End put enough bytes after the header that even the widest
    // rectangle's frame count lies inside the file. The first tag read is then a ShowFrame.
    return SwfTimeline().ShowFrame().ShowFrame().ShowFrame().ShowFrame().ShowFrame().End();
}

// Writes the length low byte first into offsets 4 to 7, where the file header keeps the declared
// length; 20 becomes 14 00 00 00. The file is taken by value, so the caller's copy keeps its old
// length.
Bytes WithDeclaredLength(Bytes file, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

// Keeps the low byte of each Mersenne Twister draw, so one seed always yields the same bytes. Such
// bytes barely compress, which the large-movie test relies on.
Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(SwfMovieTest, HeaderChecks)
{
    TempFolder folder;
    const Bytes smallest = BuildSwf(SwfTimeline()); // header + 9-byte rectangle + rate + count
    // The sum is 8 file-header bytes, 9 rectangle bytes, 2 rate bytes and 2 count bytes.
    ASSERT_EQ(smallest.size(), 21u);

    // Each case gives the file's bytes and whether a Full Load and a Probe are each expected to
    // succeed.
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
        bool probes;
    };
    Bytes lowerCase = smallest;
    // The signature is matched letter for letter, so the lower-case form fails both calls.
    lowerCase[0] = 'f', lowerCase[1] = 'w', lowerCase[2] = 's';
    Bytes wrongThird = smallest;
    wrongThird[2] = 'X';
    Bytes compressed = BuildSwf(SwfTimeline(), {.compressed = true});
    // A CWS header that declares 40 bytes, followed by text that is no zlib stream.
    Bytes badStream = {'C', 'W', 'S', 10, 40, 0, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
    // 'declared 20' keeps all 21 bytes on disk but declares one fewer, so the movie ends inside
    // its own header and both calls fail. The same empty timeline compressed still loads and
    // probes.
    const Case cases[] = {
        // A plain probe wants 20 body bytes, more than the smallest movie has.
        {"declared 21", smallest, true, false},
        {"declared 20", WithDeclaredLength(smallest, 20), false, false},
        {"lower-case signature", lowerCase, false, false},
        {"third letter", wrongThird, false, false},
        {"compressed", compressed, true, true},
        {"seven bytes", Bytes(smallest.begin(), smallest.begin() + 7), false, false},
        {"empty", {}, false, false},
        {"not zlib", badStream, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = folder.WriteFile("movie.swf", c.file);
        SwfMovie movie;
        EXPECT_EQ(movie.Load(path, Mode::Full), c.loads) << c.name;
        EXPECT_EQ(SwfMovie::Probe(path).has_value(), c.probes) << c.name;
        // bufferSize must be 0 after every rejected case.
        if (!c.loads) {
            EXPECT_EQ(movie.bufferSize(), 0u) << c.name;
        }
    }
    SwfMovie movie;
    // A missing file and an empty path both count as failures.
    EXPECT_FALSE(movie.Load(folder / "missing.swf", Mode::Full));
    EXPECT_FALSE(SwfMovie::Probe(""));
}

TEST(SwfMovieTest, MovieHeaderFields)
{
    struct Case {
        SwfFileOptions options;
        SwfMovieInfo expected;
    };
    // Widths and heights are the rectangle's spans in twips divided by 20: 12800 gives 640, -200
    // to 200 gives 20, 39 gives 1, -30 gives -1, and the 2147483647-twip span of the last case
    // gives 107374182. Frame rates keep the whole part of the 8.8 value, so 0x1880 reads 24 and
    // 0x0C00 reads 12. Unset fields show the builder's defaults as 550 by 400, 24 a second, one
    // frame and version 10. The count comes from the header, not from the five ShowFrames.
    const Case cases[] = {
        {{.version = 8, .frameRate = 0x1880, .frameCount = 300}, {550, 400, 24, 300, 8}},
        {{.xMax = -30, .yMax = 0, .rectBits = 15}, {-1, 0, 24, 1, 10}},
        {{.xMin = -200, .xMax = 200, .yMin = 0, .yMax = 39, .rectBits = 0, .frameRate = 0x0C00},
            {20, 1, 12, 1, 10}},
        {{.compressed = true, .version = 6, .xMax = 12800, .yMax = 9600, .frameCount = 2},
            {640, 480, 24, 2, 6}},
        // 31-bit fields need 21 body bytes before the frame count ends.
        {{.xMin = -(1 << 30), .xMax = (1 << 30) - 1, .rectBits = 31, .frameCount = 0x1234},
            {107374182, 400, 24, 0x1234, 10}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // Probe and a Full Load must agree on every field of the same file.
        const std::string path = folder.WriteFile("movie.swf", BuildSwf(FiveFrames(), c.options));
        EXPECT_EQ(SwfMovie::Probe(path), c.expected);
        SwfMovie movie;
        ASSERT_TRUE(movie.Load(path, Mode::Full));
        EXPECT_EQ((SwfMovieInfo{movie.width(), movie.height(), movie.frameRate(),
                      movie.frameCount(), movie.version()}),
            c.expected);
        // Loading leaves the reader right after the movie header. So the first tag is a ShowFrame,
        // and tagsStart is the 8-byte file header plus the movie header's own bytes.
        const SwfTagHeader first = movie.ReadTagHeader();
        EXPECT_EQ(first.code, test::kTagShowFrame);
        EXPECT_EQ(movie.tagsStart(), test::SwfMovieHeader(c.options).size() + 8);
    }
}

TEST(SwfMovieTest, ProbeOfTheWidestRectangleStaysInsideItsBuffer)
{
    // A plain file with only 20 body bytes: the frame count's high byte is
    // missing and reads as zero.
    Bytes file = BuildSwf(SwfTimeline(), {.rectBits = 31, .frameCount = 0x0203});
    // 28 bytes leave 20 body bytes: a 17-byte rectangle (5 + 4 x 31 = 129 bits, rounded up), 2
    // rate bytes, and only the count's low byte 0x03.
    file.resize(28);
    TempFolder folder;
    const std::optional<SwfMovieInfo> info = SwfMovie::Probe(folder.WriteFile("m.swf", file));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameCount, 3u);

    file.resize(27); // 19 body bytes: too short for a probe
    EXPECT_FALSE(SwfMovie::Probe(folder.WriteFile("m.swf", file)));
}

TEST(SwfMovieTest, DeclaredLengthAgainstWhatTheFileHolds)
{
    const Bytes tags = RandomBytes(500, 1);
    const Bytes full = BuildSwf(SwfTimeline().Raw(tags));
    const std::uint32_t declared = static_cast<std::uint32_t>(full.size());

    struct Case {
        const char* name;
        Bytes file;
        std::uint32_t expectedLength;
    };
    // Extra bytes past the declared length are ignored, so 'longer' still reports the declared
    // length.
    Bytes longer = full;
    longer.insert(longer.end(), 64, 0xEE);
    // A file short of its declared length loads with the length it really holds.
    const Bytes shorter(full.begin(), full.end() - 100);
    const Bytes deflated = BuildSwf(SwfTimeline().Raw(tags), {.compressed = true});
    // Half of the compressed file: inflation stops early and keeps whatever it produced.
    const Bytes cutStream(deflated.begin(), deflated.begin() + deflated.size() / 2);
    const Case cases[] = {
        {"exact", full, declared},
        {"longer than declared", longer, declared},
        {"100 bytes short", shorter, declared - 100},
        {"compressed", deflated, declared},
        {"compressed, declared 40 bytes short", WithDeclaredLength(deflated, declared - 40),
            declared - 40},
        {"compressed, stream cut halfway", cutStream, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SwfMovie movie;
        ASSERT_TRUE(movie.Load(folder.WriteFile("movie.swf", c.file), Mode::Full)) << c.name;
        const std::uint32_t length = movie.movieLength();
        // A zero expectation marks the cut stream. How much half a stream inflates to is not fixed
        // here, so its length is only bounded to more than 30 and less than declared.
        if (c.expectedLength != 0)
            EXPECT_EQ(length, c.expectedLength) << c.name;
        else
            EXPECT_TRUE(length > 30 && length < declared) << c.name << ": " << length;
        // The header as read, then the movie's own bytes, then two zeros.
        ASSERT_EQ(movie.bufferSize(), length + 2u) << c.name;
        // The first 8 bytes are the file's own header, with its CWS signature or altered length
        // kept. From byte 8 on, every case must match the plain build, so inflation yields the
        // same body bytes.
        EXPECT_TRUE(std::equal(movie.buffer(), movie.buffer() + 8, c.file.begin())) << c.name;
        EXPECT_TRUE(std::equal(movie.buffer() + 8, movie.buffer() + length, full.begin() + 8))
            << c.name;
        EXPECT_EQ(movie.buffer()[length], 0) << c.name;
        EXPECT_EQ(movie.buffer()[length + 1], 0) << c.name;
    }
}

TEST(SwfMovieTest, LargeCompressedMoviesInflateWhole)
{
    // One body far larger than its stream (growth of the output), one that
    // does not compress (many input chunks).
    Bytes sparse(6 << 20, 0);
    // Every 4099th byte holds the low 8 bits of its index, so the 6 MiB body is nearly all zeros
    // and its stream is small. The random 3 MiB body stays about its own size.
    for (std::size_t i = 0; i < sparse.size(); i += 4099)
        sparse[i] = static_cast<std::uint8_t>(i);
    for (const Bytes& tags : {sparse, RandomBytes(3 << 20, 2)}) {
        const Bytes plain = BuildSwf(SwfTimeline().Raw(tags));
        TempFolder folder;
        SwfMovie movie;
        ASSERT_TRUE(movie.Load(
            folder.WriteFile("big.swf", BuildSwf(SwfTimeline().Raw(tags), {.compressed = true})),
            Mode::Full));
        // The inflated length must equal the whole plain file, so no output was lost as the buffer
        // grew or as input arrived in chunks.
        ASSERT_EQ(movie.movieLength(), plain.size());
        EXPECT_TRUE(
            std::equal(movie.buffer() + 8, movie.buffer() + plain.size(), plain.begin() + 8));
    }
}

TEST(SwfMovieTest, HugeDeclaredLengthsCostOnlyWhatTheFileHolds)
{
    TempFolder folder;
    // A 9-byte raw tag makes the file 21 + 9 = 30 bytes, while its header claims 0xFFFFFFFF.
    Bytes plain = WithDeclaredLength(BuildSwf(SwfTimeline().Raw(Bytes(9, 0))), 0xFFFFFFFF);
    ASSERT_EQ(plain.size(), 30u);
    const Bytes compressed = WithDeclaredLength(
        BuildSwf(SwfTimeline().Raw(Bytes(9, 0)), {.compressed = true}), 0xFFFFFFFF);
    for (const Bytes& file : {plain, compressed}) {
        SwfMovie movie;
        ASSERT_TRUE(movie.Load(folder.WriteFile("huge.swf", file), Mode::Full));
        // The length follows the 30 bytes present, and the buffer adds only its two trailing
        // zeros.
        EXPECT_EQ(movie.movieLength(), 30u);
        EXPECT_EQ(movie.bufferSize(), 32u);
        ASSERT_TRUE(SwfMovie::Probe(folder / "huge.swf"));
    }
}

TEST(SwfMovieTest, TagHeadersAndReadsPastTheEnd)
{
    // Three raw tags follow. The first has a 6-byte header and ten 0x55 body bytes. The second has
    // a 2-byte header and body 1, 2, 3, 4. The third has a 6-byte header whose fields are all
    // ones.
    Bytes tags = {0xBF, 0x0B, 10, 0, 0, 0};
    tags.insert(tags.end(), 10, 0x55);
    tags.insert(tags.end(), {0x84, 0x03, 1, 2, 3, 4});
    tags.insert(tags.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); // code 1023, length 0xFFFFFFFF
    TempFolder folder;
    SwfMovie movie;
    ASSERT_TRUE(
        movie.Load(folder.WriteFile("tags.swf", BuildSwf(SwfTimeline().Raw(tags))), Mode::Full));

    const std::uint64_t start = movie.tagsStart();
    SwfTagHeader header = movie.ReadTagHeader();
    EXPECT_EQ(header.code, 46);
    EXPECT_EQ(header.length, 10u);
    // The 6-byte header leaves the position at start + 6, and the tag ends 6 + 10 bytes in.
    EXPECT_EQ(movie.position(), start + 6);
    EXPECT_EQ(movie.tagEnd(), start + 16);

    movie.SetPosition(movie.tagEnd());
    header = movie.ReadTagHeader();
    EXPECT_EQ(header.code, 14);
    EXPECT_EQ(header.length, 4u);
    // 22 is 16, plus the 2-byte header, plus the 4-byte body.
    EXPECT_EQ(movie.tagEnd(), start + 22);

    // The body holds 1, 2, 3, 4; with the end moved to the tag's end the next
    // tag's bytes read as zero.
    movie.SetReadEnd(movie.tagEnd());
    EXPECT_EQ(movie.ReadU16(), 0x0201);
    // Two of the four body bytes are read, so 16 bits remain before the read end.
    EXPECT_EQ(movie.BitsRemaining(), 16u);
    // Two real bytes, then two past the read end read as zero, give 0x00000403.
    EXPECT_EQ(movie.ReadU32(), 0x0403u);
    EXPECT_TRUE(movie.AtEndOfData());
    // Restores the movie's end as the limit so the third header can be read.
    movie.ResetReadEnd();

    movie.SetPosition(start + 22);
    header = movie.ReadTagHeader();
    EXPECT_EQ(header.code, 1023);
    EXPECT_EQ(header.length, 0xFFFFFFFFu);
    EXPECT_EQ(movie.tagEnd(), start + 28 + 0xFFFFFFFFull); // no wrap to an earlier position
    // The movie ends on the last 0xFF, with no End tag after it. A 32-bit read there takes that
    // byte plus zeros, and the next read lies wholly past the end and returns 0.
    movie.SetPosition(movie.movieLength() - 1);
    EXPECT_EQ(movie.ReadU32(), 0xFFu);
    EXPECT_EQ(movie.ReadU32(), 0u);
}

TEST(SwfMovieTest, ASoundDecodesFromItsOwnTagOnly)
{
    // An ADPCM DefineSound claiming four billion samples over 10 data bytes,
    // followed by a tag of all ones.
    const Bytes data = {0x80, 0x12, 0x34, 0x00, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}; // 4-bit codes
    const SwfTimeline tags =
        SwfTimeline()
            .DefineSound(1, {.format = 1, .rateIndex = 1}, 4'000'000'000u, data)
            .Tag(1000, Bytes(40, 0xFF))
            .End();
    TempFolder folder;
    SwfMovie movie;
    ASSERT_TRUE(movie.Load(folder.WriteFile("adpcm.swf", BuildSwf(tags)), Mode::Full));
    movie.SetPosition(movie.tagsStart());
    ASSERT_EQ(movie.ReadTagHeader().code, test::kTagDefineSound);
    movie.SkipBytes(7); // sound id, format byte, sample count
    // Limiting reads to the tag's end keeps the decoder within the 10 data bytes. Without it, the
    // claimed sample count would carry decoding into the all-ones tag that follows.
    movie.SetReadEnd(movie.tagEnd());

    AdpcmDecoder decoder(movie, false, true);
    std::int16_t samples[64];
    std::size_t frames = 0;
    // The 1000-frame cap ends the loop even if Finished never turns true.
    while (!decoder.Finished() && frames < 1000)
        frames +=
            decoder.DecodeFrames(8, reinterpret_cast<std::uint8_t*>(samples + frames % 56)) / 2;
    // 80 bits: the code size and header take 24, leaving 14 codes of 4 bits.
    EXPECT_EQ(frames, 15u);
    // Besides the 15 frames (the header's own sample plus 14 codes), decoding must stop exactly at
    // the tag's end.
    EXPECT_EQ(movie.position(), movie.tagEnd());
}

TEST(SwfMovieTest, AFailedLoadLeavesNoMovie)
{
    TempFolder folder;
    SwfMovie movie;
    ASSERT_TRUE(movie.Load(folder.WriteFile("good.swf", BuildSwf(FiveFrames())), Mode::Full));
    // bad.swf is the 8-byte header alone and declares a 5-byte movie, which is shorter than the
    // header itself.
    EXPECT_FALSE(
        movie.Load(folder.WriteFile("bad.swf", {'F', 'W', 'S', 1, 5, 0, 0, 0}), Mode::Full));
    EXPECT_EQ(movie.bufferSize(), 0u);
    // With no buffer, reads return zero.
    EXPECT_EQ(movie.ReadU32(), 0u);
    EXPECT_EQ(movie.movieLength(), 5u); // the rejected header's length stays visible
    EXPECT_TRUE(movie.Load(folder / "good.swf", Mode::Probe));
    EXPECT_EQ(movie.bufferSize(), 0u); // a probe keeps no buffer
}

} // namespace
} // namespace wavelory
