#include "core/codecs/SpeexDecoder.h"

#include "tests/support/AudioFixtures.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/SpeexEncoder.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace wavelory {
namespace {

using test::Bytes;
using test::kSpeexFrameSamples;

// Keeps what the decoder writes.
class MemorySink final : public ByteSink {
public:
    void Append(std::span<const std::uint8_t> bytes) override
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    bool Failed() const override { return false; }

    std::vector<std::int16_t> Samples() const { return test::Samples16(bytes_); }
    std::size_t Frames() const { return bytes_.size() / 2 / kSpeexFrameSamples; }

private:
    Bytes bytes_;
};

// A second of a 1 kHz tone at 16 kHz: 50 frames.
std::vector<std::int16_t> Tone()
{
    return test::Sines(16000, 1, 16000, {1000});
}

// The frames of each packet, decoded one after the other.
std::vector<std::size_t> FramesOfEach(SpeexDecoder& decoder, const std::vector<Bytes>& packets)
{
    std::vector<std::size_t> frames;
    for (const Bytes& packet : packets)
        frames.push_back(decoder.DecodePacket(packet));
    return frames;
}

// Packets of one to three frames, as an encoder writes them: every frame
// decodes, and the tone comes through.
TEST(SpeexDecoderTest, PacketsOfSeveralFramesDecodeWhole)
{
    for (const std::size_t framesPerPacket : {1, 2, 3}) {
        SCOPED_TRACE(framesPerPacket);
        const std::vector<Bytes> packets = test::EncodeSpeex(Tone(), {framesPerPacket});
        MemorySink sink;
        SpeexDecoder decoder(&sink);
        ASSERT_TRUE(decoder.Ready());
        EXPECT_EQ(decoder.FrameSamples(), kSpeexFrameSamples);
        std::vector<std::size_t> expected(packets.size(), framesPerPacket);
        expected.back() = 50 - framesPerPacket * (packets.size() - 1);
        EXPECT_EQ(FramesOfEach(decoder, packets), expected);
        EXPECT_EQ(sink.Frames(), 50u);
        EXPECT_NEAR(test::ToneFrequency(sink.Samples(), 16000), 1000, 10);
    }
}

// Packets joined into one run, as an event sound holds them: with an
// end-of-stream code behind each packet's frames, decoding goes on at the
// next byte; without, the frames of a packet run into its padding.
TEST(SpeexDecoderTest, ARunOfPacketsGoesOnAfterEachEndCode)
{
    const std::vector<Bytes> packets = test::EncodeSpeex(Tone(), {2, 8, true});
    MemorySink sink;
    SpeexDecoder decoder(&sink);
    EXPECT_EQ(decoder.DecodePacket(test::Joined(packets)), 50u);
    EXPECT_NEAR(test::ToneFrequency(sink.Samples(), 16000), 1000, 10);
}

// A packet that does not decode, or is cut short, costs its own frames and
// no more: the next packet decodes whole.
TEST(SpeexDecoderTest, ADamagedPacketCostsOnlyItself)
{
    const std::vector<Bytes> packets = test::EncodeSpeex(Tone(), {2});
    ASSERT_EQ(packets.size(), 25u);
    const Bytes& whole = packets[10];
    const struct {
        const char* name;
        Bytes damaged;
        std::size_t frames; // of the damaged packet
    } cases[] = {
        // 0 then 1010: a narrowband mode no encoder writes.
        {"an invalid mode", Bytes(whole.size(), 0x55), 0},
        {"cut inside the second frame", Bytes(whole.begin(), whole.end() - 10), 1},
        {"cut inside the first frame", Bytes(whole.begin(), whole.begin() + 10), 0},
        {"empty", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> damaged = packets;
        damaged[10] = c.damaged;
        MemorySink sink;
        SpeexDecoder decoder(&sink);
        std::vector<std::size_t> expected(packets.size(), 2);
        expected[10] = c.frames;
        EXPECT_EQ(FramesOfEach(decoder, damaged), expected);
        EXPECT_EQ(sink.Frames(), 48u + c.frames);
    }
}

// Whatever the bytes, a packet decodes to no more frames than it has room
// for headers (5 bits each), and the decoder goes on.
TEST(SpeexDecoderTest, GarbageDecodesToAFewFramesAtMost)
{
    std::mt19937 random(7);
    std::vector<Bytes> packets;
    for (unsigned byte = 0; byte < 256; ++byte)
        packets.push_back({static_cast<std::uint8_t>(byte)});
    for (const std::size_t size : {2, 3, 7, 40, 300, 5000}) {
        Bytes packet(size);
        for (std::uint8_t& byte : packet)
            byte = static_cast<std::uint8_t>(random());
        packets.push_back(packet);
    }
    packets.push_back(Bytes(1000, 0x00));
    packets.push_back(Bytes(1000, 0xFF));
    MemorySink sink;
    SpeexDecoder decoder(&sink);
    std::size_t total = 0;
    for (const Bytes& packet : packets) {
        const std::size_t frames = decoder.DecodePacket(packet);
        EXPECT_LE(frames, packet.size() * 8 / 5) << packet.size();
        total += frames;
    }
    EXPECT_EQ(sink.Frames(), total);
    // A real packet after all that still decodes.
    EXPECT_EQ(decoder.DecodePacket(test::EncodeSpeex(Tone(), {1})[0]), 1u);
}

} // namespace
} // namespace wavelory
