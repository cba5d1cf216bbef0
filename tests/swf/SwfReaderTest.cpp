#include "core/swf/SwfReader.h"

#include "core/common/MessagePump.h"
#include "core/swf/SwfBodyLoader.h"
#include "core/swf/SwfMovie.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/SwfEventLog.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace wavelory {
namespace {

using test::Bytes;
using test::SwfFileOptions;
using test::SwfTimeline;
using test::TempFolder;

constexpr test::SoundFormat kPcm = {0, 0, false, false};

Bytes WithDeclaredLength(Bytes file, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

SwfTimeline FiveFrames()
{
    return SwfTimeline().ShowFrame().ShowFrame().ShowFrame().ShowFrame().ShowFrame().End();
}

TEST(SwfReaderTest, OpensAndProbesWhatTheWholeMovieLoaderDoes)
{
    const Bytes smallest = test::BuildSwf(SwfTimeline());
    Bytes lowerCase = smallest;
    lowerCase[0] = 'f', lowerCase[1] = 'w', lowerCase[2] = 's';
    Bytes wide = test::BuildSwf(FiveFrames(),
        {.xMin = -(1 << 30), .xMax = (1 << 30) - 1, .rectBits = 31, .frameCount = 0x1234});
    const Bytes emptyStream = Concat({{'C', 'W', 'S', 7, 100, 0, 0, 0}, test::Deflate({})});
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"smallest", smallest},
        {"declared 20", WithDeclaredLength(smallest, 20)},
        {"lower-case signature", lowerCase},
        {"compressed", test::BuildSwf(FiveFrames(), {.compressed = true, .version = 6})},
        {"seven bytes", Bytes(smallest.begin(), smallest.begin() + 7)},
        {"empty", {}},
        {"not zlib", {'C', 'W', 'S', 10, 40, 0, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}},
        {"zlib stream of nothing", emptyStream},
        {"header only", WithDeclaredLength(Bytes(smallest.begin(), smallest.begin() + 8), 100)},
        {"fields",
            test::BuildSwf(FiveFrames(), {.version = 8, .frameRate = 0x1880, .frameCount = 300})},
        {"widest rectangle", wide},
        {"widest rectangle, 20 body bytes", Bytes(wide.begin(), wide.begin() + 28)},
        {"widest rectangle, 19 body bytes", Bytes(wide.begin(), wide.begin() + 27)},
        {"widest rectangle, declared 21", WithDeclaredLength(wide, 21)},
        {"widest rectangle, compressed",
            test::BuildSwf(
                FiveFrames(), {.compressed = true, .xMin = -(1 << 30), .xMax = 5, .rectBits = 31})},
        {"compressed, declared 21",
            WithDeclaredLength(test::BuildSwf(FiveFrames(), {.compressed = true}), 21)},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile("movie.swf", c.file);
        SwfMovie movie;
        const bool loads = movie.Load(path, SwfMovie::LoadMode::Full);
        const std::optional<SwfReader> reader = SwfReader::Open(path);
        ASSERT_EQ(reader.has_value(), loads);
        if (loads) {
            EXPECT_EQ(reader->header().info,
                (SwfMovieInfo{movie.width(), movie.height(), movie.frameRate(), movie.frameCount(),
                    movie.version()}));
            EXPECT_EQ(reader->header().compressed, c.file[0] == 'C');
            EXPECT_EQ(reader->header().declaredLength, test::U32At(c.file, 4));
        }
        const std::optional<SwfMovieInfo> probed = SwfMovie::Probe(path);
        const std::optional<SwfHeaderFields> header = SwfReader::Probe(path);
        ASSERT_EQ(header.has_value(), probed.has_value());
        if (header) {
            EXPECT_EQ(header->info, *probed);
        }
    }
    EXPECT_FALSE(SwfReader::Open(folder / "missing.swf"));
    EXPECT_FALSE(SwfReader::Probe(""));
}

