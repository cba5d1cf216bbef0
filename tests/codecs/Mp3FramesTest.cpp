/*
 * Checks the MP3 frame header parser field by field for each MPEG version and layer, then checks
 * that Mp3FrameCounter tallies the same frames, samples, rate and channels as libmpg123 decoding
 * the same bytes. Libmpg123Count is the reference. CounterCount feeds the counter either whole or
 * in random pieces, and ExpectCountedAsLibmpg123 requires every way of feeding to match the
 * reference. The inputs are LAME streams and silent frames, mixed with ID3 tags, junk, Info/Xing
 * frames and cuts. The last test has no reference: it only requires that hostile bytes read the
 * same however they are split.
 */
#include "core/codecs/Mp3Frames.h"

#include "tests/support/AudioFixtures.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Taking `a` by value lets the append build the result in that copy and return it.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives `count` copies of `bytes` back to back. A count of zero or less gives an empty vector.
Bytes Repeat(const Bytes& bytes, int count)
{
    Bytes all;
    for (int i = 0; i < count; ++i)
        all = all + bytes;
    return all;
}

// A whole tally compared in one step. In the libmpg123 reference, sampleRate and channels hold the
// first format seen, even if the stream changes later.
struct Count {
    std::uint64_t frames = 0;
    std::uint64_t samples = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;

    bool operator==(const Count&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Count& count)
{
    return out << count.frames << " frames, " << count.samples << " samples, " << count.sampleRate
               << " Hz, " << count.channels << " channels";
}

// What libmpg123 decodes from `bytes`, set up as the pipeline's decoder is
// (fed from memory, every rate and both channel counts) but trimming
// nothing: no gapless playback. A decoding error ends the stream there, as
// in the pipeline.
Count Libmpg123Count(const Bytes& bytes)
{
    // If no handle can be created, the all-zero count is returned and will not match any stream
    // that has frames.
    Count count;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return count;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Turning gapless off stops libmpg123 from trimming the encoder's delay and padding, so whole
    // frames are counted, as the counter counts them.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // Clearing the formats first and then allowing every rate in mono and stereo as signed 16-bit
    // means that any stream decodes without conversion, at 2 bytes per sample per channel.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle) == MPG123_OK &&
        (bytes.empty() || mpg123_feed(handle, bytes.data(), bytes.size()) == MPG123_OK)) {
        int channels = 0;
        for (;;) {
            off_t frame = 0;
            unsigned char* audio = nullptr;
            size_t done = 0;
            const int result = mpg123_decode_frame(handle, &frame, &audio, &done);
            // A format change returns no audio. Only the first format is recorded in the count,
            // but `channels` follows every change so that the sample arithmetic below stays right
            // for mono after stereo.
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int encoding = 0;
                mpg123_getformat(handle, &rate, &channels, &encoding);
                if (count.sampleRate == 0) {
                    count.sampleRate = static_cast<std::uint32_t>(rate);
                    count.channels = static_cast<std::uint16_t>(channels);
                }
                continue;
            }
            if (result != MPG123_OK)
                break;
            // A frame counts only if it produced audio under a known format. For example, a
            // 1152-sample stereo frame gives 4608 bytes, and 4608 / (2 × 2) = 1152 samples.
            if (done > 0 && channels > 0) {
                ++count.frames;
                count.samples += done / (2 * static_cast<unsigned>(channels));
            }
        }
    }
    mpg123_delete(handle);
    return count;
}

// The counter fed `bytes` whole, or in pieces of 1 to `longestPiece` bytes.
Count CounterCount(const Bytes& bytes, std::mt19937* pieces = nullptr, unsigned longestPiece = 1)
{
    // Without a generator the whole input goes in as one piece. With one, each piece is 1 to
    // `longestPiece` bytes, cut short at the end. An empty input leads straight to Finish without
    // any Feed call.
    Mp3FrameCounter counter;
    std::span<const std::uint8_t> rest(bytes);
    while (!rest.empty()) {
        const std::size_t size = pieces
            ? std::min<std::size_t>(rest.size(), (*pieces)() % longestPiece + 1)
            : rest.size();
        counter.Feed(rest.first(size));
        rest = rest.subspan(size);
    }
    // Finish is called once after the last piece, before the tallies are read.
    counter.Finish();
    return {counter.frames(), counter.samples(), counter.sampleRate(), counter.channels()};
}

