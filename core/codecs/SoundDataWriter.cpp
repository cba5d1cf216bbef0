/*
 * Turns one sound's data into sink bytes, either copied as it comes or decoded to PCM, while the
 * running budget room_ keeps PCM within what a WAV header can describe. AppendBytes clips its
 * input to room_ and subtracts what it passes on. ADPCM and G.711 size each chunk from room_
 * before decoding. The Speex decoder writes through limited_, which forwards to AppendBytes.
 * Finish hands on the Nellymoser decoder's held output once; the destructor calls it too.
 */
#include "core/codecs/SoundDataWriter.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/G711Decoder.h"
#include "core/codecs/WavFile.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace wavelory {

// Samples go to the sink straight from memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// ADPCM frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;
// G.711 codes expanded per chunk: 64 KiB of samples.
constexpr std::size_t kG711ChunkCodes = 32768;

// The bytes a sound may take: what a WAV header can describe, or no limit.
std::uint64_t RoomFor(const std::optional<FlashSoundFormat>& pcmFormat)
{
    if (!pcmFormat)
        return std::numeric_limits<std::uint64_t>::max();
    // Only block align matters to the limit, so the rate is passed as 0. For stereo 16-bit,
    // blockAlign is 4 and the room is 4294967256 bytes.
    const WavFormat format =
        MakeWavFormat(pcmFormat->OutputChannels() == 2, pcmFormat->OutputBitsPerSample(), 0);
    return WavDataLimit(format.blockAlign);
}

} // namespace

// limited_ is declared before speex_, so the Speex decoder is given an already built sink.
SoundDataWriter::SoundDataWriter(
    ByteSink& sink, std::optional<FlashSoundFormat> pcmFormat, NellymoserNoise* noise)
    : sink_(sink)
    , pcmFormat_(pcmFormat)
    , room_(RoomFor(pcmFormat))
    , limited_(*this)
{
    // Without a noise no Nellymoser decoder exists, and AppendNellymoser then drops its bytes.
    if (pcmFormat_ && pcmFormat_->IsNellymoser() && noise)
        decoder_.emplace(&sink_, *noise);
    if (pcmFormat_ && pcmFormat_->IsSpeex())
        speex_.emplace(&limited_);
}

SoundDataWriter::~SoundDataWriter()
{
    Finish();
}

void SoundDataWriter::AppendBytes(std::span<const std::uint8_t> bytes)
{
    // The min is taken in 64 bits, so the unlimited room of a copy never truncates. Once room_
    // reaches 0, every later append is dropped.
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
        // The buffer only grows and is reused across calls.
        chunk_.resize(std::max(chunk_.size(), chunk * frameBytes));
        const std::size_t bytes = decoder.DecodeFrames(chunk, chunk_.data());
        sink_.Append({chunk_.data(), bytes});
        room_ -= bytes;
        done += bytes / frameBytes;
        // A short decode means the data ended before the declared count.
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
        // This stops a decoder that yields nothing yet never reports Finished from looping
        // forever.
        if (bytes == 0)
            break;
    }
}

void SoundDataWriter::AppendNellymoser(std::span<const std::uint8_t> bytes)
{
    if (decoder_)
        decoder_->Feed(bytes.data(), bytes.size(), false);
}

void SoundDataWriter::AppendG711(std::span<const std::uint8_t> codes)
{
    if (!pcmFormat_ || !pcmFormat_->IsG711())
        return;
    // Any G.711 codec other than A-law is expanded as mu-law.
    const G711Law law = pcmFormat_->codec == kFlashCodecG711ALaw ? G711Law::ALaw : G711Law::MuLaw;
    while (!codes.empty()) {
        const std::size_t chunk = static_cast<std::size_t>(
            std::min<std::uint64_t>({codes.size(), kG711ChunkCodes, room_ / 2}));
        if (chunk == 0)
            break;
        samples_.resize(std::max(samples_.size(), chunk));
        ExpandG711(law, codes.first(chunk), samples_.data());
        // AppendBytes subtracts these bytes from room_.
        AppendBytes({reinterpret_cast<const std::uint8_t*>(samples_.data()), chunk * 2});
        codes = codes.subspan(chunk);
    }
}

void SoundDataWriter::AppendSpeex(std::span<const std::uint8_t> packet)
{
    if (speex_)
        speex_->DecodePacket(packet);
}

void SoundDataWriter::Finish()
{
    if (finished_)
        return;
    // The flag is set first, so a second call (the destructor after an explicit Finish) does
    // nothing.
    finished_ = true;
    if (decoder_) {
        // The end flag makes the decoder hand on what it holds. The reset means later Nellymoser
        // bytes are ignored.
        decoder_->Feed(nullptr, 0, true);
        decoder_.reset();
    }
}

} // namespace wavelory
