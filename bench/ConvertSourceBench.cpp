#include "bench/References.h"
#include "core/codecs/AdpcmDecoder.h"
#include "core/common/BitReader.h"
#include "core/common/WorkShare.h"
#include "core/convert/ConvertSource.h"
#include "core/transcode/AacStreamDecoder.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/HelperThreads.h"
#include "tests/support/MemoryPcmSink.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

// Whole conversions through ConvertSource, reader to file on disk, against
// the one step that cannot be avoided, measured in the same run on the same
// samples: LAME alone encoding the PCM into memory (with the AAC decoder
// alone beside it, on one core), or decoding the ADPCM into memory alone.
// Each iteration times both in turn, the order changing every time, by the
// clock that suits the case: this thread's CPU time for a conversion on one
// thread, the process's on one core, the wall clock for what a second
// worker saves.
// Counters: "ratio", the conversion's time over the reference's, both the
// fastest of their runs; "ratio_total", the same over all runs;
// "ratio_median", the median of each iteration's own ratio; "convert_s" and
// "reference_s", the fastest runs in seconds; "same_output", 1 when the
// conversion wrote exactly what the reference made (so that both did the
// same work).
namespace wavelory {
namespace {

constexpr unsigned kRate = 44100;
constexpr std::size_t kFrames = 10 * 60 * kRate; // ten minutes of stereo
constexpr std::uint16_t kFramesPerBlock = 1470; // a stream at 30 frames a second

// Ten minutes of 44.1 kHz stereo ADPCM (4-bit codes) as a movie's sound
// stream, one block a frame, and what the blocks decode to.
struct AdpcmStream {
    test::TempFolder folder;
    std::string movie = folder / "stream.swf";
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::int16_t> pcm;

    AdpcmStream()
    {
        const std::vector<std::int16_t> sines = test::Sines(kFrames, 2, kRate, {440, 1250}, 9000);
        test::SwfTimeline tags;
        tags.SoundStreamHead({1, 3, true, true}, kFramesPerBlock);
        for (std::size_t at = 0; at < kFrames; at += kFramesPerBlock) {
            blocks.push_back(test::EncodeAdpcm(
                std::span(sines).subspan(2 * at, 2 * std::size_t{kFramesPerBlock}), true, 4));
            tags.SoundStreamBlock(blocks.back()).ShowFrame();
        }
        std::vector<std::uint8_t> file = test::BuildSwf(tags.End(),
            {.frameRate = 30 << 8, .frameCount = static_cast<std::uint16_t>(blocks.size())});
        folder.WriteFile("stream.swf", file);
        pcm.resize(kFrames * 2);
        Decode(reinterpret_cast<std::uint8_t*>(pcm.data()));
    }

    // Every block into `out`, which has room for the whole stream.
    void Decode(std::uint8_t* out) const
    {
        for (const auto& block : blocks) {
            BitReader bits(block.data(), block.size());
            out += DecodeAdpcm(bits, true, true, kFramesPerBlock, out);
        }
    }
};

const AdpcmStream& GetAdpcmStream()
{
    static const AdpcmStream stream;
    return stream;
}

// Ten minutes of LC AAC, 44.1 kHz stereo, as a video's audio track, and
// the PCM it decodes to.
struct AacTrack {
    test::TempFolder folder;
    std::string video = folder / "track.flv";
    std::vector<std::uint8_t> config;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::int16_t> pcm;

    AacTrack()
    {
        test::AdtsToneOptions options;
        options.sampleRate = kRate;
        options.samples = kFrames;
        const test::AdtsTone tone = test::EncodeAdtsTone(options);
        const test::AdtsFormat& format = tone.format;
        // The AudioSpecificConfig: object type, rate index, channels.
        config = {static_cast<std::uint8_t>(format.objectType << 3 | format.sampleRateIndex >> 1),
            static_cast<std::uint8_t>(
                (format.sampleRateIndex & 1) << 7 | format.channelConfig << 3)};
        const std::vector<std::uint8_t>& stream = tone.stream;
        const std::size_t header = test::AdtsHeaderSize(format);
        for (std::size_t at = 0; at + header <= stream.size();) {
            const std::size_t length =
                (stream[at + 3] & 3u) << 11 | stream[at + 4] << 3 | stream[at + 5] >> 5;
            if (length <= header || at + length > stream.size())
                break;
            frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + header),
                stream.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
        test::FlvBuilder flv;
        flv.AacSequenceHeader(config);
        for (const auto& frame : frames)
            flv.AacRaw(frame);
        folder.WriteFile("track.flv", flv.bytes());

        test::MemoryPcmSink sink;
        Decode(sink);
        pcm = sink.Samples();
    }

