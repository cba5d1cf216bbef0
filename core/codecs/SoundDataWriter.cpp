#include "core/codecs/SoundDataWriter.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/WavFile.h"

#include <algorithm>
#include <limits>

namespace wavelory {
namespace {

// ADPCM frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;

// The bytes a sound may take: what a WAV header can describe, or no limit.
std::uint64_t RoomFor(const std::optional<FlashSoundFormat>& pcmFormat)
{
    if (!pcmFormat)
        return std::numeric_limits<std::uint64_t>::max();
    const WavFormat format =
        MakeWavFormat(pcmFormat->OutputChannels() == 2, pcmFormat->OutputBitsPerSample(), 0);
    return WavDataLimit(format.blockAlign);
}

} // namespace

SoundDataWriter::SoundDataWriter(
    ByteSink& sink, std::optional<FlashSoundFormat> pcmFormat, NellymoserNoise* noise)
    : sink_(sink)
    , pcmFormat_(pcmFormat)
    , room_(RoomFor(pcmFormat))
{
    if (pcmFormat_ && pcmFormat_->IsNellymoser() && noise)
        decoder_.emplace(&sink_, *noise);
}

SoundDataWriter::~SoundDataWriter()
{
    Finish();
}

void SoundDataWriter::AppendBytes(std::span<const std::uint8_t> bytes)
{
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room_));
    if (size == 0)
        return;
    sink_.Append(bytes.first(size));
    room_ -= size;
}

void SoundDataWriter::AppendAdpcm(BitSource& source, std::uint32_t frames)
{
    if (!pcmFormat_)
        return;
    AdpcmDecoder decoder(source, pcmFormat_->stereo, pcmFormat_->sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    std::uint64_t done = 0;
    while (done < frames) {
        const std::size_t chunk = static_cast<std::size_t>(
            std::min({frames - done, kAdpcmChunkFrames, room_ / frameBytes}));
        if (chunk == 0)
            break;
        chunk_.resize(std::max(chunk_.size(), chunk * frameBytes));
        const std::size_t bytes = decoder.DecodeFrames(chunk, chunk_.data());
        sink_.Append({chunk_.data(), bytes});
        room_ -= bytes;
        done += bytes / frameBytes;
        if (bytes < chunk * frameBytes)
            break;
    }
}

void SoundDataWriter::AppendAdpcmUntilEnd(BitSource& source)
{
    if (!pcmFormat_)
        return;
    AdpcmDecoder decoder(source, pcmFormat_->stereo, pcmFormat_->sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    while (!decoder.Finished()) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min(kAdpcmChunkFrames, room_ / frameBytes));
        if (chunk == 0)
            break;
        chunk_.resize(std::max(chunk_.size(), chunk * frameBytes));
        const std::size_t bytes = decoder.DecodeUntilEnd(chunk, chunk_.data());
        sink_.Append({chunk_.data(), bytes});
        room_ -= bytes;
        if (bytes == 0)
            break;
    }
}

void SoundDataWriter::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    if (decoder_)
        decoder_->Feed(bytes.data(), bytes.size(), false);
}

void SoundDataWriter::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (decoder_) {
        decoder_->Feed(nullptr, 0, true);
        decoder_.reset();
    }
}

} // namespace wavelory