// The counter agrees with libmpg123, and reads the same whatever the pieces.
// Returns libmpg123's count.
Count ExpectCountedAsLibmpg123(const Bytes& bytes)
{
    // One generator is shared across the three split runs, so each run cuts the bytes at different
    // places.
    const Count expected = Libmpg123Count(bytes);
    EXPECT_EQ(CounterCount(bytes), expected);
    std::mt19937 pieces(7);
    EXPECT_EQ(CounterCount(bytes, &pieces, 1), expected) << "byte by byte";
    EXPECT_EQ(CounterCount(bytes, &pieces, 700), expected) << "in pieces of up to 700 bytes";
    EXPECT_EQ(CounterCount(bytes, &pieces, 5000), expected) << "in pieces of up to 5000 bytes";
    return expected;
}

// An ID3v1 tag: "TAG" and 125 bytes, here holding a frame header.
Bytes Id3v1Tag()
{
    // Frame header bytes sit right after "TAG" so that a counter reading into the tag would find
    // them. Spaces then fill the tag to 128 bytes.
    Bytes tag = {'T', 'A', 'G', 0xFF, 0xFB, 0x94, 0x44};
    tag.resize(128, ' ');
    return tag;
}

// Junk in which no header can start. A header-like run that libmpg123
// takes for a frame may hold what it cannot decode, and such a frame it
// drops; the counter does not look into frames.
Bytes PlainJunk(std::size_t size, std::mt19937& random)
{
    Bytes junk(size);
    for (std::uint8_t& byte : junk)
        byte = static_cast<std::uint8_t>(random() % 0xE0);
    return junk;
}

// Plain junk with a header of some version and layer every 100 bytes,
// each followed by junk where the next header should be.
Bytes JunkWithLoneHeaders(std::size_t size, std::mt19937& random)
{
    // Every 100 bytes one of these headers is written; the bytes that follow it are still junk, so
    // no second header can agree with it.
    static constexpr std::uint8_t kHeaders[][4] = {{0xFF, 0xFB, 0x90, 0x44},
        {0xFF, 0xF3, 0x80, 0xC4}, {0xFF, 0xE3, 0x28, 0xC4}, {0xFF, 0xFD, 0x80, 0x04},
        {0xFF, 0xFF, 0x40, 0xC4}};
    Bytes junk = PlainJunk(size, random);
    // The check `at + 4 <= size` keeps each written header fully inside the junk.
    for (std::size_t at = 0; at + 4 <= size; at += 100)
        std::copy_n(kHeaders[random() % std::size(kHeaders)], 4,
            junk.begin() + static_cast<std::ptrdiff_t>(at));
    return junk;
}

// A frame of `length` bytes: `header`, then zeros (silence in every layer).
Bytes SilentFrame(const Bytes& header, std::size_t length)
{
    // Zeros decode to silence, so libmpg123 keeps the frame and counts it.
    Bytes frame = header;
    frame.resize(length, 0);
    return frame;
}

// The frames of an encoder's output, as the test walker cuts them.
std::vector<Bytes> SplitFrames(const Bytes& stream)
{
    // Slices are taken one after another from offset 0, each as long as the walker's header says.
    std::vector<Bytes> frames;
    std::size_t at = 0;
    for (const test::Mp3FrameHeader& header : test::WalkMp3Frames(stream).frames) {
        frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
            stream.begin() + static_cast<std::ptrdiff_t>(at + header.length));
        at += header.length;
    }
    return frames;
}

