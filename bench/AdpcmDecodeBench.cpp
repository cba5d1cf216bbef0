#include "core/codecs/AdpcmDecoder.h"
#include "core/common/BitReader.h"
#include "tests/support/AdpcmEncoder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace wavelory {
namespace {

constexpr std::size_t kFrames = 5 * 44100; // five seconds at 44.1 kHz
constexpr std::size_t kChunkFrames = 8192; // a caller's fixed output buffer

// Five seconds of two noisy sines, encoded once per layout and code size.
const std::vector<std::uint8_t>& Encoded(bool stereo, unsigned codeBits)
{
    static std::map<std::pair<bool, unsigned>, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[{stereo, codeBits}];
    if (bytes.empty()) {
        std::mt19937 random(42);
        std::normal_distribution<double> noise(0, 300);
        std::vector<std::int16_t> pcm;
        for (std::size_t i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            pcm.push_back(static_cast<std::int16_t>(
                12000 * std::sin(2 * std::numbers::pi * 440 * t) + noise(random)));
            if (stereo)
                pcm.push_back(static_cast<std::int16_t>(
                    9000 * std::sin(2 * std::numbers::pi * 1250 * t) + noise(random)));
        }
        bytes = test::EncodeAdpcm(pcm, stereo, codeBits);
    }
    return bytes;
}

// Random bytes as long as the encoded sines: codes that slam into the
// clamps all the time, the worst case for their branches.
const std::vector<std::uint8_t>& RandomBits(bool stereo, unsigned codeBits)
{
    static std::map<std::pair<bool, unsigned>, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[{stereo, codeBits}];
    if (bytes.empty()) {
        std::mt19937 random(7);
        bytes.resize(Encoded(stereo, codeBits).size());
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        bytes[0] = static_cast<std::uint8_t>((codeBits - 2) << 6 | (bytes[0] & 0x3F));
    }
    return bytes;
}

// Decodes the whole stream in fixed chunks, as the extractor does.
void Decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes, bool stereo)
{
    std::vector<std::uint8_t> out(kChunkFrames * 4);
    for (auto _ : state) {
        BitReader reader(bytes.data(), bytes.size());
        AdpcmDecoder decoder(reader, stereo, true);
        // The stream's count: the padding after the last code could pass for
        // more 2-bit codes.
        for (std::size_t left = kFrames; left > 0;) {
            const std::size_t bytesOut =
                decoder.DecodeFrames(std::min(left, kChunkFrames), out.data());
            if (bytesOut == 0)
                break;
            left -= bytesOut / decoder.BytesPerFrame();
            benchmark::DoNotOptimize(out.data());
        }
        if (decoder.FramesDecoded() != kFrames)
            state.SkipWithError("decoded a wrong number of frames");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrames));
}

void BM_AdpcmDecode(benchmark::State& state)
{
    const bool stereo = state.range(0) == 2;
    Decode(state, Encoded(stereo, static_cast<unsigned>(state.range(1))), stereo);
}

void BM_AdpcmDecodeRandomBits(benchmark::State& state)
{
    const bool stereo = state.range(0) == 2;
    Decode(state, RandomBits(stereo, static_cast<unsigned>(state.range(1))), stereo);
}

// The reference: only pulls every code out through BitReader::ReadBits, one
// call per code, without decoding anything.
void BM_AdpcmReadBitsOnly(benchmark::State& state)
{
    const unsigned channels = static_cast<unsigned>(state.range(0));
    const auto codeBits = static_cast<unsigned>(state.range(1));
    const auto& bytes = Encoded(channels == 2, codeBits);
    const std::size_t codes = kFrames * channels;
    for (auto _ : state) {
        BitReader reader(bytes.data(), bytes.size());
        std::uint32_t sum = reader.ReadBits(2);
        for (std::size_t i = 0; i < codes; ++i)
            sum += reader.ReadBits(codeBits);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrames));
}

void Layouts(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"channels", "codeBits"});
    for (int channels : {1, 2})
        for (int codeBits : {2, 4})
            bench->Args({channels, codeBits});
}

BENCHMARK(BM_AdpcmDecode)->Apply(Layouts);
BENCHMARK(BM_AdpcmDecodeRandomBits)->Apply(Layouts);
BENCHMARK(BM_AdpcmReadBitsOnly)->Apply(Layouts);

} // namespace
} // namespace wavelory
