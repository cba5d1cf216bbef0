#include "core/swf/SwfSoundWriters.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/NellymoserDecoder.h"
#include "core/codecs/WavFile.h"

#include <algorithm>

namespace wavelory {
namespace {

// Frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;

std::optional<File> CreateSoundWav(const std::string& path, SwfSoundFormat format)
{
    return CreateWavFile(path, format.OutputChannels() == 2, format.OutputBitsPerSample(),
        format.SampleRate(), WavCreation::NewOnly);
}

ExtractedSound Written(ExtractedSound record)
{
    record.onDisk = true;
    return record;
}

} // namespace

ExtractedSound SoundRecord(const std::string& path, SwfSoundFormat format,
    std::uint32_t sampleCount, OutputFormat outputFormat)
{
    ExtractedSound record;
    record.channels = format.OutputChannels();
    record.bitsPerSample = format.OutputBitsPerSample();
    record.sampleRate = format.SampleRate();
    record.sampleCount = sampleCount;
    record.format = outputFormat;
    record.path = path;
    return record;
}

std::optional<ExtractedSound> WriteMp3Sound(const std::string& path, SwfSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> frames)
{
    std::optional<File> file = File::CreateNew(path);
    if (!file)
        return std::nullopt;
    file->Write(frames.data(), frames.size());
    file->Close();
    return Written(SoundRecord(path, format, sampleCount, OutputFormat::Mp3));
}

std::optional<ExtractedSound> WriteUncompressedSound(const std::string& path, SwfSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> samples)
{
    std::optional<File> file = CreateSoundWav(path, format);
    if (!file)
        return std::nullopt;
    file->Write(samples.data(), samples.size());
    FinishWavFile(*file);
    return Written(SoundRecord(path, format, sampleCount, OutputFormat::Wav));
}

std::optional<ExtractedSound> WriteAdpcmSound(
    const std::string& path, SwfSoundFormat format, std::uint32_t sampleCount, BitSource& source)
{
    std::optional<File> file = CreateSoundWav(path, format);
    if (!file)
        return std::nullopt;
    {
        OutputBuffer out(*file);
        AppendAdpcmFrames(out, source, format, sampleCount);
    }
    FinishWavFile(*file);
    return Written(SoundRecord(path, format, sampleCount, OutputFormat::Wav));
}

std::optional<ExtractedSound> WriteNellymoserSound(const std::string& path, SwfSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> data)
{
    std::optional<File> file = CreateSoundWav(path, format);
    if (!file)
        return std::nullopt;
    {
        NellymoserDecoder decoder(&*file);
        decoder.Feed(data.data(), data.size(), true);
    }
    FinishWavFile(*file);
    return Written(SoundRecord(path, format, sampleCount, OutputFormat::Wav));
}

std::uint64_t AppendAdpcmFrames(
    OutputBuffer& out, BitSource& source, SwfSoundFormat format, std::uint64_t frames)
{
    AdpcmDecoder decoder(source, format.stereo, format.sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    std::uint64_t done = 0;
    while (done < frames) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min(frames - done, kAdpcmChunkFrames));
        const std::size_t bytes = decoder.DecodeFrames(chunk, out.Reserve(chunk * frameBytes));
        out.Commit(bytes);
        done += bytes / frameBytes;
        if (bytes < chunk * frameBytes)
            break;
    }
    return done;
}

} // namespace wavelory