Bytes Join(const std::vector<Bytes>& frames, std::size_t from, std::size_t to)
{
    // Joins frames `from` up to but not including `to`. Indices past the end are ignored, so an
    // out-of-range span gives fewer frames or nothing.
    Bytes bytes;
    for (std::size_t i = from; i < to && i < frames.size(); ++i)
        bytes = bytes + frames[i];
    return bytes;
}

Bytes Lame(const test::TempFolder& folder, int rate, int channels, int kbps)
{
    // One second of 440 and 660 Hz sines, `rate` samples long, goes through the encoder and is
    // read back from the file. Failure gives empty bytes, which the callers' assertions catch.
    const std::string path = folder / "lame.mp3";
    if (!test::WriteMp3(path,
            test::Sines(static_cast<std::size_t>(rate), channels, rate, {440, 660}), channels, rate,
            kbps))
        return {};
    return test::ReadWholeFile(path);
}

// The length follows the standard formulas. For MPEG-1 layer III, floor(144 × 128000 / 44100) =
// 417, or 418 with padding. For layer I, floor(12 × 128000 / 44100) = 34 slots × 4 = 136, or 140
// with padding. For MPEG-2.5 layer II, 144 × 160000 / 8000 = 2880, plus 1 for padding.
TEST(Mp3FrameHeaderTest, FieldsOfEachVersionAndLayer)
{
    const struct {
        const char* name;
        Bytes bytes;
        Mp3FrameHeader expected;
    } cases[] = {
        {"MPEG 1 layer III, 44100 Hz, 128 kbit/s, joint stereo", {0xFF, 0xFB, 0x90, 0x44},
            {1, 3, 128, 44100, 2, 1152, 417}},
        {"the same padded", {0xFF, 0xFB, 0x92, 0x44}, {1, 3, 128, 44100, 2, 1152, 418}},
        {"MPEG 1 layer III, 48000 Hz, 320 kbit/s, mono, with a checksum", {0xFF, 0xFA, 0xE4, 0xC4},
            {1, 3, 320, 48000, 1, 1152, 960}},
        {"MPEG 1 layer II, 32000 Hz, 384 kbit/s", {0xFF, 0xFD, 0xE8, 0x04},
            {1, 2, 384, 32000, 2, 1152, 1728}},
        {"MPEG 1 layer I, 44100 Hz, 128 kbit/s", {0xFF, 0xFF, 0x40, 0xC4},
            {1, 1, 128, 44100, 1, 384, 136}},
        {"the same padded: a slot of four bytes", {0xFF, 0xFF, 0x42, 0xC4},
            {1, 1, 128, 44100, 1, 384, 140}},
        {"MPEG 2 layer III, 22050 Hz, 64 kbit/s", {0xFF, 0xF3, 0x80, 0xC4},
            {2, 3, 64, 22050, 1, 576, 208}},
        {"MPEG 2 layer II, 16000 Hz, 8 kbit/s", {0xFF, 0xF5, 0x18, 0x44},
            {2, 2, 8, 16000, 2, 1152, 72}},
        {"MPEG 2 layer I, 24000 Hz, 256 kbit/s, padded", {0xFF, 0xF7, 0xE6, 0x44},
            {2, 1, 256, 24000, 2, 384, 516}},
        {"MPEG 2.5 layer III, 8000 Hz, 16 kbit/s", {0xFF, 0xE3, 0x28, 0xC4},
            {25, 3, 16, 8000, 1, 576, 144}},
        {"MPEG 2.5 layer II, 8000 Hz, 160 kbit/s, padded: the longest frame",
            {0xFF, 0xE5, 0xEA, 0x44}, {25, 2, 160, 8000, 2, 1152, 2881}},
        {"MPEG 2.5 layer I, 11025 Hz, 32 kbit/s", {0xFF, 0xE7, 0x10, 0x44},
            {25, 1, 32, 11025, 2, 384, 136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(c.bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->version, c.expected.version);
        EXPECT_EQ(header->layer, c.expected.layer);
        EXPECT_EQ(header->bitrate, c.expected.bitrate);
        EXPECT_EQ(header->sampleRate, c.expected.sampleRate);
        EXPECT_EQ(header->channels, c.expected.channels);
        EXPECT_EQ(header->samplesPerFrame, c.expected.samplesPerFrame);
        EXPECT_EQ(header->length, c.expected.length);
    }
}

// Each input is refused with no value at all, rather than with a header holding zero fields.
TEST(Mp3FrameHeaderTest, RefusesWhatIsNoHeader)
{
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"three bytes", {0xFF, 0xFB, 0x90}},
        {"a sync one bit short", {0xFF, 0xDB, 0x90, 0x44}},
        {"the reserved version", {0xFF, 0xEB, 0x90, 0x44}},
        {"the reserved layer", {0xFF, 0xF9, 0x90, 0x44}},
        {"free format", {0xFF, 0xFB, 0x00, 0x44}},
        {"the bad bitrate", {0xFF, 0xFB, 0xF0, 0x44}},
        {"the reserved rate", {0xFF, 0xFB, 0x9C, 0x44}},
        {"the reserved emphasis", {0xFF, 0xFB, 0x90, 0x46}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseMp3FrameHeader(c.bytes)) << c.name;
}

// LAME's streams at the rates of MPEG 1, 2 and 2.5, as they are and as
// files carry them: behind tags, junk, an Info frame, cut short, joined.
TEST(Mp3FrameCounterTest, LameStreamsAsLibmpg123DecodesThem)
{
    test::TempFolder folder;
    const struct {
        int rate;
        int channels;
        int kbps; // where LAME's Info frame fits in a frame
    } streams[] = {
        {44100, 2, 128},
        {48000, 1, 64},
        {32000, 2, 96},
        {22050, 1, 64},
        {24000, 2, 64},
        {16000, 1, 48},
        {11025, 1, 32},
        {12000, 2, 48},
        {8000, 2, 32},
    };
    // Frames at 48000 Hz are put inside ID3v2 tags, so a counter that scanned a tag's body instead
    // of skipping it would pick up the wrong rate.
    const Bytes otherRate = Lame(folder, 48000, 2, 128);
    ASSERT_FALSE(otherRate.empty());
    std::mt19937 random(11);
    for (const auto& s : streams) {
        const Bytes stream = Lame(folder, s.rate, s.channels, s.kbps);
        const std::vector<Bytes> frames = SplitFrames(stream);
        const Bytes withInfo = test::Mp3WithInfoFrame(
            test::Sines(static_cast<std::size_t>(s.rate), s.channels, s.rate, {440, 660}),
            s.channels, s.rate, s.kbps);
        ASSERT_GT(frames.size(), 8u) << s.rate;
        // The walker stops at the first frame, so `withInfo` begins with an Info/Xing frame that
        // must not be counted as audio.
        ASSERT_TRUE(test::WalkMp3Frames(withInfo).error == "an Info/Xing frame") << s.rate;

        Bytes junkBetween;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            junkBetween = junkBetween + frames[i];
            // After every third frame, starting with the second, 1 to 1000 bytes of plain junk are
            // inserted, so the counter has to resync past junk of varying length.
            if (i % 3 == 1)
                junkBetween = junkBetween + PlainJunk(random() % 1000 + 1, random);
        }
        // Removing half of the last frame cuts inside its audio. Removing all but 2 bytes leaves
        // only part of its 4-byte header.
        const std::size_t last = frames.back().size();
        const struct {
            const char* name;
            Bytes bytes;
        } cases[] = {
            {"as encoded", stream},
            {"after an ID3v2 tag holding frames of another rate",
                test::Id3v2Tag(otherRate) + stream},
            {"after an ID3v2 tag with a footer", test::Id3v2Tag(otherRate, true) + stream},
            {"after junk holding lone headers", JunkWithLoneHeaders(3000, random) + stream},
            {"with junk between frames", junkBetween},
            {"with an Info frame first", withInfo},
            {"with an Info frame first, after a tag", test::Id3v2Tag({1, 2, 3}) + withInfo},
            {"cut inside the last frame", Bytes(stream.begin(), stream.end() - last / 2)},
            {"cut inside the last header", Bytes(stream.begin(), stream.end() - (last - 2))},
            {"cut one byte short", Bytes(stream.begin(), stream.end() - 1)},
            {"joined to another file, tags between",
                stream + Id3v1Tag() + test::Id3v2Tag(otherRate) + withInfo},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(s.rate) + " Hz, " + std::to_string(s.channels) +
                " channels: " + c.name);
            // Requiring more than half of the frames stops the test from passing when both sides
            // agree on counting almost nothing.
            EXPECT_GT(ExpectCountedAsLibmpg123(c.bytes).frames, frames.size() / 2);
        }
    }
}

