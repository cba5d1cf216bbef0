#include "core/codecs/SoundFileWriter.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/WavFile.h"

#include <algorithm>
#include <limits>

namespace wavelory {
namespace {

// ADPCM frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;

// The bytes a file may take: what a WAV header can describe, or no limit.
std::uint64_t RoomFor(const std::optional<FlashSoundFormat>& wavFormat)
{
    if (!wavFormat)
        return std::numeric_limits<std::uint64_t>::max();
    const WavFormat format =
        MakeWavFormat(wavFormat->OutputChannels() == 2, wavFormat->OutputBitsPerSample(), 0);
    return WavDataLimit(format.blockAlign);
}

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
    , room_(RoomFor(wavFormat))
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
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room_));
    buffer_.Append(bytes.data(), size);
    room_ -= size;
}

void SoundFileWriter::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    if (!wavFormat_)
        return;
    AdpcmDecoder decoder(source, wavFormat_->stereo, wavFormat_->sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    std::uint64_t done = 0;
    while (done < frames) {
        const std::size_t chunk = static_cast<std::size_t>(
            std::min({frames - done, kAdpcmChunkFrames, room_ / frameBytes}));
        if (chunk == 0)
            break;
        const std::size_t bytes = decoder.DecodeFrames(chunk, buffer_.Reserve(chunk * frameBytes));
        buffer_.Commit(bytes);
        room_ -= bytes;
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
    const std::size_t frameBytes = decoder.BytesPerFrame();
    while (!decoder.Finished()) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min(kAdpcmChunkFrames, room_ / frameBytes));
        if (chunk == 0)
            break;
        const std::size_t bytes =
            decoder.DecodeUntilEnd(chunk, buffer_.Reserve(chunk * frameBytes));
        buffer_.Commit(bytes);
        room_ -= bytes;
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