TEST(SwfReaderTest, ProgressTotalIsWhatTheFileCanHold)
{
    const Bytes tags = RandomBytes(500, 1);
    const Bytes plain = test::BuildSwf(SwfTimeline().Raw(tags));
    const std::uint32_t length = static_cast<std::uint32_t>(plain.size());
    const Bytes deflated = test::BuildSwf(SwfTimeline().Raw(tags), {.compressed = true});
    Bytes longer = plain;
    longer.insert(longer.end(), 64, 0xEE);
    const Bytes zeros = test::BuildSwf(SwfTimeline().Raw(Bytes(100000, 0)), {.compressed = true});
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t total;
    };
    const Case cases[] = {
        {"plain", plain, length},
        {"plain, longer than declared", longer, length},
        {"plain, 100 bytes short", Bytes(plain.begin(), plain.end() - 100), length - 100},
        {"plain, declaring 4 GB", WithDeclaredLength(plain, 0xFFFFFFFF), length},
        {"compressed", deflated, length},
        {"compressed, declaring 4 GB", WithDeclaredLength(zeros, 0xFFFFFFFF),
            8 + (zeros.size() - 8) * 1032},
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
    std::optional<File> file = File::OpenForReading(path);
    std::array<std::uint8_t, 8> bytes{};
    if (!file || file->Read(bytes.data(), 8) != 8u)
        return nullptr;
    const std::optional<SwfFileHeader> header = ParseSwfFileHeader(bytes);
    limit = header->declaredLength - 8;
    return OpenSwfBody(std::move(*file), *header, limit);
}

