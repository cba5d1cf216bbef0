// Writes the three batches bench/parallel-batch.sh converts: "tiny", 200
// movies of one PCM sound of 45 ms each; "small", 200 movies of one PCM
// sound of 4 s each (22 kHz mono, as the example lesson holds); and
// "adpcm", 20 movies of one minute of 22 kHz stereo ADPCM (4-bit codes)
// each, as one event sound.
#include "tests/app/SourceFixtures.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/SwfBuilder.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        for (const char* batch : {"tiny", "small", "adpcm"})
            std::filesystem::create_directories(folder / batch);
        const Bytes tiny = wavelory::test::PcmSwf(1);
        const Bytes small = PcmSeconds(4);
        for (int i = 0; i < 200; ++i) {
            Write(folder / "tiny" / ("t" + std::to_string(i) + ".swf"), tiny);
            Write(folder / "small" / ("m" + std::to_string(i) + ".swf"), small);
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
