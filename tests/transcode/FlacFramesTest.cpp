/*
 * Checks the FLAC frame helpers: both CRCs against fixed check values, ReadFlacFrameLayout on a
 * real frame that libFLAC encodes and on damaged copies of it, and AppendRenumberedFlacFrame,
 * which rewrites a frame's number. A layout gives the frame's number, where its coded number ends
 * (numberEnd) and where the header ends (headerEnd). Each renumbered frame is read back through
 * ReadFlacFrameLayout and checked by both CRCs, so the reader and the writer are held against each
 * other.
 */
#include "core/transcode/FlacFrames.h"

#include "tests/support/FlacFiles.h"

#include <gtest/gtest.h>
#include <string_view>

namespace wavelory {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> Ascii(std::string_view text)
{
    // Views the characters' bytes without copying; the view lives only as long as text, which the
    // string literals passed here outlast.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FlacFramesTest, CrcsMatchTheirCatalogueCheckValues)
{
    EXPECT_EQ(FlacCrc8(Ascii("123456789")), 0xF4);
    // The CRC-16 takes a starting value, so the result over one span can be passed into the call
    // for the next, as the following line does.
    EXPECT_EQ(FlacCrc16(0, Ascii("123456789")), 0xFEE8);
    // Carried on piece by piece.
    EXPECT_EQ(FlacCrc16(FlacCrc16(0, Ascii("1234")), Ascii("56789")), 0xFEE8);
}

// The first frame of a short stream that libFLAC encodes.
Bytes LibFlacFrame()
{
    std::vector<std::int16_t> samples(2 * 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 37 % 5000);
    const Bytes file = test::EncodeFlacWhole(samples, 2, 11025); // a rate with no code
    const std::optional<test::DecodedFlac> decoded = test::DecodeFlac(file);
    // An empty vector makes the callers' ASSERT fail, whether encoding or decoding failed or the
    // 1000 sample frames did not come out as exactly one frame.
    if (!decoded || decoded->frameOffsets.size() != 1)
        return {};
    // frameOffsets and frameBytes give each frame's start and length in the file, so this copies
    // just the first frame's bytes.
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(decoded->frameOffsets[0]);
    return {at, at + static_cast<std::ptrdiff_t>(decoded->frameBytes[0])};
}

// Every length of the number's code, which is UTF-8's where the two overlap;
// the header and the frame check out by their CRCs and all else is kept.
TEST(FlacFramesTest, RenumbersAFrameWithEveryLengthOfNumber)
{
    const Bytes frame = LibFlacFrame();
    const std::optional<FlacFrameLayout> original = ReadFlacFrameLayout(frame);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->number, 0u);
    // Counts the bytes from the end of the coded number to the frame's end; only the number's code
    // may change length, so every renumbered frame must end with exactly this many.
    const std::size_t afterNumber = frame.size() - original->numberEnd;
    const struct {
        std::uint64_t number;
        Bytes code;
    } cases[] = {
        {0x00, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x1FFFFF, {0xF7, 0xBF, 0xBF, 0xBF}},
        {0x200000, {0xF8, 0x88, 0x80, 0x80, 0x80}},
        {0x4000000, {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}},
        {0x7FFFFFFF, {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The leading 0xAA shows that the function appends rather than overwrites: it must
        // survive, with the frame starting right after it.
        Bytes out = {0xAA}; // appended after what is there
        ASSERT_TRUE(AppendRenumberedFlacFrame(frame, c.number, out));
        // Size trace: one kept byte, the four header bytes before the number, the new code, then
        // the unchanged tail; for 0x80 with its two-byte code that is 1 + 4 + 2 + afterNumber.
        ASSERT_EQ(out.size(), 1 + 4 + c.code.size() + afterNumber);
        const std::span<const std::uint8_t> renumbered = std::span(out).subspan(1);
        EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 4, renumbered.begin()));
        EXPECT_TRUE(std::equal(c.code.begin(), c.code.end(), renumbered.begin() + 4));
        const std::optional<FlacFrameLayout> layout = ReadFlacFrameLayout(renumbered);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->number, c.number);
        EXPECT_EQ(layout->numberEnd, 4 + c.code.size());
        EXPECT_EQ(layout->headerEnd - layout->numberEnd, original->headerEnd - original->numberEnd);
        // A CRC over data followed by its own correct CRC comes to zero, so this shows that the
        // CRC-8 byte at headerEnd was recomputed, and the next line shows the same for the frame's
        // closing two-byte CRC-16.
        EXPECT_EQ(FlacCrc8(renumbered.first(layout->headerEnd + 1)), 0);
        EXPECT_EQ(FlacCrc16(0, renumbered), 0);
        // The subframes are untouched.
        EXPECT_TRUE(std::equal(frame.begin() + static_cast<std::ptrdiff_t>(original->headerEnd) + 1,
            frame.end() - 2,
            renumbered.begin() + static_cast<std::ptrdiff_t>(layout->headerEnd) + 1));
    }
    Bytes out;
    // The first number past the largest case, 0x7FFFFFFF, is refused, and the refusal appends
    // nothing to out.
    EXPECT_FALSE(AppendRenumberedFlacFrame(frame, std::uint64_t{1} << 31, out));
    EXPECT_TRUE(out.empty());
}

TEST(FlacFramesTest, FindsNoLayoutInWhatIsNoWholeFrameHeader)
{
    const Bytes frame = LibFlacFrame();
    const std::optional<FlacFrameLayout> layout = ReadFlacFrameLayout(frame);
    ASSERT_TRUE(layout);
    // Cut anywhere before both CRCs fit.
    for (std::size_t size = 0; size < layout->headerEnd + 3; ++size)
        EXPECT_FALSE(ReadFlacFrameLayout(std::span(frame).first(size))) << size;
    // Each case is a copy of the good frame with one byte replaced, so a refusal comes from that
    // byte alone.
    const auto changed = [&frame](std::size_t at, std::uint8_t value) {
        Bytes copy = frame;
        copy[at] = value;
        return copy;
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no sync code", changed(0, 0xFE)},
        {"variable block sizes", changed(1, 0xF9)},
        {"reserved block size", changed(2, static_cast<std::uint8_t>(frame[2] & 0x0F))},
        {"no rate", changed(2, static_cast<std::uint8_t>(frame[2] | 0x0F))},
        {"a continuation byte first", changed(4, 0x80)},
        {"eight leading ones", changed(4, 0xFF)},
        {"a code not continued", changed(4, 0xE0)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadFlacFrameLayout(c.bytes)) << c.name;
}

} // namespace
} // namespace wavelory
