/*
 * Checks the ADPCM decoder against hand-worked samples, a plain field-by-field reference decoder,
 * and round trips through a test encoder. Streams are built bit by bit with BitWriter: a 2-bit
 * code size, then per packet one header per channel (a 16- or 8-bit sample and a 6-bit index)
 * followed by interleaved codes, and they are read back through a BitReader that the decoder
 * advances. Results come out as little-endian bytes, which Samples turns back into numbers for
 * comparison. The tests also pin how far the reader moves, whether the decoder reports Finished,
 * and that a count or an end mark bounds the output.
 */
#include "core/codecs/AdpcmDecoder.h"

#include "core/common/BitReader.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/BitWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace wavelory {
namespace {

using test::BitWriter;
using test::EncodeAdpcm;

// Frame positions that are multiples of this carry a packet header in place of a code; the
// long-stream tests build their bit counts from it.
constexpr std::size_t kPacket = AdpcmDecoder::kFramesPerPacket;

// One channel's packet header as written: the starting sample and the 6-bit step index.
struct Header {
    int sample;
    unsigned index;
};

// A stream of one packet header (one entry per channel) followed by codes,
// already interleaved when stereo.
std::vector<std::uint8_t> Stream(unsigned codeBits, bool sixteenBit,
    const std::vector<Header>& headers, const std::vector<unsigned>& codes)
{
    // The first field is codeBits - 2, so 2-bit codes are written as 0 and 5-bit codes as 3, which
    // fits in 2 bits.
    BitWriter writer;
    writer.WriteBits(codeBits - 2, 2);
    for (const Header& header : headers) {
        writer.WriteSignedBits(header.sample, sixteenBit ? 16 : 8);
        writer.WriteBits(header.index, 6);
    }
    for (unsigned code : codes)
        writer.WriteBits(code, codeBits);
    return writer.Bytes();
}

std::vector<int> Samples(const std::vector<std::uint8_t>& pcm, bool sixteenBit)
{
    // 8-bit output bytes are read back as unsigned values 0..255, which is why the 8-bit known
    // answers clamp at 0 and 255.
    if (!sixteenBit)
        return std::vector<int>(pcm.begin(), pcm.end());
    std::vector<int> samples;
    // Pairs bytes as low then high and stops before an odd trailing byte; for example 0x30, 0xF8
    // gives -2000.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8));
    return samples;
}

// Decodes with a fresh decoder in one call; the output holds exactly the
// bytes written.
std::vector<std::uint8_t> DecodeCount(
    BitSource& source, bool stereo, bool sixteenBit, std::size_t frames)
{
    // Sized for the whole claim (frames × channels × bytes per sample), then cut to the byte count
    // the decoder returns, so frames it could not decode leave no zeros behind.
    std::vector<std::uint8_t> out(frames * (stereo ? 2 : 1) * (sixteenBit ? 2 : 1));
    out.resize(DecodeAdpcm(source, stereo, sixteenBit, frames, out.data()));
    return out;
}

std::vector<std::uint8_t> DecodeToEnd(
    BitSource& source, bool stereo, bool sixteenBit, std::size_t maxFrames)
{
    std::vector<std::uint8_t> out(maxFrames * (stereo ? 2 : 1) * (sixteenBit ? 2 : 1));
    out.resize(DecodeAdpcmUntilEnd(source, stereo, sixteenBit, maxFrames, out.data()));
    return out;
}

// A plain frame-by-frame decoder with one ReadBits call per field and an end
// test per frame, to hold the table-driven decoder to.
std::vector<std::uint8_t> ReferenceDecode(
    BitReader& reader, bool stereo, bool sixteenBit, bool untilEnd, std::uint64_t frameCount)
{
    const unsigned channels = stereo ? 2 : 1;
    // A header field is 16 + 6 = 22 bits for 16-bit output and 8 + 6 = 14 for 8-bit output, once
    // per channel.
    const unsigned headerBits = channels * (sixteenBit ? 22 : 14);
    std::vector<std::uint8_t> out;
    // With a count, a stream too short for the code size plus every channel's header yields
    // nothing and reads nothing, not even the code size.
    if (!untilEnd && reader.BitsRemaining() < 2 + headerBits)
        return out;
    const unsigned codeBits = reader.ReadBits(2) + 2;
    test::AdpcmChannelModel state[2];
    for (std::uint64_t frame = 0;; ++frame) {
        // The header frame itself yields one output frame, the header sample, so a packet holds
        // one header frame and kPacket - 1 coded frames.
        const bool header = frame % kPacket == 0;
        // Until-end mode stops only when the reader reports the end of its data, so a frame whose
        // fields run past the end is still emitted. Count mode also stops before a frame whose
        // bits are not all there.
        if (untilEnd ? reader.AtEndOfData()
                     : frame == frameCount ||
                    reader.BitsRemaining() < (header ? headerBits : channels * codeBits))
            break;
        for (test::AdpcmChannelModel& channel : std::span(state, channels)) {
            if (header) {
                channel.predictor =
                    sixteenBit ? reader.ReadSignedBits(16) : int(reader.ReadBits(8));
                channel.index = int(reader.ReadBits(6));
            } else {
                channel.Apply(reader.ReadBits(codeBits), codeBits, sixteenBit);
            }
            // The predictor goes out low byte first; for 8-bit output only that low byte is kept.
            out.push_back(static_cast<std::uint8_t>(channel.predictor));
            if (sixteenBit)
                out.push_back(static_cast<std::uint8_t>(channel.predictor >> 8));
        }
    }
    return out;
}

struct KnownAnswer {
    const char* what;
    unsigned codeBits;
    bool sixteenBit;
    Header header;
    std::vector<unsigned> codes;
    // Each expected list starts with the header sample, so a case with n codes decodes n + 1
    // frames.
    std::vector<int> samples; // the header sample first
};

TEST(AdpcmKnownAnswers, MonoStreamsDecodeToHandWorkedSamples)
{
    // The first case at work: index 0 gives 0 + 11 = 11 and raises the index to 8, where step 16
    // makes code 0 add 16 >> 3 = 2, giving 13.
    const KnownAnswer cases[] = {
        {"4-bit 7 adds 7+3+1+0, index to 8 (step 16)", 4, true, {0, 0}, {7, 0}, {0, 11, 13}},
        {"4-bit 15 subtracts the same", 4, true, {0, 0}, {15, 0}, {0, -11, -9}},
        {"2-bit: 0 adds 3 (index stays 0), 1 adds 10", 2, true, {0, 0}, {0, 1, 3, 2},
            {0, 3, 13, 0, -5}},
        {"3-bit codes", 3, true, {100, 10}, {3, 7, 0, 4, 2}, {100, 132, 83, 93, 84, 126}},
        {"5-bit codes", 5, true, {0, 20}, {31, 16, 15, 8, 1}, {0, -96, -110, 294, 1317, 1515}},
        {"index below 0 stays 0", 4, true, {0, 0}, {0, 7}, {0, 0, 11}},
        {"index above 88 stays 88 (then 8 takes 32767>>3)", 4, true, {0, 63}, {7, 7, 7, 7, 8},
            {0, 5670, 17827, 32767, 32767, 28672}},
        {"the predictor itself clamps at 32767", 4, true, {32760, 26}, {7, 0, 8},
            {32760, 32767, 32767, 32746}},
        {"the predictor itself clamps at -32768", 4, true, {-32760, 26}, {15, 0},
            {-32760, -32768, -32745}},
        {"8-bit: 8-bit header, clamps at 255", 4, false, {250, 0}, {7, 15, 15},
            {250, 255, 225, 162}},
        {"8-bit: clamps at 0", 4, false, {5, 8}, {15, 0}, {5, 0, 4}},
    };
    for (const KnownAnswer& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Stream(c.codeBits, c.sixteenBit, {c.header}, c.codes);
        BitReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(Samples(DecodeCount(reader, false, c.sixteenBit, c.samples.size()), c.sixteenBit),
            c.samples);
    }
}

TEST(AdpcmDecoder, OneFrameReadsOnlyCodeSizeAndHeader)
{
    struct Case {
        bool stereo;
        bool sixteenBit;
        std::uint64_t bits;
    };
    const Case cases[] = {
        {false, true, 2 + 22}, {true, true, 2 + 44}, {false, false, 2 + 14}, {true, false, 2 + 28}};
    // 0x5A is an arbitrary nonzero pattern; only the number of bits consumed is checked, not the
    // values.
    const std::vector<std::uint8_t> bytes(64, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << " 16-bit " << c.sixteenBit);
        BitReader reader(bytes.data(), bytes.size());
        AdpcmDecoder decoder(reader, c.stereo, c.sixteenBit);
        std::uint8_t out[4] = {};
        EXPECT_EQ(decoder.DecodeFrames(1, out), decoder.BytesPerFrame());
        // Bits read so far: 2 for the code size plus one header per channel, for example 2 + 44
        // for stereo 16-bit, and no bits of the next frame.
        EXPECT_EQ(bytes.size() * 8 - reader.BitsRemaining(), c.bits);
        EXPECT_EQ(decoder.FramesDecoded(), 1u);
        // Data remains after the one requested frame, so the decoder must not report Finished yet.
        EXPECT_FALSE(decoder.Finished());
    }
}

