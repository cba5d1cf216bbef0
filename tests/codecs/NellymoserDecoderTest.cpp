#include "core/codecs/NellymoserDecoder.h"

#include "core/codecs/NellymoserBlockDecoder.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/NellymoserReference.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace wavelory {
namespace {

using nellymoser::kBlockBytes;
using nellymoser::kSamplesPerBlock;
using test::ReferenceNellymoser;
using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::int16_t>;

Bytes RandomBytes(std::size_t size, unsigned seed)
{
    return test::RandomNellymoserBytes(size, seed);
}

// Header: the first level's index, then the same delta index for 22 bands;
// the coefficient bits follow as `fill` bytes.
Bytes HeaderBlock(unsigned firstLevel, unsigned delta, std::uint8_t fill)
{
    test::NellymoserBlockWriter writer;
    writer.Field(firstLevel, 6);
    for (int band = 1; band < 23; ++band)
        writer.Field(delta, 5);
    for (unsigned bit = 116; bit < 512; bit += 4)
        writer.Field(fill, 4);
    return writer.Block();
}

// Feeds the bytes in pieces of the given sizes (the rest in one piece), then
// the final call, decoding into a fresh file from a known noise state.
Samples DecodeInPieces(const Bytes& bytes, const std::vector<std::size_t>& pieces,
    std::uint32_t noiseState = 1, std::uint32_t* noiseAfter = nullptr)
{
    TempFolder folder;
    const std::string path = folder / "out.pcm";
    std::optional<File> file = File::CreateOrReplace(path);
    if (!file)
        return {};
    NellymoserNoise noise(noiseState);
    {
        OutputBuffer unbuffered(*file, 0);
        NellymoserDecoder decoder(&unbuffered, noise);
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            piece = std::min(piece, bytes.size() - at);
            decoder.Feed(bytes.data() + at, piece, false);
            at += piece;
        }
        decoder.Feed(bytes.data() + at, bytes.size() - at, false);
        decoder.Feed(nullptr, 0, true);
        EXPECT_FALSE(decoder.WriteFailed());
    }
    if (noiseAfter)
        *noiseAfter = noise.State();
    file->Close();
    const Bytes raw = test::ReadWholeFile(path);
    Samples samples;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(raw[i] | raw[i + 1] << 8));
    return samples;
}

Samples Reference(const Bytes& bytes, std::uint32_t noiseState = 1)
{
    ReferenceNellymoser reference;
    reference.noise = NellymoserNoise(noiseState);
    return reference.DecodeStream(bytes);
}

void ExpectWithinOne(const Samples& actual, const Samples& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_LE(std::abs(actual[i] - expected[i]), 1) << "sample " << i;
}

TEST(NellymoserDecoderTest, SampleConversionClipsAndTruncates)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        std::int16_t sample;
    } cases[] = {
        {32767.0f, 32767},
        {40000.0f, 32767},
        {32766.99f, 32766},
        {-32768.0f, -32768},
        {-40000.0f, -32768},
        {-32767.99f, -32767},
        {-1.9f, -1},
        {1.9f, 1},
        {-0.5f, 0},
        {infinity, 32767},
        {-infinity, -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NellymoserSample(c.value), c.sample) << c.value;
}

TEST(NellymoserDecoderTest, NoiseStartsAtStateOne)
{
    NellymoserNoise noise;
    std::vector<unsigned> draws;
    for (int i = 0; i < 4; ++i)
        draws.push_back(noise.Next());
    EXPECT_EQ(draws, (std::vector<unsigned>{41, 18467, 6334, 26500}));
}

// Random blocks and hand-made ones (a header of nearly equal levels whose
// allocation is cut to the budget, the loudest and the quietest headers)
// through the stream decoder, against the plain reference, sample by sample.
TEST(NellymoserDecoderTest, MatchesTheReferencePath)
{
    Bytes stream = test::AudibleNellymoserBlocks(300 * kBlockBytes, 5);
    for (const Bytes& block : {HeaderBlock(25, 17, 0x5), HeaderBlock(0, 0, 0xF),
             HeaderBlock(63, 15, 0xA), HeaderBlock(40, 18, 0x0)})
        stream.insert(stream.end(), block.begin(), block.end());
    const Samples samples = DecodeInPieces(stream, {});
    ASSERT_EQ(samples.size(), 304 * kSamplesPerBlock);
    ExpectWithinOne(samples, Reference(stream));
}

