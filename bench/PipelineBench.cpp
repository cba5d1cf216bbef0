#include "bench/References.h"
#include "core/common/File.h"
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/AudioLibraries.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"
#include "core/transcode/WavSink.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/MemoryPcmSink.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <numeric>
#include <vector>

// The pipeline's MP3 output against LAME alone on the same PCM, timed in
// turn within each iteration so that both see the same machine. Counters:
// "ratio", the pipeline's CPU time over LAME's; "decoding_alone", the same
// pipeline into a sink that drops the PCM, over LAME's. And MP3 and AAC
// decoded to WAV against decoding alone, the same pipeline into a sink that
// drops the PCM: "ratio", the first's CPU time over the second's.
namespace wavelory {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kFrames = 10 * 60 * kRate; // ten minutes of stereo

struct Inputs {
    test::TempFolder folder;
    std::vector<std::int16_t> pcm = test::Sines(kFrames, 2, kRate, {440, 1250}, 9000);
    std::vector<std::uint8_t> pcmBytes;
    // The same PCM as LAME alone encodes it.
    std::vector<std::uint8_t> mp3;
    // Ten minutes of AAC as raw frames and its configuration, and the PCM
    // they decode to.
    std::vector<std::uint8_t> aacConfig;
    std::vector<std::vector<std::uint8_t>> aacFrames;
    std::vector<std::int16_t> aacPcm;

    Inputs()
    {
        StartAudioLibraries();
        pcmBytes.resize(pcm.size() * 2);
        std::memcpy(pcmBytes.data(), pcm.data(), pcmBytes.size());

        mp3 = bench::LameAlone44kStereo(pcm);

        test::AdtsToneOptions tone;
        tone.sampleRate = kRate;
        tone.samples = kFrames;
        test::RawAac raw = test::SplitAdtsStream(test::EncodeAdtsTone(tone).stream);
        aacConfig = std::move(raw.config);
        aacFrames = std::move(raw.frames);
        test::MemoryPcmSink sink;
        AacStreamDecoder decoder(sink);
        decoder.Configure(aacConfig);
        for (const auto& frame : aacFrames)
            decoder.Feed(frame);
        decoder.Finish();
        aacPcm = sink.Samples();
    }
};

const Inputs& GetInputs()
{
    static const Inputs inputs;
    return inputs;
}

// Runs `pipeline` (into a fresh file) and LAME alone on `reference`, in
// turn, and reports the ratio of their times.
// `pipeline(sink, file)` makes its sink write into `file`, and is timed
// decoding into nothing as well: the decoder's own share.
template <typename Pipeline>
void Compare(benchmark::State& state, const std::vector<std::int16_t>& reference, Pipeline pipeline)
{
    const Inputs& inputs = GetInputs();
    std::vector<std::uint8_t> memory;
    std::vector<double> lameSeconds;
    std::vector<double> pipelineSeconds;
    std::vector<double> decodeSeconds;
    std::size_t lameBytes = 0;
    bool lameFirst = true;
    for (auto _ : state) {
        const auto runLame = [&] {
            const double start = bench::ThreadSeconds();
            memory = bench::LameAlone44kStereo(reference);
            lameBytes = memory.size();
            lameSeconds.push_back(bench::ThreadSeconds() - start);
        };
        // The order changes every iteration, so that neither always runs
        // on a warmer machine.
        if (lameFirst)
            runLame();
        std::optional<File> file = File::CreateOrReplace(inputs.folder / "out.mp3");
        double start = bench::ThreadSeconds();
        if (!file || !pipeline(Mp3Sink(*file)))
            state.SkipWithError("the pipeline failed");
        pipelineSeconds.push_back(bench::ThreadSeconds() - start);
        state.SetIterationTime(pipelineSeconds.back());
        start = bench::ThreadSeconds();
        pipeline(bench::NullPcmSink());
        decodeSeconds.push_back(bench::ThreadSeconds() - start);
        if (!lameFirst)
            runLame();
        lameFirst = !lameFirst;
    }
    const auto sum = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0);
    };
    const auto least = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    // The fastest run of each is the one least disturbed; the totals show
    // the spread.
    state.counters["ratio"] = least(pipelineSeconds) / least(lameSeconds);
    state.counters["ratio_total"] = sum(pipelineSeconds) / sum(lameSeconds);
    state.counters["decoding_alone"] = least(decodeSeconds) / least(lameSeconds);
    state.counters["lame_s"] = least(lameSeconds);
    // The two made the same MP3: the comparison is fair.
    memory.resize(lameBytes);
    state.counters["same_mp3"] = test::ReadWholeFile(inputs.folder / "out.mp3") == memory ? 1 : 0;
}

