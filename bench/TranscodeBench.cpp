#include "core/common/FileSystem.h"
#include "core/common/ProgressSink.h"
#include "core/transcode/DecodedAudioSource.h"
#include "core/transcode/Mp3Encoder.h"
#include "core/transcode/Transcode.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace wavelory {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kFrames = 60 * kRate; // one minute of stereo
constexpr std::size_t kBlock = AudioReader::kBlockFrames;

const std::vector<std::int16_t>& Pcm()
{
    static const std::vector<std::int16_t> pcm = test::Sines(kFrames, 2, kRate, {440, 1250}, 9000);
    return pcm;
}

// The same minute as a WAV and as an MP3, made once.
struct Inputs {
    test::TempFolder folder;
    std::string wav = folder / "minute.wav";
    std::string mp3 = folder / "minute.mp3";
    std::string aac = folder / "minute.aac";
    Inputs()
    {
        StartAudioLibraries();
        test::WriteWav16(wav, Pcm(), 2, kRate);
        test::WriteMp3(mp3, Pcm(), 2, kRate, 128);
        test::AdtsToneOptions tone;
        tone.sampleRate = kRate;
        tone.samples = kFrames;
        folder.WriteFile("minute.aac", test::EncodeAdtsTone(tone).stream);
    }
};

const Inputs& GetInputs()
{
    static const Inputs inputs;
    return inputs;
}

void SetAudioSeconds(benchmark::State& state)
{
    // "items" are seconds of audio: items_per_second is times real time.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 60);
}

// The writers never replace a file: each round clears the last one's output.
void RemoveUntimed(benchmark::State& state, const std::string& path)
{
    state.PauseTiming();
    files::Remove(path);
    state.ResumeTiming();
}

// The reference: LAME alone on the same PCM, already planar in memory, in the
// same blocks and with the same settings as the transcoder.
void BM_LameAlone(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    std::vector<std::int16_t> left(kFrames), right(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        left[i] = Pcm()[2 * i];
        right[i] = Pcm()[2 * i + 1];
    }
    const std::string output = inputs.folder / "lame.mp3";
    for (auto _ : state) {
        RemoveUntimed(state, output);
        Mp3Encoder encoder;
        encoder.Open(output);
        encoder.SetChannels(2);
        encoder.SetInputRate(kRate);
        encoder.SetWriteInfoFrame(false);
        encoder.SetBitrate(128);
        encoder.SetOutputRate(kRate);
        encoder.SetMode(1);
        encoder.InitParams();
        for (std::size_t at = 0; at < kFrames; at += kBlock)
            encoder.Encode(left.data() + at, right.data() + at, std::min(kBlock, kFrames - at));
        encoder.Close();
    }
    SetAudioSeconds(state);
}
BENCHMARK(BM_LameAlone)->Unit(benchmark::kMillisecond);

// The whole procedure: decode the WAV, report progress, encode.
void BM_WavToMp3(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    NullProgressSink progress;
    const std::string output = inputs.folder / "out.mp3";
    for (auto _ : state) {
        RemoveUntimed(state, output);
        if (!TranscodeToMp3(inputs.wav, output, nullptr, progress))
            state.SkipWithError("transcode failed");
    }
    SetAudioSeconds(state);
}
BENCHMARK(BM_WavToMp3)->Unit(benchmark::kMillisecond);

// Decoding to WAV from the MP3 or the AAC of the same minute.
void BM_ToWav(benchmark::State& state, std::string Inputs::*input)
{
    const Inputs& inputs = GetInputs();
    NullProgressSink progress;
    const std::string output = inputs.folder / "out.wav";
    for (auto _ : state) {
        RemoveUntimed(state, output);
        if (!TranscodeToWav(inputs.*input, output, progress))
            state.SkipWithError("transcode failed");
    }
    SetAudioSeconds(state);
}
BENCHMARK_CAPTURE(BM_ToWav, Mp3, &Inputs::mp3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToWav, Aac, &Inputs::aac)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wavelory