// What libmpg123 does at the edges, found by trying it: the frame counts
// are its own.
TEST(Mp3FrameCounterTest, EdgesAsLibmpg123DecodesThem)
{
    test::TempFolder folder;
    const std::vector<Bytes> stereo = SplitFrames(Lame(folder, 44100, 2, 128));
    const std::vector<Bytes> mono = SplitFrames(Lame(folder, 44100, 1, 64));
    ASSERT_GE(stereo.size(), 10u);
    ASSERT_GE(mono.size(), 10u);
    const Bytes first = stereo[0];
    const Bytes five = Join(stereo, 0, 5);
    const Bytes nextFive = Join(stereo, 5, 10);
    // A complete frame with no agreeing frame after it, used as a decoy in junk.
    const Bytes lone = SilentFrame({0xFF, 0xFB, 0x90, 0x44}, 417);
    const Bytes at48000 = Repeat(SilentFrame({0xFF, 0xFB, 0x94, 0x44}, 384), 3);
    Bytes notSyncsafe = test::Id3v2Tag(at48000);
    // Byte 9 is the last of the four size bytes in the 10-byte ID3v2 header. Setting its top bit
    // makes the size non-syncsafe, so the tag is read as junk, and the three 48000 Hz frames
    // inside it plus the five after it give 8.
    notSyncsafe[9] |= 0x80;
    Bytes xing = SilentFrame({0xFF, 0xFB, 0x90, 0x44}, 417);
    // The tag goes 36 bytes in, past the 4-byte header, where the side information is all zero.
    std::copy_n("Xing", 4, xing.begin() + 36);
    Bytes xingAfterSideInformation = xing;
    // A nonzero byte in the side information makes the frame count as audio, which gives 6 frames
    // rather than 5.
    xingAfterSideInformation[6] = 1;
    const Bytes layer1 = SilentFrame({0xFF, 0xFF, 0x40, 0x44}, 136);
    const Bytes layer1Padded = SilentFrame({0xFF, 0xFF, 0x42, 0x44}, 140);

    // Each count is what libmpg123 gave. A first frame is dropped unless the next header agrees
    // with it: a stereo frame before mono ones gives 5, and a 44100 Hz frame before 48000 Hz ones
    // gives 3. Between frames, 1023 junk bytes are skipped, giving 10, but 1024 end the stream
    // after the first five. Before the first frame, the limit is 65535 bytes.
    const struct {
        const char* name;
        Bytes bytes;
        std::uint64_t frames;
    } cases[] = {
        {"nothing", {}, 0},
        // A first frame is taken once the next header is there and agrees.
        {"a single frame", first, 0},
        {"a frame and three bytes of the next",
            first + Bytes(stereo[1].begin(), stereo[1].begin() + 3), 0},
        {"a frame and the next header", first + Bytes(stereo[1].begin(), stereo[1].begin() + 4), 1},
        {"a stereo frame before mono ones", first + Join(mono, 0, 5), 5},
        {"a lone header in junk before the stream", Bytes(50, 0) + lone + Bytes(50, 0) + five, 5},
        {"a frame before one of another rate", lone + at48000, 3},
        // After that, every header where a frame ends or past junk is one.
        {"a lone header in junk between frames",
            five + Bytes(50, 0) + lone + Bytes(50, 0) + nextFive, 11},
        {"stereo frames, then mono ones", five + Join(mono, 0, 5), 10},
        {"1023 bytes of junk between frames", five + Bytes(1023, 0) + nextFive, 10},
        {"1024 bytes of junk between frames", five + Bytes(1024, 0) + nextFive, 5},
        {"65535 bytes of junk first", Bytes(65535, 0) + five, 5},
        {"65536 bytes of junk first", Bytes(65536, 0) + five, 0},
        {"65536 bytes of junk first, one header-like run in it",
            Bytes(100, 0) + lone + Bytes(65436 - lone.size(), 0) + five, 5},
        {"65536 bytes of junk past a tag", test::Id3v2Tag({}) + Bytes(65536, 0) + five, 0},
        {"a frame cut short", five + Bytes(stereo[5].begin(), stereo[5].end() - 1), 5},
        // Tags where a frame may start; elsewhere their bytes are junk.
        {"two tags first", test::Id3v2Tag({}) + test::Id3v2Tag(at48000) + five, 5},
        {"a footer flag without a footer", Bytes{'I', 'D', '3', 3, 0, 0x10, 0, 0, 0, 0} + five, 4},
        {"a tag size that is not syncsafe", notSyncsafe + five, 8},
        {"a tag after junk", Bytes(20, 0) + test::Id3v2Tag(at48000) + five, 8},
        {"a tag between frames", five + test::Id3v2Tag(at48000) + nextFive, 10},
        {"a tag between frames, then a lone header",
            five + test::Id3v2Tag({}) + lone + Bytes(9, 0) + nextFive, 11},
        {"a tag after junk between frames",
            five + Bytes(20, 0) + test::Id3v2Tag(at48000) + nextFive, 13},
        {"an ID3v1 tag between frames", five + Id3v1Tag() + nextFive, 10},
        {"an ID3v1 tag first", Id3v1Tag() + five, 5},
        // Only a first frame can be a Xing frame, and only one with empty
        // side information.
        {"a Xing frame first", xing + five, 5},
        {"a Xing frame after junk", Bytes(9, 0) + xing + five, 5},
        {"a Xing frame with side information", xingAfterSideInformation + five, 6},
        {"a Xing frame between frames", five + xing + nextFive, 11},
        {"layer I frames, padded and not", Repeat(layer1 + layer1Padded, 3), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is also checked in every way of splitting it, through the shared helper.
        EXPECT_EQ(ExpectCountedAsLibmpg123(c.bytes).frames, c.frames);
    }
}

TEST(Mp3FrameCounterTest, HostileBytesReadTheSameInAnyPieces)
{
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        // Up to 69999 bytes. Odd rounds draw only from sync-like bytes and the letters of "ID3"
        // and "TAG", so near-headers and tag starts appear often.
        Bytes bytes(random() % 70000);
        if (round % 2 == 0) {
            for (std::uint8_t& byte : bytes)
                byte = static_cast<std::uint8_t>(random());
        } else {
            static constexpr std::uint8_t kSyncLike[] = {0xFF, 0xFB, 0xF3, 0xE3, 0xE7, 0xFD, 0x00,
                0x90, 0x44, 0xC4, 'I', 'D', '3', 'T', 'A', 'G'};
            for (std::uint8_t& byte : bytes)
                byte = kSyncLike[random() % std::size(kSyncLike)];
        }
        SCOPED_TRACE(round);
        const Count whole = CounterCount(bytes);
        // Sizes of 1 and up to 3000 bytes put piece boundaries inside headers, tags and frames.
        EXPECT_EQ(CounterCount(bytes, &random, 1), whole);
        EXPECT_EQ(CounterCount(bytes, &random, 3000), whole);
        // With no reference decoder, the only checks are consistency across splits and that a rate
        // is reported exactly when some frame was counted.
        EXPECT_EQ(whole.frames == 0, whole.sampleRate == 0);
    }
}

} // namespace
} // namespace wavelory