TEST(AdpcmDecoder, NewPacketHeaderReplacesPredictorAndIndexEvery4096Frames)
{
    BitWriter writer;
    writer.WriteBits(4 - 2, 2);
    writer.WriteSignedBits(100, 16);
    writer.WriteBits(0, 6);
    // Every code 0 at index 0 leaves the index at 0, so the sample stays 100 up to the last frame
    // of the first packet.
    for (std::size_t i = 1; i < kPacket; ++i)
        writer.WriteBits(0, 4); // adds 7 >> 3 = 0 at index 0
    writer.WriteSignedBits(-1234, 16);
    writer.WriteBits(20, 6);
    writer.WriteBits(7, 4);
    const auto bytes = writer.Bytes();

    BitReader reader(bytes.data(), bytes.size());
    const auto samples = Samples(DecodeCount(reader, false, true, kPacket + 2), true);
    ASSERT_EQ(samples.size(), kPacket + 2);
    EXPECT_EQ(samples[kPacket - 1], 100);
    EXPECT_EQ(samples[kPacket], -1234);
    // Code 7 at step 50 adds 50 + 25 + 12 + 6 = 93, so the first coded frame after the new header
    // is -1141.
    EXPECT_EQ(samples[kPacket + 1], -1234 + 50 + 25 + 12 + 6); // step 50 from index 20
    // The decoder stops right after the last written bit, and the zero padding that BitWriter adds
    // to finish the byte is left unread.
    EXPECT_EQ(reader.BitsRemaining(), bytes.size() * 8 - writer.BitCount());
}

