// The conversion of a movie stored as LZMA ("ZWS", 48 MiB uncompressed: tags
// that barely compress between tags that compress well, with an MP3 stream
// among them, copied to an MP3 file) against the least any reader of the
// same file must do: decode its LZMA data with liblzma, read in 64 KiB
// chunks, into a 64 KiB window. Each iteration times both in turn, the order
// changing every time. Counters: "ratio", the conversion's CPU time over the
// decoding's, both the fastest of their runs; "ratio_median", the median of
// each iteration's own ratio; "convert_s" and "decode_s", those fastest runs
// in seconds; "same_output", 1 when the MP3 file holds exactly the stream's
// frames.
#include "bench/References.h"
#include "core/common/File.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <lzma.h>
#include <random>
#include <vector>

namespace wavelory {
namespace {

constexpr std::size_t kBodyBytes = std::size_t{48} << 20;
constexpr std::size_t kTagBytes = 64 * 1024;
constexpr std::size_t kMp3BlockBytes = 418; // 128 kbit/s at 44.1 kHz

struct LzmaMovie {
    test::TempFolder folder;
    std::string path = folder / "movie.swf";
    test::Bytes frames; // the stream's frames, as the MP3 output holds them
    std::uint64_t bodySize = 0;

    LzmaMovie()
    {
        std::mt19937 random(42);
        test::SwfTimeline tags;
        tags.SoundStreamHead({2, 3, true, false}, 1152);
        std::uint64_t size = 0;
        for (std::size_t i = 0; size < kBodyBytes; ++i) {
            test::Bytes body(kTagBytes);
            for (std::size_t j = 0; j < kTagBytes; ++j)
                body[j] = static_cast<std::uint8_t>(i % 2 == 0 ? random() : (j / 97) & 0x0F);
            test::Bytes block(kMp3BlockBytes);
            for (auto& byte : block)
                byte = static_cast<std::uint8_t>(random());
            frames.insert(frames.end(), block.begin(), block.end());
            tags.Tag(i % 2 == 0 ? 6 : 2, body, true).Mp3StreamBlock(1152, 0, block).ShowFrame();
            size += kTagBytes + kMp3BlockBytes + 18;
        }
        const test::Bytes plain = test::BuildSwf(tags.End());
        bodySize = plain.size() - 8;
        folder.WriteFile("movie.swf", test::ZwsFromPlain(plain));
    }
};

const LzmaMovie& Movie()
{
    static const LzmaMovie movie;
    return movie;
}

// Decodes the movie's LZMA data as it is read in 64 KiB chunks, through a
// 64 KiB window; the bytes that came out.
std::uint64_t DecodeOnly(const std::string& path)
{
    constexpr std::size_t kChunk = 64 * 1024;
    std::optional<File> file = File::OpenForReading(path);
    std::vector<std::uint8_t> input(kChunk);
    std::vector<std::uint8_t> window(kChunk);
    // The file header, the stream's length and the properties.
    if (!file || file->Read(input.data(), 17) != 17u)
        return 0;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, input.data() + 12, 5) != LZMA_OK)
        return 0;
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    std::free(filters[0].options);
    if (started != LZMA_OK)
        return 0;
    std::uint64_t body = 0;
    lzma_ret result = LZMA_OK;
    std::optional<std::size_t> got;
    while (result == LZMA_OK && (got = file->Read(input.data(), kChunk)) && *got != 0) {
        stream.next_in = input.data();
        stream.avail_in = *got;
        while (stream.avail_in != 0 && result == LZMA_OK) {
            stream.next_out = window.data();
            stream.avail_out = window.size();
            result = lzma_code(&stream, LZMA_RUN);
            body += window.size() - stream.avail_out;
        }
    }
    lzma_end(&stream);
    return body;
}

std::string Convert(const std::string& path)
{
    ConversionRequest request;
    request.path = path;
    request.kind = SourceKind::Swf;
    request.output = OutputFormat::Mp3;
    // The output goes next to the movie or nowhere.
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    NullProgressSink progress;
    const ConversionResult result = ConvertSource(request, progress);
    return result.converted() && result.outputs.size() == 1 ? result.outputs[0].path : "";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void BM_LzmaMovieToMp3(benchmark::State& state)
{
    const LzmaMovie& movie = Movie();
    std::vector<double> convertSeconds;
    std::vector<double> decodeSeconds;
    bool same = true;
    bool decodeFirst = true;
    for (auto _ : state) {
        const auto decode = [&] {
            const double start = bench::ThreadSeconds();
            const std::uint64_t body = DecodeOnly(movie.path);
            decodeSeconds.push_back(bench::ThreadSeconds() - start);
            same = same && body == movie.bodySize;
        };
        if (decodeFirst)
            decode();
        const double start = bench::ThreadSeconds();
        const std::string output = Convert(movie.path);
        convertSeconds.push_back(bench::ThreadSeconds() - start);
        state.SetIterationTime(convertSeconds.back());
        if (!decodeFirst)
            decode();
        decodeFirst = !decodeFirst;
        if (output.empty()) {
            state.SkipWithError("the conversion failed");
            return;
        }
        same = same && test::ReadWholeFile(output) == movie.frames;
        std::filesystem::remove(output);
    }
    std::vector<double> pairs;
    for (std::size_t i = 0; i < convertSeconds.size(); ++i)
        pairs.push_back(convertSeconds[i] / decodeSeconds[i]);
    const double convert = *std::min_element(convertSeconds.begin(), convertSeconds.end());
    const double decode = *std::min_element(decodeSeconds.begin(), decodeSeconds.end());
    state.counters["ratio"] = convert / decode;
    state.counters["ratio_median"] = Median(pairs);
    state.counters["convert_s"] = convert;
    state.counters["decode_s"] = decode;
    state.counters["same_output"] = same ? 1 : 0;
    state.counters["lzma_mb"] =
        static_cast<double>(std::filesystem::file_size(movie.path)) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * movie.bodySize));
}
BENCHMARK(BM_LzmaMovieToMp3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

} // namespace
} // namespace wavelory
