/*
 * Writes one event sound to a new file per codec. Each public writer hands WriteSound a lambda
 * that appends its data; WriteSound opens the file through OpenSoundFile, runs the lambda,
 * finishes the file and builds the record through SoundRecord. MP3 frames go to a plain copy file
 * and every other codec to a WAV file built from the format. The record takes its layout from the
 * format's output values rather than the tag's size and type bits.
 */
#include "core/swf/SwfSoundWriters.h"

namespace wavelory {
namespace {

// Creates the file, lets `fill` put the sound into it and finishes it.
template <typename Fill>
std::optional<ExtractedSound> WriteSound(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, OutputFormat outputFormat, Fill fill)
{
    // A null writer ends here with no record, and nothing is filled.
    const std::unique_ptr<SoundFileWriter> file = OpenSoundFile(path, format);
    if (!file)
        return std::nullopt;
    fill(*file);
    // The file is finished before the record is made, and only then is it marked as on disk.
    file->Finish();
    // sampleCount goes in as given, even when ADPCM data ends before that many frames.
    ExtractedSound record = SoundRecord(path, format, sampleCount, outputFormat);
    record.onDisk = true;
    return record;
}

} // namespace

std::unique_ptr<SoundFileWriter> OpenSoundFile(const std::string& path, FlashSoundFormat format)
{
    // Only MP3 is copied raw; every other codec goes to a WAV writer.
    if (format.codec == kFlashCodecMp3)
        return SoundFileWriter::CreateCopy(path);
    return SoundFileWriter::CreateWav(path, format);
}

ExtractedSound SoundRecord(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, OutputFormat outputFormat)
{
    ExtractedSound record;
    // Output channels and bits, which can differ from the tag's bits for a codec that decodes to a
    // fixed layout.
    record.channels = format.OutputChannels();
    record.bitsPerSample = format.OutputBitsPerSample();
    record.sampleRate = format.SampleRate();
    record.sampleCount = sampleCount;
    record.format = outputFormat;
    record.path = path;
    return record;
}

std::optional<ExtractedSound> WriteMp3Sound(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> frames)
{
    // The lambda captures by reference, which holds because WriteSound calls it before returning.
    return WriteSound(path, format, sampleCount, OutputFormat::Mp3,
        [&](SoundFileWriter& file) { file.AppendBytes(frames); });
}

std::optional<ExtractedSound> WriteUncompressedSound(const std::string& path,
    FlashSoundFormat format, std::uint32_t sampleCount, std::span<const std::uint8_t> samples)
{
    return WriteSound(path, format, sampleCount, OutputFormat::Wav,
        [&](SoundFileWriter& file) { file.AppendBytes(samples); });
}

std::optional<ExtractedSound> WriteAdpcmSound(
    const std::string& path, FlashSoundFormat format, std::uint32_t sampleCount, BitSource& source)
{
    return WriteSound(path, format, sampleCount, OutputFormat::Wav,
        [&](SoundFileWriter& file) { file.AppendAdpcm(source, sampleCount); });
}

std::optional<ExtractedSound> WriteNellymoserSound(const std::string& path, FlashSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t> data)
{
    return WriteSound(path, format, sampleCount, OutputFormat::Wav,
        [&](SoundFileWriter& file) { file.AppendNellymoser(data); });
}

} // namespace wavelory