TEST(AdpcmDecoder, StereoHeadersAndSamplesInterleaveLeftThenRight)
{
    // Codes alternate left, right: left takes 3 then 0, right takes 7 then 4.
    const auto bytes = Stream(3, true, {{1000, 10}, {-2000, 30}}, {3, 7, 0, 4});
    BitReader reader(bytes.data(), bytes.size());
    const auto pcm = DecodeCount(reader, true, true, 3);
    ASSERT_EQ(pcm.size(), 3u * 4);
    EXPECT_EQ(pcm[0], 0xE8); // 1000 little-endian
    EXPECT_EQ(pcm[1], 0x03);
    EXPECT_EQ(pcm[2], 0x30); // -2000 little-endian
    EXPECT_EQ(pcm[3], 0xF8);
    EXPECT_EQ(Samples(pcm, true), (std::vector<int>{1000, -2000, 1032, -2227, 1039, -2274}));
}

TEST(AdpcmDecoder, UntilEndStopsAfterTheFrameThatLoadsTheLastByte)
{
    struct Case {
        const char* what;
        unsigned codeBits;
        std::size_t bytes;
        std::size_t frames;
    };
    const Case cases[] = {
        {"empty data", 4, 0, 0},
        {"one byte: at the end right after the code size", 4, 1, 0},
        {"two bytes: a header cut short still decodes", 4, 2, 1},
        {"three bytes: exactly the header", 4, 3, 1},
        {"four bytes: frame 1 loads the last byte", 4, 4, 2},
        {"five bytes: the code left in the last byte is dropped", 4, 5, 4},
        {"2-bit codes: three codes left in the last byte are dropped", 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0x11 fills the body; the first byte's top two bits are then set to the code size,
        // keeping 0x11 in the low six bits.
        std::vector<std::uint8_t> bytes(c.bytes, 0x11);
        if (!bytes.empty())
            bytes[0] = static_cast<std::uint8_t>((c.codeBits - 2) << 6 | 0x11);
        BitReader reader(bytes.data(), bytes.size());
        AdpcmDecoder decoder(reader, false, true);
        std::uint8_t out[64];
        // For example, five bytes are 40 bits: the header ends at bit 24, and the code at bits
        // 32–35 loads byte 4, so decoding stops there after 4 frames and drops the code at 36–39.
        EXPECT_EQ(decoder.DecodeUntilEnd(32, out), c.frames * 2);
        EXPECT_TRUE(decoder.Finished());
        EXPECT_TRUE(reader.AtEndOfData());
        // Once Finished, a further call returns nothing and does not read on.
        EXPECT_EQ(decoder.DecodeUntilEnd(32, out), 0u);
    }
}

TEST(AdpcmDecoder, ClaimedCountBeyondTheDataStopsAtTheEnd)
{
    // 50 readable bytes in a bigger buffer whose tail is all ones: mono
    // 4-bit codes fit a header and (400 - 24) / 4 = 94 coded frames.
    std::vector<std::uint8_t> buffer(100, 0xFF);
    // 2 + 22 + 94 × 4 = 400 bits, exactly the 50 bytes before the end mark, so the 0xFF tail past
    // it must never be read as codes.
    const auto stream = Stream(4, true, {{0, 0}}, std::vector<unsigned>(94, 0x3));
    std::copy(stream.begin(), stream.end(), buffer.begin());
    ASSERT_EQ(stream.size(), 50u);

    BitReader reader(buffer.data(), buffer.size());
    reader.SetEnd(50);
    constexpr std::size_t kClaim = 1'000'000;
    // 0xCD marks bytes the decoder never wrote, so output past the last real frame can be
    // detected.
    std::vector<std::uint8_t> out(kClaim * 2, 0xCD);
    AdpcmDecoder decoder(reader, false, true);
    // 95 frames, the header frame plus 94 codes, at 2 bytes each, out of the million claimed.
    EXPECT_EQ(decoder.DecodeFrames(kClaim, out.data()), 95u * 2);
    EXPECT_TRUE(decoder.Finished());
    EXPECT_EQ(reader.Position(), 50u);
    EXPECT_EQ(reader.BitsRemaining(), 0u);
    EXPECT_EQ(out[95 * 2], 0xCD);

    BitReader exact(stream.data(), stream.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 95 * 2),
        DecodeCount(exact, false, true, 95));

    // Less than a header: nothing read at all, not even the code size.
    reader.Reset(buffer.data(), buffer.size());
    reader.SetEnd(2);
    // Stereo 16-bit needs 2 + 44 bits before the first frame, more than the 16 bits before the end
    // mark.
    AdpcmDecoder tooShort(reader, true, true);
    EXPECT_EQ(tooShort.DecodeFrames(kClaim, out.data()), 0u);
    EXPECT_TRUE(tooShort.Finished());
    EXPECT_EQ(reader.BitsRemaining(), 16u);
}

