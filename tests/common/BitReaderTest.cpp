/*
 * Checks BitReader's reading rules. Bit fields come most significant bit first. ReadU16 and
 * ReadU32 take bytes low first, and the BigEndian reads take them high first. A byte read drops
 * the unread bits of a partly read byte. Past End() every read yields zero bits, and positions and
 * counts never wrap. Overran() stays set on the reader that went past the end, while copies and
 * chunks keep flags of their own.
 */
#include "core/common/BitReader.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace wavelory {
namespace {

// Bit n of the data, most significant bit of byte 0 first; zero past `end`.
std::uint32_t ReferenceBits(
    const std::vector<std::uint8_t>& data, std::uint64_t end, std::uint64_t bit, unsigned count)
{
    // Starting from zero and shifting each new bit in at the bottom leaves the first bit read as
    // the most significant of the count bits, the order the reader is held to.
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint64_t at = bit + i;
        // The end check comes first, so a byte at or past `end` gives 0 without being looked at,
        // even though the vector still holds it.
        const unsigned b = at / 8 < end ? (data[at / 8] >> (7 - at % 8)) & 1 : 0;
        value = value << 1 | b;
    }
    return value;
}

TEST(BitReaderTest, FlashFieldExampleAndAlignment)
{
    const std::uint8_t data[] = {0x78, 0x34, 0x12, 0xFF};
    BitReader reader(data, sizeof data);
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.Position(), 0u);
    // 0x78 is 01111000, so the top five bits are 01111, which is 15.
    EXPECT_EQ(reader.ReadBits(5), 15u);
    EXPECT_EQ(reader.Position(), 1u); // the partly read byte counts as loaded
    // 27 is the 32 bits given less the 5 read.
    EXPECT_EQ(reader.BitsRemaining(), 27u);
    EXPECT_EQ(reader.ReadU16(), 0x1234); // the 3 unread bits are dropped
    EXPECT_EQ(reader.ReadU8(), 0xFF);
    EXPECT_TRUE(reader.AtEndOfData());
}

TEST(BitReaderTest, MatchesReferenceAtEveryOffsetUpToTheEnd)
{
    // A fixed seed keeps the random bytes, and so any failing count and start, the same on every
    // run.
    std::mt19937 random(7);
    std::vector<std::uint8_t> data(40);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random());
    // An end short of the data: the bytes after it must read as zero.
    const std::uint64_t end = 33;
    for (unsigned count = 0; count <= 32; ++count) {
        // Start runs to two bytes past the end, so reads that begin beyond the end are covered as
        // well as reads the end cuts short.
        for (std::uint64_t start = 0; start < end * 8 + 16; ++start) {
            BitReader reader(data.data(), data.size());
            reader.SetEnd(end);
            // Reaching bit `start` takes a byte position plus a bit read; start 13 sets byte 1 and
            // then drops 5 bits.
            reader.SetPosition(start / 8);
            reader.ReadBits(static_cast<unsigned>(start % 8));
            ASSERT_EQ(reader.ReadBits(count), ReferenceBits(data, end, start, count))
                << "count " << count << " start " << start;
        }
    }
}

TEST(BitReaderTest, SignedFields)
{
    struct Case {
        std::uint32_t bits;
        unsigned count;
        std::int32_t expected;
    };
    // Each value is the low `count` bits of a 32-bit word, and a set top bit makes it negative:
    // 0x7FE2 over 15 bits is 32738 − 32768 = −30, and 0x4000 is −16384.
    const Case cases[] = {
        {0x7FFF, 15, -1},
        {0x3FFF, 15, 16383},
        {0x4000, 15, -16384},
        {0x7FE2, 15, -30},
        {1, 1, -1},
        {0, 1, 0},
        {0xFFFFFFFF, 32, -1},
        {0x80000000, 32, INT32_MIN},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        // Storing the word high byte first puts the field in the last `count` bits the reader
        // sees.
        const std::uint8_t data[4] = {static_cast<std::uint8_t>(c.bits >> 24),
            static_cast<std::uint8_t>(c.bits >> 16), static_cast<std::uint8_t>(c.bits >> 8),
            static_cast<std::uint8_t>(c.bits)};
        BitReader reader(data, sizeof data);
        // Skipping 32 − count bits leaves exactly the field; for count 0 the whole word is
        // skipped, and reading no bits must give 0.
        reader.ReadBits(32 - c.count);
        EXPECT_EQ(reader.ReadSignedBits(c.count), c.expected) << c.bits << "/" << c.count;
    }
}

