// Writes the two movies bench/peak-memory.sh converts: "inflating.swf", a
// compressed movie whose body inflates to a DefineBinaryData tag of 1 GB of
// zeros followed by one short event sound, and "tiny.swf", the same sound
// alone. The large one is deflated as it is written, never held.
#include "tests/support/SwfBuilder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        WriteInflating(folder / "inflating.swf");
        WriteTiny(folder / "tiny.swf");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
