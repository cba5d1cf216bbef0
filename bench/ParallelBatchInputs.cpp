// Writes the three batches bench/parallel-batch.sh converts: "tiny", 200
// movies of one PCM sound of 45 ms each; "small", 200 movies of one PCM
// sound of 4 s each (22 kHz mono, as the example lesson holds); and
// "adpcm", 20 movies of one minute of 22 kHz stereo ADPCM (4-bit codes)
// each, as one event sound. With --archives it writes the small batch alone,
// and the same 200 movies as two ZIPs for bench/archive-batch.sh:
// "stored/pack.zip" and "deflated/pack.zip". With --long it writes the
// inputs of bench/long-sound-batch.sh: "mixed", 100 small movies and, last
// in name order, "zz-long.swf", ten minutes of 44.1 kHz stereo ADPCM as a
// sound stream; "long", that movie alone.
#include "tests/app/SourceFixtures.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/SwfBuilder.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using wavelory::test::Bytes;

void Write(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!file || std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path);
}

Bytes PcmSeconds(int seconds)
{
    constexpr int kRate = 22050;
    const std::uint32_t frames = kRate * static_cast<std::uint32_t>(seconds);
    const std::vector<std::int16_t> samples = wavelory::test::Sines(frames, 1, kRate, {440});
    Bytes sound;
    for (const std::int16_t sample : samples) {
        sound.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        sound.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    wavelory::test::SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF}).DefineSound(1, {3, 2, true, false}, frames, sound);
    tags.ShowFrame().End();
    return wavelory::test::BuildSwf(tags);
}

Bytes AdpcmMinute()
{
    constexpr int kRate = 22050;
    constexpr std::uint32_t kFrames = kRate * 60;
    const std::vector<std::int16_t> samples = wavelory::test::Sines(kFrames, 2, kRate, {440, 660});
    Bytes sound = wavelory::test::EncodeAdpcm(samples, true, 4);
    wavelory::test::SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF}).DefineSound(1, {1, 2, true, true}, kFrames, sound);
    tags.ShowFrame().End();
    return wavelory::test::BuildSwf(tags);
}

// Ten minutes of 44.1 kHz stereo ADPCM (4-bit codes) as a sound stream, a
// block of 1470 frames a movie frame, as convert_source_bench's.
Bytes AdpcmStreamTenMinutes()
{
    constexpr int kRate = 44100;
    constexpr std::size_t kFrames = std::size_t{kRate} * 600;
    constexpr std::uint16_t kBlock = 1470;
    const std::vector<std::int16_t> samples =
        wavelory::test::Sines(kFrames, 2, kRate, {440, 1250}, 9000);
    wavelory::test::SwfTimeline tags;
    tags.SoundStreamHead({1, 3, true, true}, kBlock);
    std::uint16_t blocks = 0;
    for (std::size_t at = 0; at < kFrames; at += kBlock, ++blocks) {
        tags.SoundStreamBlock(
                wavelory::test::EncodeAdpcm(
                    std::span(samples).subspan(2 * at, 2 * std::size_t{kBlock}), true, 4))
            .ShowFrame();
    }
    return wavelory::test::BuildSwf(tags.End(), {.frameRate = 30 << 8, .frameCount = blocks});
}

std::string SmallName(int i)
{
    return "m" + std::to_string(i) + ".swf";
}

// The small batch as a folder and as two ZIPs of the same 200 movies.
// The long movie among 100 small ones, and alone.
void WriteLong(const std::filesystem::path& folder)
{
    const Bytes small = PcmSeconds(4);
    const Bytes movie = AdpcmStreamTenMinutes();
    std::filesystem::create_directories(folder / "mixed");
    std::filesystem::create_directories(folder / "long");
    for (int i = 0; i < 100; ++i)
        Write(folder / "mixed" / SmallName(i), small);
    Write(folder / "mixed" / "zz-long.swf", movie);
    Write(folder / "long" / "zz-long.swf", movie);
}

void WriteSmallAndArchives(const std::filesystem::path& folder)
{
    const Bytes small = PcmSeconds(4);
    std::vector<wavelory::test::FixtureEntry> entries;
    std::filesystem::create_directories(folder / "small");
    for (int i = 0; i < 200; ++i) {
        Write(folder / "small" / SmallName(i), small);
        wavelory::test::FixtureEntry& entry = entries.emplace_back();
        entry.path = SmallName(i);
        entry.data = small;
    }
    const std::pair<std::string, std::string> zips[] = {
        {"stored", "zip:compression=store"}, {"deflated", "zip:compression=deflate"}};
    for (const auto& [name, compression] : zips) {
        std::filesystem::create_directories(folder / name);
        wavelory::test::ArchiveOptions options;
        options.options = compression;
        if (!wavelory::test::WriteArchive(
                folder / name / "pack.zip", wavelory::test::ArchiveFormat::Zip, entries, options))
            throw std::runtime_error("cannot write the " + name + " ZIP");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool archives = argc == 3 && std::string(argv[1]) == "--archives";
    const bool longSound = argc == 3 && std::string(argv[1]) == "--long";
    if (argc != 2 && !archives && !longSound) {
        std::fprintf(stderr, "usage: %s [--archives|--long] FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[argc - 1];
        if (longSound) {
            WriteLong(folder);
            return 0;
        }
        if (archives) {
            WriteSmallAndArchives(folder);
            return 0;
        }
        for (const char* batch : {"tiny", "small", "adpcm"})
            std::filesystem::create_directories(folder / batch);
        const Bytes tiny = wavelory::test::PcmSwf(1);
        const Bytes small = PcmSeconds(4);
        for (int i = 0; i < 200; ++i) {
            Write(folder / "tiny" / ("t" + std::to_string(i) + ".swf"), tiny);
            Write(folder / "small" / SmallName(i), small);
        }
        const Bytes minute = AdpcmMinute();
        for (int i = 0; i < 20; ++i)
            Write(folder / "adpcm" / ("a" + std::to_string(i) + ".swf"), minute);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