    void Decode(PcmSink& sink) const
    {
        AacStreamDecoder decoder(sink);
        decoder.Configure(config);
        for (const auto& frame : frames)
            decoder.Feed(frame);
        decoder.Finish();
    }
};

const AacTrack& GetAacTrack()
{
    static const AacTrack track;
    return track;
}

// Converts `path` and returns its one output's path, or nothing. `share`:
// where its long sounds offer their segments.
std::string Convert(
    const std::string& path, SourceKind kind, OutputFormat target, WorkShare* share = nullptr)
{
    ConversionRequest request;
    request.path = path;
    request.kind = kind;
    request.output = target;
    request.share = share;
    NullProgressSink progress;
    const ConversionResult result = ConvertSource(request, progress);
    return result.converted() && result.outputs.size() == 1 ? result.outputs[0].path : "";
}

double Least(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

double Sum(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// Times the conversion of `path` and `reference` in turn by `clock`.
// `reference` returns the bytes it made; `sameOutput` tells whether the
// written file holds them. `helped`: the conversion offers its segments to
// a second worker, started before and stopped after its timed run.
void Compare(benchmark::State& state, double (*clock)(), const std::string& path, SourceKind kind,
    OutputFormat target, const std::function<std::vector<std::uint8_t>()>& reference,
    const std::function<bool(
        const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& made)>& sameOutput,
    bool helped = false)
{
    std::vector<double> convertSeconds;
    std::vector<double> referenceSeconds;
    std::vector<std::uint8_t> made;
    bool same = true;
    bool referenceFirst = true;
    for (auto _ : state) {
        const auto runReference = [&] {
            const double start = clock();
            made = reference();
            referenceSeconds.push_back(clock() - start);
        };
        if (referenceFirst)
            runReference();
        // A second worker of a batch, taking the segments offered to it.
        std::optional<test::HelperThreads> helper;
        if (helped)
            helper.emplace(1);
        const double start = clock();
        const std::string output = Convert(path, kind, target, helper ? helper->share() : nullptr);
        convertSeconds.push_back(clock() - start);
        helper.reset();
        state.SetIterationTime(convertSeconds.back());
        if (!referenceFirst)
            runReference();
        referenceFirst = !referenceFirst;
        if (output.empty()) {
            state.SkipWithError("the conversion failed");
            return;
        }
        same = same && sameOutput(test::ReadWholeFile(output), made);
        std::filesystem::remove(output);
    }
    state.counters["ratio"] = Least(convertSeconds) / Least(referenceSeconds);
    state.counters["ratio_total"] = Sum(convertSeconds) / Sum(referenceSeconds);
    // Each iteration's pair ran back to back, under much the same load.
    std::vector<double> pairs;
    for (std::size_t i = 0; i < convertSeconds.size(); ++i)
        pairs.push_back(convertSeconds[i] / referenceSeconds[i]);
    std::sort(pairs.begin(), pairs.end());
    state.counters["ratio_median"] = pairs.size() % 2 == 1
        ? pairs[pairs.size() / 2]
        : (pairs[pairs.size() / 2 - 1] + pairs[pairs.size() / 2]) / 2;
    state.counters["convert_s"] = Least(convertSeconds);
    state.counters["reference_s"] = Least(referenceSeconds);
    state.counters["same_output"] = same ? 1 : 0;
}

bool Equal(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& made)
{
    return file == made;
}

// A WAV file whose data, at its end, is `made`.
bool EndsWith(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& made)
{
    return file.size() >= made.size() && std::equal(made.rbegin(), made.rend(), file.rbegin());
}

// On one core, so that both runs of a pair get the same processor.
void BM_AdpcmStreamToMp3(benchmark::State& state)
{
    const AdpcmStream& stream = GetAdpcmStream();
    const bench::OneCore core;
    if (!core.pinned()) {
        state.SkipWithError("cannot keep the thread on one processor");
        return;
    }
    Compare(
        state, bench::ThreadSeconds, stream.movie, SourceKind::Swf, OutputFormat::Mp3,
        [&] { return bench::LameAlone44kStereo(stream.pcm); }, Equal);
}
BENCHMARK(BM_AdpcmStreamToMp3)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

void BM_AdpcmStreamToWav(benchmark::State& state)
{
    const AdpcmStream& stream = GetAdpcmStream();
    // Decoded into memory that is already there: decoding and nothing else.
    std::vector<std::uint8_t> memory(kFrames * 4);
    Compare(
        state, bench::ThreadSeconds, stream.movie, SourceKind::Swf, OutputFormat::Wav,
        [&] {
            stream.Decode(memory.data());
            return std::vector<std::uint8_t>();
        },
        [&](const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>&) {
            return EndsWith(file, memory);
        });
    // Putting the decoded bytes into a file costs the system a copy of
    // them, about a third of the decoding: here is what no WAV conversion
    // can go below.
    const std::string path = stream.folder / "decoded.raw";
    std::vector<double> writeSeconds;
    for (int i = 0; i < 5; ++i) {
        const double start = bench::ThreadSeconds();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written =
            file && std::fwrite(memory.data(), 1, memory.size(), file) == memory.size();
        if (!file || std::fclose(file) != 0 || !written)
            state.SkipWithError("cannot write the decoded bytes");
        writeSeconds.push_back(bench::ThreadSeconds() - start);
        std::filesystem::remove(path);
    }
    state.counters["write_s"] = Least(writeSeconds);
    state.counters["ratio_to_decode_and_write"] =
        state.counters["convert_s"] / (state.counters["reference_s"] + Least(writeSeconds));
}
BENCHMARK(BM_AdpcmStreamToWav)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(10);

// What decoding the AAC alone costs, in seconds of `clock`.
double AacDecodingSeconds(const AacTrack& track, double (*clock)())
{
    const double start = clock();
    bench::NullPcmSink sink;
    track.Decode(sink);
    return clock() - start;
}

// One worker with the cores free: the AAC decodes and LAME encodes the
// segments on the one thread.
void BM_FlvAacToMp3(benchmark::State& state)
{
    const AacTrack& track = GetAacTrack();
    Compare(
        state, bench::WallSeconds, track.video, SourceKind::Flv, OutputFormat::Mp3,
        [&] { return bench::LameAlone44kStereo(track.pcm); }, Equal);
    // Decoding the AAC alone, over LAME alone: what the conversion adds to
    // LAME on one thread.
    state.counters["decoding_alone"] =
        AacDecodingSeconds(track, bench::WallSeconds) / state.counters["reference_s"];
}
BENCHMARK(BM_FlvAacToMp3)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

// On one core: the process's CPU time of decoding and LAME one after
// another is the reference, so the ratio is what the segments add.
void BM_FlvAacToMp3OneCore(benchmark::State& state)
{
    const AacTrack& track = GetAacTrack();
    const bench::OneCore core;
    if (!core.pinned()) {
        state.SkipWithError("cannot keep the thread on one processor");
        return;
    }
    Compare(
        state, bench::ProcessSeconds, track.video, SourceKind::Flv, OutputFormat::Mp3,
        [&] {
            AacDecodingSeconds(track, bench::ProcessSeconds);
            return bench::LameAlone44kStereo(track.pcm);
        },
        Equal);
}
BENCHMARK(BM_FlvAacToMp3OneCore)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

// The bytes of the conversion of `path` with no second worker.
std::vector<std::uint8_t> ConvertedAlone(
    const std::string& path, SourceKind kind, OutputFormat target)
{
    const std::string output = Convert(path, kind, target);
    if (output.empty())
        return {};
    std::vector<std::uint8_t> bytes = test::ReadWholeFile(output);
    std::filesystem::remove(output);
    return bytes;
}

// With a second worker taking segments of the long sound's MP3, against
// LAME alone on one thread (the cores free, on the wall clock);
// "same_output": the file holds the bytes of the conversion with no second
// worker.
void CompareTwoWorkersToLame(benchmark::State& state, const std::string& path, SourceKind kind,
    const std::vector<std::int16_t>& pcm)
{
    const std::vector<std::uint8_t> alone = ConvertedAlone(path, kind, OutputFormat::Mp3);
    Compare(
        state, bench::WallSeconds, path, kind, OutputFormat::Mp3,
        [&] { return bench::LameAlone44kStereo(pcm); },
        [&](const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>&) {
            return !alone.empty() && file == alone;
        },
        true);
}

void BM_AdpcmStreamToMp3TwoWorkers(benchmark::State& state)
{
    const AdpcmStream& stream = GetAdpcmStream();
    CompareTwoWorkersToLame(state, stream.movie, SourceKind::Swf, stream.pcm);
}
BENCHMARK(BM_AdpcmStreamToMp3TwoWorkers)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

void BM_FlvAacToMp3TwoWorkers(benchmark::State& state)
{
    const AacTrack& track = GetAacTrack();
    CompareTwoWorkersToLame(state, track.video, SourceKind::Flv, track.pcm);
}
BENCHMARK(BM_FlvAacToMp3TwoWorkers)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(6);

// The ADPCM stream to FLAC with a second worker, against the same
// conversion with none, on the wall clock; "same_output": the same bytes.
// "decoding_alone": decoding the blocks into memory, over the conversion
// with none, the part no worker shares.
void BM_AdpcmStreamToFlacTwoWorkers(benchmark::State& state)
{
    const AdpcmStream& stream = GetAdpcmStream();
    std::string aloneOutput;
    Compare(
        state, bench::WallSeconds, stream.movie, SourceKind::Swf, OutputFormat::Flac,
        [&] {
            aloneOutput = Convert(stream.movie, SourceKind::Swf, OutputFormat::Flac);
            return std::vector<std::uint8_t>();
        },
        [&](const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>&) {
            if (aloneOutput.empty())
                return false;
            const bool same = file == test::ReadWholeFile(aloneOutput);
            std::filesystem::remove(aloneOutput);
            return same;
        },
        true);
    std::vector<std::uint8_t> memory(kFrames * 4);
    std::vector<double> decodeSeconds;
    for (int i = 0; i < 3; ++i) {
        const double start = bench::WallSeconds();
        stream.Decode(memory.data());
        decodeSeconds.push_back(bench::WallSeconds() - start);
    }
    state.counters["decoding_alone"] = Least(decodeSeconds) / state.counters["reference_s"];
}
BENCHMARK(BM_AdpcmStreamToFlacTwoWorkers)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
} // namespace wavelory