void BM_PcmThroughMp3Sink(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    Compare(state, inputs.pcm, [&](PcmSink&& sink) {
        PcmStreamDecoder decoder(sink, {kRate, 2, 16});
        // Pieces the size of a SWF stream block at this rate.
        constexpr std::size_t kPiece = 1470 * 4;
        const std::span<const std::uint8_t> bytes(inputs.pcmBytes);
        for (std::size_t at = 0; at < bytes.size(); at += kPiece)
            decoder.Feed(bytes.subspan(at, std::min(kPiece, bytes.size() - at)));
        return decoder.Finish() == StreamResult::Finished;
    });
}
BENCHMARK(BM_PcmThroughMp3Sink)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

void BM_AacToMp3(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    Compare(state, inputs.aacPcm, [&](PcmSink&& sink) {
        AacStreamDecoder decoder(sink);
        decoder.Configure(inputs.aacConfig);
        for (const auto& frame : inputs.aacFrames)
            decoder.Feed(frame);
        return decoder.Finish() == StreamResult::Finished;
    });
}
BENCHMARK(BM_AacToMp3)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

// Runs `pipeline` into a WAV file and into nothing, in turn, and reports the
// ratio of their times; "items" are seconds of audio, so items_per_second is
// times real time.
template <typename Pipeline> void CompareToWav(benchmark::State& state, Pipeline pipeline)
{
    const Inputs& inputs = GetInputs();
    std::vector<double> wavSeconds;
    std::vector<double> decodeSeconds;
    bool wavFirst = true;
    for (auto _ : state) {
        const auto runWav = [&] {
            std::optional<File> file = File::CreateOrReplace(inputs.folder / "out.wav");
            const double start = bench::ThreadSeconds();
            if (!file || !pipeline(WavSink(*file)))
                state.SkipWithError("the pipeline failed");
            wavSeconds.push_back(bench::ThreadSeconds() - start);
            state.SetIterationTime(wavSeconds.back());
        };
        if (wavFirst)
            runWav();
        const double start = bench::ThreadSeconds();
        pipeline(bench::NullPcmSink());
        decodeSeconds.push_back(bench::ThreadSeconds() - start);
        if (!wavFirst)
            runWav();
        wavFirst = !wavFirst;
    }
    const auto least = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    state.counters["ratio"] = least(wavSeconds) / least(decodeSeconds);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrames / kRate));
}

void BM_Mp3ToWav(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    CompareToWav(state, [&](PcmSink&& sink) {
        Mp3StreamDecoder decoder(sink);
        // Pieces the size of an FLV tag of one frame.
        constexpr std::size_t kPiece = 418;
        const std::span<const std::uint8_t> bytes(inputs.mp3);
        for (std::size_t at = 0; at < bytes.size(); at += kPiece)
            decoder.Feed(bytes.subspan(at, std::min(kPiece, bytes.size() - at)));
        return decoder.Finish() == StreamResult::Finished;
    });
}
BENCHMARK(BM_Mp3ToWav)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(4);

void BM_AacToWav(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    CompareToWav(state, [&](PcmSink&& sink) {
        AacStreamDecoder decoder(sink);
        decoder.Configure(inputs.aacConfig);
        for (const auto& frame : inputs.aacFrames)
            decoder.Feed(frame);
        return decoder.Finish() == StreamResult::Finished;
    });
}
BENCHMARK(BM_AacToWav)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(4);

} // namespace
} // namespace wavelory