TEST(BitReaderTest, BigEndianFieldsReadWholeBytesAndStopAtTheEnd)
{
    const std::uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    BitReader reader(data, sizeof data);
    reader.ReadBits(3); // the rest of a partly read byte is dropped
    EXPECT_EQ(reader.ReadU24BigEndian(), 0x345678u);
    // Only byte 4, 0x9A, lies within the data, so the three bytes after it read as zero in the low
    // end of the value.
    EXPECT_EQ(reader.ReadU32BigEndian(), 0x9A000000u);
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadU16BigEndian(), 0x1234u);
    // Bytes 2 to 4, then one zero byte past the end.
    EXPECT_EQ(reader.ReadU32BigEndian(), 0x56789A00u);
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadU64BigEndian(), 0x123456789A000000u);
}

TEST(BitReaderTest, PastTheEndEverythingIsZeroAndNothingWraps)
{
    const std::uint8_t data[] = {0xAB, 0xCD, 0xEF, 0x01, 0x23};
    BitReader reader(data, sizeof data);
    reader.SetEnd(2);
    EXPECT_EQ(reader.ReadU32(), 0xCDABu); // bytes 2 and 3 lie past the end
    // The position moves the full four bytes though only two were there, while the remaining
    // counts below stop at zero rather than wrapping.
    EXPECT_EQ(reader.Position(), 4u);
    EXPECT_TRUE(reader.AtEndOfData());
    EXPECT_EQ(reader.BitsRemaining(), 0u);
    EXPECT_EQ(reader.BytesRemaining(), 0u);

    reader.SetEnd(100); // never beyond the bytes given
    EXPECT_EQ(reader.End(), sizeof data);

    // Skipping the largest count twice must not wrap the position back into the data, which is why
    // the reads after it still give zero.
    reader.SkipBytes(UINT64_MAX);
    const std::uint64_t far = reader.Position();
    reader.SkipBytes(UINT64_MAX);
    EXPECT_GE(reader.Position(), far);
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_EQ(reader.ReadBits(32), 0u);
    EXPECT_TRUE(reader.AtEndOfData());
}

TEST(BitReaderTest, RemainingIsTheUnreadBytesUpToTheEnd)
{
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6};
    BitReader reader{std::span<const std::uint8_t>(data)};
    reader.SetEnd(5);
    reader.ReadBits(3); // the partly read byte counts as loaded
    // Remaining starts at the next whole byte, 1, and stops at the end, 5, not at the 6 bytes
    // given.
    const std::span<const std::uint8_t> rest = reader.Remaining();
    EXPECT_EQ(rest.data(), data + 1);
    EXPECT_EQ(rest.size(), 4u);

    // Past the end it is empty, and still inside the bytes given.
    reader.SkipBytes(UINT64_MAX);
    EXPECT_TRUE(reader.Remaining().empty());
    // The pointer is held at the end, not left at the far position the skip reached.
    EXPECT_EQ(reader.Remaining().data(), data + 5);
    EXPECT_TRUE(BitReader(std::span<const std::uint8_t>()).Remaining().empty());
}

