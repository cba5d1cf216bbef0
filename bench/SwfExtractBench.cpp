// A movie's conversion to its sounds' own format (the MP3 stream copied, the
// ADPCM stream decoded to WAV), reading the movie as it goes, against the
// least any extractor must do with the same data: MP3 blocks written to a
// file in one write (and block by block, one write each), ADPCM blocks
// decoded to memory.
#include "core/codecs/AdpcmDecoder.h"
#include "core/common/BitReader.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace wavelory;

// Ten minutes at 24 frames per second, one stream block per frame.
constexpr int kBlocks = 10 * 60 * 24;
constexpr int kMp3BlockBytes = 418; // 128 kbit/s
constexpr int kAdpcmFrames = 1837; // 44100 Hz / 24

struct StreamMovie {
    test::TempFolder folder;
    ConversionRequest request;
    std::uint64_t movieLength = 0;
    std::vector<test::Bytes> blocks; // as the sound file gets them

    // `adpcm` false: an MP3 stream.
    explicit StreamMovie(bool adpcm)
    {
        std::mt19937 random(7);
        test::SwfTimeline tags;
        tags.SoundStreamHead({static_cast<std::uint8_t>(adpcm ? 1 : 2), 3, true, false},
            adpcm ? kAdpcmFrames : 1152);
        const std::vector<std::int16_t> tone = test::Sines(kAdpcmFrames, 1, 44100, {440});
        for (int i = 0; i < kBlocks; ++i) {
            if (adpcm) {
                blocks.push_back(test::EncodeAdpcm(tone, false, 4));
                tags.SoundStreamBlock(blocks.back());
            } else {
                test::Bytes frames(kMp3BlockBytes);
                for (auto& byte : frames)
                    byte = static_cast<std::uint8_t>(random());
                blocks.push_back(frames);
                tags.Mp3StreamBlock(1152, 0, frames);
            }
            tags.ShowFrame();
        }
        const test::Bytes movie = test::BuildSwf(tags.End());
        movieLength = movie.size();
        request.path = folder.WriteFile("movie.swf", movie);
        request.output = adpcm ? OutputFormat::Wav : OutputFormat::Mp3;
        // The output goes next to the movie or nowhere.
        request.places = {[] { return std::string(); },
            [] {
                return std::string();
            }};
    }

    std::size_t Bytes() const
    {
        std::size_t total = 0;
        for (const test::Bytes& block : blocks)
            total += block.size();
        return total;
    }
};

StreamMovie& Mp3Movie()
{
    static StreamMovie movie(false);
    return movie;
}

StreamMovie& AdpcmMovie()
{
    static StreamMovie movie(true);
    return movie;
}

void Extract(benchmark::State& state, StreamMovie& stream)
{
    NullProgressSink progress;
    for (auto _ : state) {
        const ConversionResult converted = ConvertMovie(stream.request, progress);
        state.PauseTiming();
        for (const ExtractedSound& sound : converted.outputs)
            files::Remove(sound.path);
        state.ResumeTiming();
        if (converted.outputs.size() != 1) {
            state.SkipWithError("no single output");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.movieLength));
}

void BM_ExtractMp3Stream(benchmark::State& state)
{
    Extract(state, Mp3Movie());
}
BENCHMARK(BM_ExtractMp3Stream)->Unit(benchmark::kMillisecond);

// Writes the stream's bytes to a file, as `write` splits them, each iteration.
template <typename Write> void WriteMp3File(benchmark::State& state, Write write)
{
    StreamMovie& stream = Mp3Movie();
    const std::string path = stream.folder / "reference.mp3";
    for (auto _ : state) {
        std::optional<File> file = File::CreateNew(path);
        write(*file, stream.blocks);
        file->Close();
        state.PauseTiming();
        files::Remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.movieLength));
}

// The same bytes gathered in memory beforehand and written at once.
void BM_WriteMp3BytesAtOnce(benchmark::State& state)
{
    test::Bytes all;
    for (const test::Bytes& block : Mp3Movie().blocks)
        all.insert(all.end(), block.begin(), block.end());
    WriteMp3File(state,
        [&](File& file, const std::vector<test::Bytes>&) { file.Write(all.data(), all.size()); });
}
BENCHMARK(BM_WriteMp3BytesAtOnce)->Unit(benchmark::kMillisecond);

// One write per block, as a writer without a buffer would do it.
void BM_WriteMp3BlockByBlock(benchmark::State& state)
{
    WriteMp3File(state, [](File& file, const std::vector<test::Bytes>& blocks) {
        for (const test::Bytes& block : blocks)
            file.Write(block.data(), block.size());
    });
}
BENCHMARK(BM_WriteMp3BlockByBlock)->Unit(benchmark::kMillisecond);

void BM_ExtractAdpcmStream(benchmark::State& state)
{
    Extract(state, AdpcmMovie());
}
BENCHMARK(BM_ExtractAdpcmStream)->Unit(benchmark::kMillisecond);

// Decoding the same blocks into memory, with no movie and no file.
void BM_DecodeAdpcmBlocksOnly(benchmark::State& state)
{
    StreamMovie& stream = AdpcmMovie();
    std::vector<std::uint8_t> out(kAdpcmFrames * 2);
    for (auto _ : state) {
        for (const test::Bytes& block : stream.blocks) {
            BitReader reader(block.data(), block.size());
            benchmark::DoNotOptimize(DecodeAdpcm(reader, false, true, kAdpcmFrames, out.data()));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.movieLength));
}
BENCHMARK(BM_DecodeAdpcmBlocksOnly)->Unit(benchmark::kMillisecond);

} // namespace