// Any header at all: where the block's peak is far beyond 16 bits, single
// precision errs by a fraction of that peak, not of the sample, so the
// samples that are not clipped are held to that relative bound.
TEST(NellymoserDecoderTest, LoudBlocksErrRelativeToTheirPeak)
{
    const Bytes stream = RandomBytes(300 * kBlockBytes, 6);
    ReferenceNellymoser reference;
    NellymoserNoise noise;
    float history[64] = {};
    for (std::size_t at = 0; at < stream.size(); at += kBlockBytes) {
        float results[kSamplesPerBlock];
        nellymoser::DecodeBlock(stream.data() + at, history, results, noise);
        const std::array<double, kSamplesPerBlock> expected =
            reference.DecodeBlock(stream.data() + at);
        double peak = 0;
        for (double r : expected)
            peak = std::max(peak, std::fabs(r));
        for (std::size_t i = 0; i < kSamplesPerBlock; ++i)
            ASSERT_NEAR(results[i], expected[i], 1 + peak * 1e-6) << "block " << at / kBlockBytes;
    }
}

// Levels so loud that the gains overflow single precision decode to clipped
// or silent samples, never to an undefined conversion.
TEST(NellymoserDecoderTest, OverflowingGainsStayDefined)
{
    const Bytes block = HeaderBlock(63, 31, 0x9);
    float history[64] = {};
    float results[kSamplesPerBlock];
    NellymoserNoise noise;
    nellymoser::DecodeBlock(block.data(), history, results, noise);
    bool sawNonFinite = false;
    for (float r : results) {
        sawNonFinite |= !std::isfinite(r);
        const std::int16_t sample = NellymoserSample(r);
        EXPECT_TRUE(std::isnan(r) ? sample == 0 : true);
    }
    EXPECT_TRUE(sawNonFinite);
}

// Any split of the input gives the same bytes as one piece.
TEST(NellymoserDecoderTest, AnySplitDecodesTheSame)
{
    const Bytes stream = RandomBytes(20 * kBlockBytes + 37, 9);
    const Samples whole = DecodeInPieces(stream, {});
    ASSERT_EQ(whole.size(), 21 * kSamplesPerBlock);
    std::mt19937 random(1);
    const std::vector<std::vector<std::size_t>> fixedSplits = {
        {0, 1, 63, 64, 0, 65}, {63}, {64, 64, 1}, std::vector<std::size_t>(stream.size(), 1)};
    for (const auto& pieces : fixedSplits)
        EXPECT_EQ(DecodeInPieces(stream, pieces), whole);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::size_t> pieces;
        for (std::size_t total = 0; total < stream.size(); total += pieces.back())
            pieces.push_back(random() % 150);
        EXPECT_EQ(DecodeInPieces(stream, pieces), whole) << "round " << round;
    }
}

// The final call decodes only a pending partial block, padded with zeros.
TEST(NellymoserDecoderTest, FinalCallWritesOnlyAPendingPartialBlock)
{
    const Bytes bytes = test::AudibleNellymoserBlocks(128, 4);
    const struct {
        std::size_t length;
        std::size_t blocks;
    } cases[] = {{0, 0}, {1, 1}, {63, 1}, {64, 1}, {100, 2}, {128, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes stream(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
        const Samples samples = DecodeInPieces(stream, {});
        ASSERT_EQ(samples.size(), c.blocks * kSamplesPerBlock);
        // The reference pads a partial last block with zeros.
        ExpectWithinOne(samples, Reference(stream));
    }
    // 100 bytes: the second block is bytes 64 ... 99 and 28 zeros.
    Bytes padded(bytes.begin(), bytes.begin() + 100);
    padded.resize(128, 0);
    EXPECT_EQ(
        DecodeInPieces(Bytes(bytes.begin(), bytes.begin() + 100), {}), DecodeInPieces(padded, {}));
}

// Without a file the blocks are still decoded: the noise moves on exactly as
// when they are written.
TEST(NellymoserDecoderTest, MissingOutputDecodesAndDiscards)
{
    const Bytes stream = RandomBytes(10 * kBlockBytes, 8);
    std::uint32_t afterWriting = 0;
    DecodeInPieces(stream, {}, 1, &afterWriting);

    NellymoserNoise noise;
    NellymoserDecoder decoder(nullptr, noise);
    decoder.Feed(stream.data(), stream.size(), false);
    decoder.Feed(nullptr, 0, true);
    EXPECT_EQ(noise.State(), afterWriting);
    EXPECT_NE(afterWriting, 1u);
    EXPECT_FALSE(decoder.WriteFailed());
}

TEST(NellymoserDecoderTest, ReportsAFailedWrite)
{
    TempFolder folder;
    const std::string path = folder.WriteFile("read-only.wav", {});
    std::optional<File> file = File::OpenForReading(path);
    ASSERT_TRUE(file);
    OutputBuffer unbuffered(*file, 0);
    NellymoserNoise noise;
    NellymoserDecoder decoder(&unbuffered, noise);
    const Bytes stream = RandomBytes(kBlockBytes, 2);
    decoder.Feed(stream.data(), stream.size(), true);
    EXPECT_TRUE(decoder.WriteFailed());
}

} // namespace
} // namespace wavelory