TEST(SwfReaderTest, BodiesStreamWhatTheLoaderHeld)
{
    const Bytes tags = RandomBytes(200000, 3);
    Bytes sparse(300000, 0);
    for (std::size_t i = 0; i < sparse.size(); i += 4099)
        sparse[i] = static_cast<std::uint8_t>(i);
    const Bytes plain = test::BuildSwf(SwfTimeline().Raw(tags));
    const Bytes deflated = test::BuildSwf(SwfTimeline().Raw(tags), {.compressed = true});
    const Bytes deflatedSparse = test::BuildSwf(SwfTimeline().Raw(sparse), {.compressed = true});
    Bytes longer = plain;
    longer.insert(longer.end(), 64, 0xEE);
    Bytes trailing = deflated;
    trailing.insert(trailing.end(), 64, 0xEE);
    struct Case {
        std::string name;
        Bytes file;
    };
    std::vector<Case> cases = {
        {"plain", plain},
        {"plain, longer than declared", longer},
        {"plain, cut", Bytes(plain.begin(), plain.end() - 1000)},
        {"plain, declared short", WithDeclaredLength(plain, 5000)},
        {"compressed", deflated},
        {"compressed, sparse", deflatedSparse},
        {"compressed, bytes after the stream", trailing},
        {"compressed, declared short", WithDeclaredLength(deflated, 70000)},
        {"compressed, declaring 4 GB", WithDeclaredLength(deflatedSparse, 0xFFFFFFFF)},
    };
    for (const std::size_t at : {2, 100, 5000, 100000}) {
        cases.push_back({"compressed, cut at " + std::to_string(at),
            Bytes(deflated.begin(), deflated.begin() + 8 + at)});
        Bytes damaged = deflated;
        std::fill(damaged.begin() + 8 + at, damaged.begin() + 8 + at + 4, 0xFF);
        cases.push_back({"compressed, damaged at " + std::to_string(at), damaged});
    }
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile("movie.swf", c.file);
        std::optional<File> file = File::OpenForReading(path);
        ASSERT_TRUE(file && file->Seek(8));
        const bool compressed = c.file[0] == 'C';
        const std::uint32_t limit = test::U32At(c.file, 4) - 8;
        ByteBuffer held;
        ASSERT_TRUE(
            compressed ? InflateBody(*file, limit, held) : ReadPlainBody(*file, limit, held));
        const Bytes expected(held.data(), held.data() + held.size());
        // Reads of odd sizes, one byte, and more than a window.
        for (const std::size_t read : {std::size_t{1}, std::size_t{777}, std::size_t{300000}}) {
            std::uint64_t bodyLimit = 0;
            const std::unique_ptr<SwfBodySource> body = OpenBody(path, bodyLimit);
            ASSERT_TRUE(body);
            Bytes streamed;
            Bytes chunk(read);
            while (const std::size_t got = body->Read(chunk.data(), read))
                streamed.insert(streamed.end(), chunk.begin(), chunk.begin() + got);
            EXPECT_EQ(body->Read(chunk.data(), read), 0u);
            EXPECT_FALSE(body->ReadFailed());
            EXPECT_TRUE(streamed == expected)
                << read << ": " << streamed.size() << " bytes, " << expected.size() << " expected";
        }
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
    std::size_t ReadMore(std::uint8_t* out, std::size_t max) override
    {
        const std::size_t size = std::min({max, piece_, bytes_.size() - at_});
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return size;
    }

    Bytes bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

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
    const Bytes bytes = RandomBytes(3 * window + 10, 5);
    for (const std::size_t piece : {std::size_t{3}, std::size_t{1000}, window}) {
        SCOPED_TRACE(piece);
        SwfBodyCursor cursor = CursorOver(bytes, piece);
        EXPECT_EQ(cursor.Peek(5).size(), 5u);
        EXPECT_EQ(cursor.ReadU8(), bytes[0]);
        EXPECT_EQ(cursor.ReadU16(), test::U16At(bytes, 1));
        EXPECT_EQ(cursor.ReadU32(), test::U32At(bytes, 3));
        EXPECT_EQ(cursor.Position(), 8u + 7);
        // Skip to four bytes before the window's end, then a field across it.
        ASSERT_TRUE(cursor.Skip(window - 11));
        EXPECT_EQ(cursor.ReadU32(), test::U32At(bytes, window - 4));
        EXPECT_EQ(cursor.ReadU32(), test::U32At(bytes, window));
        // A body in the window, one larger than the window, one across.
        std::optional<std::span<const std::uint8_t>> body = cursor.ReadTagBody(1000);
        ASSERT_TRUE(body);
        EXPECT_TRUE(std::equal(body->begin(), body->end(), bytes.begin() + window + 4));
        body = cursor.ReadTagBody(window + 500);
        ASSERT_TRUE(body);
        EXPECT_TRUE(std::equal(body->begin(), body->end(), bytes.begin() + window + 1004));
        EXPECT_EQ(cursor.Position(), 8 + 2 * window + 1504);
        EXPECT_FALSE(cursor.DataEnded());
        body = cursor.ReadTagBody(window - 1504 + 8);
        ASSERT_TRUE(body);
        EXPECT_TRUE(std::equal(body->begin(), body->end(), bytes.begin() + 2 * window + 1504));
        // The data ends two bytes into a field: they are kept, the rest is zero.
        ASSERT_TRUE(cursor.Skip(bytes.size() - 2 - (cursor.Position() - 8)));
        EXPECT_EQ(cursor.ReadU32(), test::U16At(bytes, bytes.size() - 2));
        EXPECT_TRUE(cursor.DataEnded());
        EXPECT_FALSE(cursor.Failed());
        EXPECT_EQ(cursor.Position(), 8 + bytes.size());
        EXPECT_FALSE(cursor.Skip(1));
        EXPECT_FALSE(cursor.ReadTagBody(1));
        EXPECT_EQ(cursor.Position(), 8 + bytes.size());
    }
}