TEST(AdpcmDecoder, ClaimedCountStopsAtTheLastWholeFrameOfALongStream)
{
    // 10000 mono 4-bit frames take 2 + 3 * 22 + 9997 * 4 bits, a whole
    // number of bytes, so nothing past the last frame could pass for a code.
    std::vector<std::int16_t> pcm(10000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>((i * 37) % 2000);
    const auto bytes = EncodeAdpcm(pcm, false, 4);
    // The 10000 frames span three packets (headers at 0, kPacket and 2 × kPacket), so 9997 frames
    // are codes; with 4096-frame packets that is 40056 bits, exactly 5007 bytes.
    ASSERT_EQ(bytes.size() * 8, 2 + 3 * 22 + 9997 * 4u);
    BitReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(DecodeCount(reader, false, true, 30000).size(), 10000u * 2);
    EXPECT_EQ(reader.BitsRemaining(), 0u);
}

TEST(AdpcmDecoder, PacketHeaderOneBitShortIsNotDecoded)
{
    // Seven bits ahead of the stream put its end in mid-byte: the second
    // header ends 1 bit past byte 2054.
    BitWriter writer;
    writer.WriteBits(0, 7);
    writer.WriteBits(4 - 2, 2);
    writer.WriteSignedBits(-300, 16);
    writer.WriteBits(40, 6);
    for (std::size_t i = 1; i < kPacket; ++i)
        writer.WriteBits(i % 16, 4);
    writer.WriteSignedBits(500, 16);
    writer.WriteBits(3, 6);
    const auto bytes = writer.Bytes();
    // 7 + 2 + 22 + 4095 × 4 + 22 = 16433 bits, which ends the second header 1 bit into byte 2054.
    ASSERT_EQ(writer.BitCount(), 2054 * 8 + 1u);

    for (const bool wholeHeader : {false, true}) {
        SCOPED_TRACE(wholeHeader ? "whole header" : "header 1 bit short");
        BitReader reader(bytes.data(), bytes.size());
        // An end at 2054 bytes cuts the second header 1 bit short; an end at 2055 bytes keeps it
        // whole.
        reader.SetEnd(wholeHeader ? 2055 : 2054);
        reader.ReadBits(7);
        AdpcmDecoder decoder(reader, false, true);
        std::vector<std::uint8_t> out((kPacket + 1) * 2);
        // Exactly the frames that fit: whether more follow is already known.
        EXPECT_EQ(decoder.DecodeFrames(kPacket, out.data()), kPacket * 2);
        // The decoder already knows after the first packet whether the next header fits, so it can
        // report Finished without a further call.
        EXPECT_EQ(decoder.Finished(), !wholeHeader);
        EXPECT_EQ(decoder.DecodeFrames(1, out.data()), wholeHeader ? 2u : 0u);
        // Whole: 2055 × 8 − 16433 = 7 padding bits left. Short: the 21 bits of the partial header
        // are left unread, 16432 − 16411.
        EXPECT_EQ(reader.BitsRemaining(), wholeHeader ? 7u : 21u);
        if (wholeHeader) {
            EXPECT_EQ(Samples({out[0], out[1]}, true)[0], 500);
        }
    }
}

TEST(AdpcmDecoder, NoFramesOrNoBufferReadsNothing)
{
    const std::vector<std::uint8_t> bytes(16, 0xA5);
    std::uint8_t out[16];
    for (bool untilEnd : {false, true}) {
        SCOPED_TRACE(untilEnd ? "until end" : "count");
        BitReader reader(bytes.data(), bytes.size());
        AdpcmDecoder decoder(reader, true, true);
        const auto decode = [&](std::size_t frames, std::uint8_t* to) {
            return untilEnd ? decoder.DecodeUntilEnd(frames, to) : decoder.DecodeFrames(frames, to);
        };
        EXPECT_EQ(decode(0, out), 0u);
        // A null output buffer is treated like a zero count: no bits are read and no frames are
        // counted.
        EXPECT_EQ(decode(4, nullptr), 0u);
        EXPECT_EQ(reader.BitsRemaining(), bytes.size() * 8);
        EXPECT_EQ(decoder.FramesDecoded(), 0u);
        EXPECT_FALSE(decoder.Finished());
    }
}

// A stereo stream over three packets whose channels differ.
std::vector<std::int16_t> StereoSines(std::size_t frames)
{
    std::vector<std::int16_t> pcm;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        pcm.push_back(static_cast<std::int16_t>(20000 * std::sin(2 * std::numbers::pi * 440 * t)));
        pcm.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 1250 * t)));
    }
    return pcm;
}

