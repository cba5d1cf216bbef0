// Writes the two movies bench/peak-memory.sh converts: "inflating.swf", a
// compressed movie whose body inflates to a DefineBinaryData tag of 1 GB of
// zeros followed by one short event sound, and "tiny.swf", the same sound
// alone. The large one is deflated as it is written, never held.
//
// With --archive COUNT MB it writes instead the archive bench/archive-memory.sh
// converts: "pack.zip", COUNT movies of about MB megabytes each, stored
// (movies/long0.swf, ...), each one 44.1 kHz stereo PCM event sound: a second
// of two sines, then silence. The silence is streamed into the archive, so
// the maker holds a second of sound per movie, whatever the sizes.
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/SwfBuilder.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using wavelory::test::Bytes;

constexpr std::uint32_t kTagLength = 1u << 30;
constexpr std::uint16_t kDefineBinaryData = 87;

Bytes SoundThenEnd()
{
    return wavelory::test::SwfTimeline()
        .DefineSound(1, {3, 3, true, true}, 44100, Bytes(44100 * 4, 0x21))
        .ShowFrame()
        .End()
        .bytes();
}

void WriteInflating(const std::string& path)
{
    Bytes tagHeader;
    wavelory::test::AppendU16(tagHeader, kDefineBinaryData << 6 | 0x3F);
    wavelory::test::AppendU32(tagHeader, kTagLength);
    const Bytes after = SoundThenEnd();
    const std::uint64_t declared = 8 + wavelory::test::SwfMovieHeader({}).size() +
        tagHeader.size() + kTagLength + after.size();
    wavelory::test::StreamedCwsWriter writer(path, static_cast<std::uint32_t>(declared));
    writer.Append(tagHeader);
    writer.AppendZeros(kTagLength);
    writer.Append(after);
    writer.Finish();
}

void WriteTiny(const std::string& path)
{
    const Bytes movie = wavelory::test::BuildSwf(
        wavelory::test::SwfTimeline().Raw(SoundThenEnd()), {.compressed = true});
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(movie.data(), 1, movie.size(), file) == movie.size();
    if (!file || std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path);
}

// An uncompressed movie of one PCM event sound of `soundBytes` bytes, of
// which the first second is in `data` and the rest, and the End tag, are
// the entry's zeros.
wavelory::test::FixtureEntry LongMovie(const std::string& path, std::uint32_t soundBytes)
{
    constexpr std::uint32_t kRate = 44100;
    const std::vector<std::int16_t> samples = wavelory::test::Sines(kRate, 2, kRate, {441, 882});
    Bytes sound;
    for (const std::int16_t sample : samples) {
        sound.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        sound.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    soundBytes =
        std::max<std::uint32_t>(soundBytes & ~3u, static_cast<std::uint32_t>(sound.size()));
    const Bytes header = wavelory::test::SwfMovieHeader({});
    Bytes movie = {'F', 'W', 'S', 10};
    wavelory::test::AppendU32(movie, 0); // the length, known below
    movie.insert(movie.end(), header.begin(), header.end());
    const Bytes background = wavelory::test::SwfTag(9, {0xFF, 0xFF, 0xFF});
    movie.insert(movie.end(), background.begin(), background.end());
    wavelory::test::AppendU16(movie, wavelory::test::kTagDefineSound << 6 | 0x3F);
    wavelory::test::AppendU32(movie, 7 + soundBytes);
    wavelory::test::AppendU16(movie, 1);
    movie.push_back(wavelory::test::SoundFormat{3, 3, true, true}.Byte());
    wavelory::test::AppendU32(movie, soundBytes / 4);
    movie.insert(movie.end(), sound.begin(), sound.end());
    const std::uint64_t zeros = soundBytes - sound.size() + 2; // silence, End
    const std::uint64_t length = movie.size() + zeros;
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    wavelory::test::FixtureEntry entry;
    entry.path = path;
    entry.data = std::move(movie);
    entry.zeros = zeros;
    return entry;
}

void WriteArchiveOfLongMovies(const std::string& path, int count, std::uint32_t megabytes)
{
    std::vector<wavelory::test::FixtureEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(
            LongMovie("movies/long" + std::to_string(i) + ".swf", megabytes * 1000000u));
    wavelory::test::ArchiveOptions options;
    options.options = "zip:compression=store";
    if (!wavelory::test::WriteArchive(path, wavelory::test::ArchiveFormat::Zip, entries, options))
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    const bool archive = argc == 5 && std::string(argv[1]) == "--archive";
    if (argc != 2 && !archive) {
        std::fprintf(stderr, "usage: %s [--archive COUNT MB] FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[argc - 1];
        std::filesystem::create_directories(folder);
        if (archive) {
            const int count = std::stoi(argv[2]);
            const int megabytes = std::stoi(argv[3]);
            if (count < 1 || megabytes < 1 || megabytes > 4000)
                throw std::runtime_error("COUNT and MB must be positive, MB at most 4000");
            WriteArchiveOfLongMovies(
                folder / "pack.zip", count, static_cast<std::uint32_t>(megabytes));
            return 0;
        }
        WriteInflating(folder / "inflating.swf");
        WriteTiny(folder / "tiny.swf");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
