/*
 * Times the Nellymoser decoding path at three levels: the DCT-IV transform, the whole block
 * decoder, and the stream decoder writing to a file. For the transform it compares FastDct4 with a
 * direct float sum over a precomputed cosine matrix and with the test reference's double sum, all
 * fed the same seeded input. Blocks() builds the encoded audio once and shares it between the
 * block and stream benchmarks, so their item counts of kBlocks per iteration compare directly.
 */
#include "core/codecs/Dct4.h"
#include "core/codecs/NellymoserBlockDecoder.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/common/File.h"
#include "core/common/OutputBuffer.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/NellymoserReference.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace wavelory {
namespace {

constexpr std::size_t kBlocks = 1000; // about 16 s of 16 kHz speech

const std::vector<std::uint8_t>& Blocks()
{
    // Built on the first call only; later calls and other benchmarks reuse the same bytes, so
    // building them is never timed.
    static const std::vector<std::uint8_t> blocks =
        test::AudibleNellymoserBlocks(kBlocks * nellymoser::kBlockBytes, 1);
    return blocks;
}

std::array<float, kDct4Points> RandomInput()
{
    // The fixed seed gives every transform benchmark the same 3000-magnitude values, so their
    // times and outputs can be compared.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> uniform(-3000.0f, 3000.0f);
    std::array<float, kDct4Points> in{};
    for (float& value : in)
        value = uniform(random);
    return in;
}

void BM_FastDct4(benchmark::State& state)
{
    const std::array<float, kDct4Points> in = RandomInput();
    std::array<float, kDct4Points> out{};
    for (auto _ : state) {
        FastDct4(in.data(), out.data());
        // Without these, nothing reads `out` and the compiler may drop the transform from the
        // loop.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    // One transform per iteration, so items per second is transforms per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FastDct4);

// The direct sum at its best: single precision over a precomputed cosine
// matrix, which the compiler vectorises.
void BM_DirectDct4Float(benchmark::State& state)
{
    // The matrix is built once, outside the timed loop, with entry n·N+k equal to
    // kDct4Scale·cos(π/128·(n+½)(k+½)); only the multiply-adds are measured.
    static const std::vector<float> cosines = [] {
        std::vector<float> matrix(kDct4Points * kDct4Points);
        for (std::size_t n = 0; n < kDct4Points; ++n)
            for (std::size_t k = 0; k < kDct4Points; ++k)
                matrix[n * kDct4Points + k] = static_cast<float>(kDct4Scale *
                    std::cos(std::numbers::pi / 128 * (static_cast<double>(n) + 0.5) *
                        (static_cast<double>(k) + 0.5)));
        return matrix;
    }();
    const std::array<float, kDct4Points> in = RandomInput();
    std::array<float, kDct4Points> out{};
    for (auto _ : state) {
        for (std::size_t n = 0; n < kDct4Points; ++n) {
            float sum = 0;
            for (std::size_t k = 0; k < kDct4Points; ++k)
                sum += cosines[n * kDct4Points + k] * in[k];
            out[n] = sum;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectDct4Float);

// The test reference: the direct sum in double precision, cosines computed
// as it goes.
void BM_DirectDct4Reference(benchmark::State& state)
{
    const std::array<float, kDct4Points> input = RandomInput();
    std::array<double, kDct4Points> in{};
    // The reference takes doubles, so the same float input is widened once before timing.
    std::copy(input.begin(), input.end(), in.begin());
    std::array<double, kDct4Points> out{};
    for (auto _ : state) {
        test::DirectDct4(in.data(), out.data());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectDct4Reference);

// Blocks per second of the whole block decoder: header, allocation, both
// halves, transform and overlap.
void BM_DecodeBlock(benchmark::State& state)
{
    const std::vector<std::uint8_t>& blocks = Blocks();
    // The history and noise state carry over from block to block and across iterations, as they
    // would in one long stream.
    float history[64] = {};
    float results[nellymoser::kSamplesPerBlock];
    NellymoserNoise noise;
    for (auto _ : state) {
        // The buffer holds exactly kBlocks·kBlockBytes bytes, so each iteration makes kBlocks
        // calls.
        for (std::size_t at = 0; at < blocks.size(); at += nellymoser::kBlockBytes) {
            nellymoser::DecodeBlock(blocks.data() + at, history, results, noise);
            benchmark::DoNotOptimize(results);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlocks));
}
BENCHMARK(BM_DecodeBlock);

// The stream decoder as the extractors use it: tag-sized pieces in, 16-bit
// samples out to a real file.
void BM_StreamToFile(benchmark::State& state)
{
    const std::vector<std::uint8_t>& blocks = Blocks();
    const auto piece = static_cast<std::size_t>(state.range(0));
    test::TempFolder folder;
    for (auto _ : state) {
        // Each iteration recreates the file, so its creation is inside the timing and every run
        // writes to an empty file.
        std::optional<File> file = File::CreateOrReplace(folder / "out.pcm");
        if (!file) {
            state.SkipWithError("cannot create the output");
            return;
        }
        OutputBuffer unbuffered(*file, 0);
        NellymoserNoise noise;
        NellymoserDecoder decoder(&unbuffered, noise);
        for (std::size_t at = 0; at < blocks.size(); at += piece)
            decoder.Feed(blocks.data() + at, std::min(piece, blocks.size() - at), false);
        decoder.Feed(nullptr, 0, true);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlocks));
}
// Runs once with 64-byte pieces and once with 100-byte pieces.
BENCHMARK(BM_StreamToFile)->Arg(64)->Arg(100);

} // namespace
} // namespace wavelory