TEST(AdpcmDecoder, DecodingInChunksMatchesOneCall)
{
    // Two full packets plus 1000 frames, so chunk edges fall both inside packets and on packet
    // headers.
    constexpr std::size_t kFrames = 2 * kPacket + 1000;
    const auto bytes = EncodeAdpcm(StereoSines(kFrames), true, 3);
    std::mt19937 random(7);
    for (bool untilEnd : {false, true}) {
        SCOPED_TRACE(untilEnd ? "until end" : "count");
        BitReader wholeReader(bytes.data(), bytes.size());
        const auto whole = untilEnd ? DecodeToEnd(wholeReader, true, true, kFrames + 10)
                                    : DecodeCount(wholeReader, true, true, kFrames);
        ASSERT_EQ(whole.size(), kFrames * 4);

        BitReader reader(bytes.data(), bytes.size());
        AdpcmDecoder decoder(reader, true, true);
        std::vector<std::uint8_t> joined;
        std::vector<std::uint8_t> chunk(kPacket * 4);
        for (int calls = 0; !decoder.Finished() && calls < 10000; ++calls) {
            // Taking the value modulo kPacket + 1 allows anything from an empty call up to a whole
            // packet per call.
            const std::size_t frames = random() % (kPacket + 1); // 0 now and then
            const std::size_t size = untilEnd ? decoder.DecodeUntilEnd(frames, chunk.data())
                                              : decoder.DecodeFrames(frames, chunk.data());
            EXPECT_LE(size, frames * 4);
            // Only the returned size is appended, so bytes the decoder did not write never enter
            // the joined result.
            joined.insert(joined.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(size));
        }
        EXPECT_TRUE(decoder.Finished());
        EXPECT_EQ(decoder.FramesDecoded(), kFrames);
        EXPECT_EQ(joined, whole);
        // Chunked and single-call decoding must also leave the reader at the same spot, not just
        // give the same samples.
        EXPECT_EQ(reader.BitsRemaining(), wholeReader.BitsRemaining());
    }
}