TEST(SwfReaderTest, ATagBodyClaimingGigabytesCostsWhatArrives)
{
    const Bytes bytes = RandomBytes(300000, 6);
    for (const std::uint64_t claim : {std::uint64_t{0xFFFFFFFF}, std::uint64_t{400000}}) {
        SwfBodyCursor cursor = CursorOver(bytes, 4096);
        ASSERT_TRUE(cursor.Skip(10));
        EXPECT_FALSE(cursor.ReadTagBody(claim));
        EXPECT_TRUE(cursor.DataEnded());
        EXPECT_FALSE(cursor.Failed());
        EXPECT_EQ(cursor.Position(), 8 + bytes.size());
        EXPECT_LE(cursor.HeldBytesCapacity(), SwfBodyCursor::kWindowSize + 2 * bytes.size());
    }
}

TEST(SwfReaderTest, SpritesOpenAndCloseInPairs)
{
    auto sound = [](std::uint8_t value) {
        return SwfTimeline().DefineSound(value, kPcm, 1, {value}).bytes();
    };
    SwfTimeline inner;
    inner.DefineSound(2, kPcm, 1, {2}).End();
    SwfTimeline outer;
    outer.SoundStreamHead(kPcm, 1).Sprite(3, inner).SoundStreamBlock({1}).End();
    const Bytes nested =
        test::BuildSwf(SwfTimeline().Sprite(1, outer).DefineSound(4, kPcm, 1, {4}));
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> events;
    };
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

TEST(SwfReaderTest, ATagTheDataEndsInsideIsNotReported)
{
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
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = test::BuildSwf(SwfTimeline(start).Raw(c.tag));
        for (const std::size_t missing : {std::size_t{1}, std::size_t{50}}) {
            test::SwfEventLog log;
            test::RecordingProgress progress;
            ASSERT_EQ(test::WalkSwf(
                          folder.WriteFile("movie.swf", Bytes(file.begin(), file.end() - missing)),
                          log, progress),
                SwfWalkEnd::Finished);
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
        static int pumps = 0;
        installMessagePump([] { ++pumps; });
        const std::optional<SwfWalkEnd> end = test::WalkSwf(path, log, progress);
        installMessagePump(nullptr);
        EXPECT_EQ(end, SwfWalkEnd::Finished);
        // The start and five tags of the main timeline, the start and three
        // tags of the sprite; the window gets its events at each.
        const std::vector<std::uint64_t>& positions = progress.stages.at(0).positions;
        ASSERT_EQ(positions.size(), 10u);
        EXPECT_EQ(pumps, 10);
        EXPECT_EQ(positions.front(), 21u);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), file.size());
    }
    // Cancelled after the sprite's first sound: nothing more is reported and
    // the sprite is left unfinished.
    test::SwfEventLog log;
    test::RecordingProgress progress;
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
    test::StreamedCwsWriter writer(path, 0xFFFFFFFF);
    writer.Append(SwfTimeline().DefineSound(1, kPcm, 1, {1}).bytes());
    const std::uint64_t spriteBody = 4 + before.size() + 6 + kLongTag + after.size();
    Bytes spriteStart;
    test::AppendU16(spriteStart, static_cast<std::uint16_t>(test::kTagDefineSprite << 6 | 0x3F));
    test::AppendU32(spriteStart, static_cast<std::uint32_t>(spriteBody));
    test::AppendU32(spriteStart, 0x00010009); // id 9, one frame
    spriteStart.insert(spriteStart.end(), before.begin(), before.end());
    test::AppendU16(spriteStart, static_cast<std::uint16_t>(1000 << 6 | 0x3F));
    test::AppendU32(spriteStart, static_cast<std::uint32_t>(kLongTag));
    writer.Append(spriteStart);
    writer.AppendZeros(kLongTag);
    writer.Append(after);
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
    EXPECT_EQ(progress.stages.at(0).positions.back(), writer.bodySize() + 8);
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
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(progress.stages.at(0).positions.size(), 1 + kTags + 2);
    EXPECT_EQ(progress.stages.at(0).positions.back(), file.size());
}

} // namespace
} // namespace wavelory
