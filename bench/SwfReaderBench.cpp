// The streaming walk of movies of 48 MiB whose tags hold no sound, against
// the least any streaming reader must do with the same file: read it in
// 64 KiB chunks and, when compressed, inflate it through a 64 KiB window.
// The huge movie declares 4 GB and inflates to 1 GiB, one tag of zeros; run
// its benchmark alone under /usr/bin/time -v to see the walk's peak memory.
// The header probe of the large compressed movie shows what listing it costs.
#include "core/common/File.h"
#include "core/swf/SwfReader.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>
#include <zlib.h>

namespace {

using namespace wavelory;

constexpr std::size_t kBodyBytes = std::size_t{48} << 20;

enum MovieKind : int {
    kLargeTagsPlain, // 64 KiB tags, half of them in a sprite
    kLargeTagsCompressed,
    kSmallTagsCompressed, // 1 KiB tags
    kHugeCompressed, // 1 GiB of one tag
};

struct Movie {
    test::TempFolder folder;
    std::string path;
    std::uint64_t bodySize = 0;
};

// Stretches that barely compress (bitmaps, MP3) between stretches that
// compress well (shapes), as tags of `tagBytes`.
test::Bytes Tags(std::size_t tagBytes)
{
    std::mt19937 random(42);
    test::Bytes tags;
    tags.reserve(kBodyBytes + kBodyBytes / tagBytes * 6);
    for (std::size_t i = 0; tags.size() < kBodyBytes; ++i) {
        test::Bytes body(tagBytes);
        for (std::size_t j = 0; j < tagBytes; ++j)
            body[j] = static_cast<std::uint8_t>(i % 2 == 0 ? random() : (j / 97) & 0x0F);
        const test::Bytes tag = test::SwfTag(i % 2 == 0 ? 6 : 2, body, true);
        tags.insert(tags.end(), tag.begin(), tag.end());
    }
    return tags;
}

const Movie& MovieOf(MovieKind kind)
{
    static std::map<MovieKind, std::unique_ptr<Movie>> movies;
    std::unique_ptr<Movie>& movie = movies[kind];
    if (movie)
        return *movie;
    movie = std::make_unique<Movie>();
    movie->path = movie->folder / "movie.swf";
    if (kind == kHugeCompressed) {
        constexpr std::uint64_t kLongTag = std::uint64_t{1} << 30;
        test::StreamedCwsWriter writer(movie->path, 0xFFFFFFFF);
        test::Bytes header;
        test::AppendU16(header, 1000 << 6 | 0x3F);
        test::AppendU32(header, static_cast<std::uint32_t>(kLongTag));
        writer.Append(header);
        writer.AppendZeros(kLongTag);
        writer.Append(test::SwfTimeline().End().bytes());
        writer.Finish();
        movie->bodySize = writer.bodySize();
        return *movie;
    }
    test::SwfTimeline tags;
    if (kind == kSmallTagsCompressed) {
        tags.Raw(Tags(1024));
    } else {
        const test::Bytes all = Tags(64 * 1024);
        const test::Bytes half(all.begin(), all.begin() + all.size() / 2);
        tags.Raw(half).Sprite(1, test::SwfTimeline().Raw(half).End());
    }
    const test::Bytes file = test::BuildSwf(tags.End(), {.compressed = kind != kLargeTagsPlain});
    movie->folder.WriteFile("movie.swf", file);
    movie->bodySize = test::BuildSwf(tags).size() - 8;
    return *movie;
}

class CountingConsumer final : public SwfSoundConsumer {
public:
    void OnEventSound(std::uint16_t, const SoundDescription&, const SoundPacket& packet) override
    {
        bytes += packet.data.size();
    }
    void OnStreamHead(const SoundDescription&) override { }
    void OnStreamBlock(const SoundPacket& packet) override { bytes += packet.data.size(); }
    void OnSpriteBegin(std::uint16_t) override { }
    void OnSpriteEnd(bool) override { }

    std::uint64_t bytes = 0;
};

// Reads the file in 64 KiB chunks, inflating a compressed body through a
// 64 KiB window; the bytes of the body that came out.
std::uint64_t ReadAndInflate(const std::string& path)
{
    constexpr std::size_t kChunk = 64 * 1024;
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return 0;
    std::vector<Bytef> input(kChunk);
    std::vector<Bytef> window(kChunk);
    std::optional<std::size_t> got = file->Read(input.data(), 8);
    if (!got || *got != 8)
        return 0;
    const bool compressed = input[0] == 'C';
    std::uint64_t body = 0;
    z_stream stream{};
    if (compressed && inflateInit(&stream) != Z_OK)
        return 0;
    int result = Z_OK;
    while (result == Z_OK && (got = file->Read(input.data(), kChunk)) && *got != 0) {
        if (!compressed) {
            body += *got;
            continue;
        }
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(*got);
        while (stream.avail_in != 0 && result == Z_OK) {
            stream.next_out = window.data();
            stream.avail_out = static_cast<uInt>(window.size());
            result = inflate(&stream, Z_NO_FLUSH);
            body += window.size() - stream.avail_out;
        }
    }
    if (compressed)
        inflateEnd(&stream);
    return body;
}

void BM_ReadAndInflateOnly(benchmark::State& state)
{
    const Movie& movie = MovieOf(static_cast<MovieKind>(state.range(0)));
    for (auto _ : state) {
        if (ReadAndInflate(movie.path) != movie.bodySize) {
            state.SkipWithError("the body did not come out whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * movie.bodySize));
}

void BM_StreamingWalk(benchmark::State& state)
{
    const Movie& movie = MovieOf(static_cast<MovieKind>(state.range(0)));
    for (auto _ : state) {
        std::optional<SwfReader> reader = SwfReader::Open(movie.path);
        if (!reader) {
            state.SkipWithError("open failed");
            break;
        }
        CountingConsumer consumer;
        NullProgressSink progress;
        if (reader->Walk(consumer, progress) != SwfWalkEnd::Finished)
            state.SkipWithError("walk failed");
        benchmark::DoNotOptimize(consumer.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * movie.bodySize));
}

void Movies(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("movie");
    for (const MovieKind kind : {kLargeTagsPlain, kLargeTagsCompressed, kSmallTagsCompressed})
        benchmark->Arg(kind);
}

BENCHMARK(BM_ReadAndInflateOnly)->Apply(Movies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamingWalk)->Apply(Movies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamingWalk)
    ->Name("BM_HugeStreamingWalk")
    ->Arg(kHugeCompressed)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SwfProbe(benchmark::State& state)
{
    const Movie& movie = MovieOf(kLargeTagsCompressed);
    for (auto _ : state)
        benchmark::DoNotOptimize(SwfReader::Probe(movie.path));
}
BENCHMARK(BM_SwfProbe)->Unit(benchmark::kMicrosecond);

} // namespace