TEST(AdpcmDecoder, MatchesPlainDecoderOnRandomStreams)
{
    // Random bits reach every header index and code, clamps and packet
    // boundaries included; under the sanitizers this also shows that no
    // input leads outside a table or buffer.
    std::mt19937 random(1234);
    // Small sizes cover streams that end inside the code size, inside a header or inside the first
    // codes; 3001 and 12000 bytes cross packet boundaries.
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 33, 257, 3001, 12000};
    for (unsigned codeBits = 2; codeBits <= 5; ++codeBits) {
        for (std::size_t size : sizes) {
            std::vector<std::uint8_t> bytes(size);
            for (auto& byte : bytes)
                byte = static_cast<std::uint8_t>(random());
            if (size > 0)
                bytes[0] = static_cast<std::uint8_t>((codeBits - 2) << 6 | (bytes[0] & 0x3F));
            for (int mode = 0; mode < 4; ++mode) {
                const bool stereo = mode & 1;
                const bool sixteenBit = mode & 2;
                for (bool untilEnd : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                        << codeBits << "-bit, " << size << " bytes, "
                        << (stereo ? "stereo " : "mono ") << (sixteenBit ? 16 : 8) << "-bit, "
                        << (untilEnd ? "until end" : "count"));
                    // Counts both below and above what the data holds.
                    for (std::size_t frames : {size / 2 + 1, size * 4 + 4}) {
                        BitReader expectedReader(bytes.data(), bytes.size());
                        const auto expected =
                            ReferenceDecode(expectedReader, stereo, sixteenBit, untilEnd, frames);
                        BitReader reader(bytes.data(), bytes.size());
                        const auto actual = untilEnd
                            ? DecodeToEnd(reader, stereo, sixteenBit, size * 4 + 4)
                            : DecodeCount(reader, stereo, sixteenBit, frames);
                        ASSERT_EQ(actual, expected);
                        EXPECT_EQ(reader.BitsRemaining(), expectedReader.BitsRemaining());
                        EXPECT_EQ(reader.Position(), expectedReader.Position());
                        // Until-end mode ignores the count, so the second count would only repeat
                        // the first run.
                        if (untilEnd)
                            break; // no count involved
                    }
                }
            }
        }
    }
}

double SnrDb(const std::vector<std::int16_t>& original, const std::vector<int>& decoded,
    std::size_t channels, std::size_t channel)
{
    double signal = 0;
    double noise = 0;
    for (std::size_t i = channel; i < original.size(); i += channels) {
        const double error = double(original[i]) - decoded[i];
        signal += double(original[i]) * original[i];
        noise += error * error;
    }
    // Power of one channel over power of its error, taken every `channels` samples from offset
    // `channel`, in decibels.
    return 10 * std::log10(signal / noise);
}

TEST(AdpcmRoundTrip, EncodedSinesDecodeCloseToTheOriginal)
{
    struct Case {
        unsigned codeBits;
        double minSnrDb;
    };
    // The required ratio rises 5 dB with each extra code bit, from 15 dB for 2-bit codes to 30 dB
    // for 5-bit codes.
    const Case cases[] = {{2, 15}, {3, 20}, {4, 25}, {5, 30}};
    constexpr std::size_t kFrames = 3 * kPacket;
    const auto pcm = StereoSines(kFrames);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codeBits << "-bit codes");
        const auto bytes = EncodeAdpcm(pcm, true, c.codeBits);
        BitReader reader(bytes.data(), bytes.size());
        const auto decoded = Samples(DecodeCount(reader, true, true, kFrames), true);
        ASSERT_EQ(decoded.size(), pcm.size());
        EXPECT_GT(SnrDb(pcm, decoded, 2, 0), c.minSnrDb);
        EXPECT_GT(SnrDb(pcm, decoded, 2, 1), c.minSnrDb);
    }
}

} // namespace
} // namespace wavelory