TEST(BitReaderTest, OverranTellsWhetherAnyReadWentPastTheEnd)
{
    // Each case runs on a fresh reader. Once set, the flag stays set, even after moving back or
    // widening the end, and only Reset clears it. A copy or chunk that overruns leaves the
    // original's flag alone, and 25 bits load four bytes, so the ReadU8 after them goes to byte 4.
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    const struct {
        const char* name;
        std::function<void(BitReader&)> reads;
        bool overran;
    } cases[] = {
        {"fields up to the end", [](BitReader& r) { r.ReadU16(), r.ReadU16BigEndian(); }, false},
        {"bits up to the end", [](BitReader& r) { r.ReadBits(31), r.ReadBits(1); }, false},
        {"a skip to the end", [](BitReader& r) { r.SkipBytes(4); }, false},
        {"nothing read", [](BitReader&) {}, false},
        {"one bit past", [](BitReader& r) { r.ReadBits(32), r.ReadBits(1); }, true},
        // A byte read drops the rest of a partly read byte first.
        {"a byte after part of the last", [](BitReader& r) { r.ReadBits(25), r.ReadU8(); }, true},
        {"a field the end cuts", [](BitReader& r) { r.ReadU8(), r.ReadU32BigEndian(); }, true},
        {"a skip past the end", [](BitReader& r) { r.SkipBytes(5); }, true},
        {"a hostile skip", [](BitReader& r) { r.SkipBytes(UINT64_MAX); }, true},
        {"a position set past the end", [](BitReader& r) { r.SetPosition(5); }, true},
        {"moving back after an overrun",
            [](BitReader& r) { r.ReadU64BigEndian(), r.SetPosition(0); }, true},
        {"moving the end on after an overrun",
            [](BitReader& r) { r.ReadU32(), r.ReadU8(), r.SetEnd(5); }, true},
        {"a look-ahead copy overrunning", [](BitReader& r) { BitReader(r).ReadU64BigEndian(); },
            false},
        {"a chunk overrunning inside", [](BitReader& r) { r.ReadChunk(2).ReadU32(); }, false},
        {"a new start", [](BitReader& r) { r.ReadU64BigEndian(), r.Reset(r.Data(), 4); }, false},
    };
    for (const auto& c : cases) {
        BitReader reader(data, sizeof data);
        // The end is 4 though 5 bytes exist, so byte 4 is readable memory that still counts as
        // past the end.
        reader.SetEnd(4);
        c.reads(reader);
        EXPECT_EQ(reader.Overran(), c.overran) << c.name;
    }
}

TEST(BitReaderTest, ChunksEndAtTheirLengthOrAtTheEnd)
{
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    BitReader reader(data, sizeof data);
    reader.SetEnd(7);
    reader.ReadBits(3); // a chunk starts at the next whole byte
    BitReader chunk = reader.ReadChunk(3);
    // The chunk takes bytes 1 to 3, so the parent moves on to byte 4.
    EXPECT_EQ(reader.Position(), 4u);
    EXPECT_FALSE(reader.Overran());
    EXPECT_EQ(chunk.Data(), data + 1);
    EXPECT_EQ(chunk.Size(), 3u);
    EXPECT_EQ(chunk.ReadU16BigEndian(), 0x0203u);
    EXPECT_EQ(chunk.ReadU16BigEndian(), 0x0400u); // never the parent's next byte
    EXPECT_TRUE(chunk.Overran());
    EXPECT_FALSE(reader.Overran());

    // Longer than what is left: the chunk gets the bytes up to the parent's
    // end, and the parent has overrun.
    BitReader tail = reader.ReadChunk(10);
    EXPECT_EQ(tail.Size(), 3u);
    EXPECT_EQ(tail.ReadU24BigEndian(), 0x050607u);
    EXPECT_FALSE(tail.Overran());
    EXPECT_TRUE(reader.Overran());
    // The position still moves the whole 10 from byte 4, to 14, though only 3 bytes were left.
    EXPECT_EQ(reader.Position(), 14u);
    // Past the end a chunk gets no bytes at all.
    EXPECT_EQ(reader.ReadChunk(1).Size(), 0u);
}

} // namespace
} // namespace wavelory
