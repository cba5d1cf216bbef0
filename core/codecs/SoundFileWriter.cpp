#include "core/codecs/SoundFileWriter.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/WavFile.h"

#include <algorithm>

namespace wavelory {
namespace {

// ADPCM frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;

} // namespace

std::unique_ptr<SoundFileWriter> SoundFileWriter::CreateCopy(const std::string& path)
{
    std::optional<File> file = File::CreateNew(path);
    if (!file)
        return nullptr;
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::move(*file), std::nullopt));
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::CreateWav(
    const std::string& path, FlashSoundFormat format)
{
    if (!format.YieldsWav())
        return nullptr;
    std::optional<File> file = CreateWavFile(path, format.OutputChannels() == 2,
        format.OutputBitsPerSample(), format.SampleRate(), WavCreation::NewOnly);
    if (!file)
        return nullptr;
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::move(*file), format));
}

SoundFileWriter::SoundFileWriter(File file, std::optional<FlashSoundFormat> wavFormat)
    : file_(std::move(file))
    , wavFormat_(wavFormat)
    , buffer_(file_)
{
    if (wavFormat_ && wavFormat_->IsNellymoser())
        decoder_.emplace(&file_);
}

SoundFileWriter::~SoundFileWriter()
{
    Finish();
}

void SoundFileWriter::AppendBytes(std::span<const std::uint8_t> bytes)
{
    buffer_.Append(bytes.data(), bytes.size());
}

void SoundFileWriter::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    if (!wavFormat_)
        return;
    AdpcmDecoder decoder(source, wavFormat_->stereo, wavFormat_->sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    std::uint64_t done = 0;
    while (done < frames) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min(frames - done, kAdpcmChunkFrames));
        const std::size_t bytes = decoder.DecodeFrames(chunk, buffer_.Reserve(chunk * frameBytes));
        buffer_.Commit(bytes);
        done += bytes / frameBytes;
        if (bytes < chunk * frameBytes)
            break;
    }
}

void SoundFileWriter::AppendAdpcmUntilEnd(BitSource& source)
{
    if (!wavFormat_)
        return;
    AdpcmDecoder decoder(source, wavFormat_->stereo, wavFormat_->sixteenBit);
    const std::size_t chunkBytes = kAdpcmChunkFrames * decoder.BytesPerFrame();
    while (!decoder.Finished()) {
        const std::size_t bytes =
            decoder.DecodeUntilEnd(kAdpcmChunkFrames, buffer_.Reserve(chunkBytes));
        buffer_.Commit(bytes);
        if (bytes == 0)
            break;
    }
}

void SoundFileWriter::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    if (decoder_)
        decoder_->Feed(bytes.data(), bytes.size(), false);
}

void SoundFileWriter::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    buffer_.Flush();
    if (decoder_) {
        decoder_->Feed(nullptr, 0, true);
        decoder_.reset();
    }
    if (wavFormat_)
        FinishWavFile(file_);
    else
        file_.Close();
}

} // namespace wavelory
