/*
 * Implements the stream decoders for ADPCM, G.711, Nellymoser and Speex. Each one turns
 * SoundPackets into PCM that it hands to the sink through Deliver, in a PcmFormat fixed at
 * construction. ADPCM and G.711 decode in bounded chunks into a buffer that is reused. Nellymoser
 * and Speex call back into their stream decoder as a ByteSink, and its Append delivers their
 * output. Each FeedPacket returns false once the sink has failed.
 */
#include "core/transcode/CodecStreamDecoders.h"

#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/G711Decoder.h"
#include "core/common/BitReader.h"
#include "core/transcode/StreamDecoders.h"

#include <algorithm>
#include <bit>

namespace wavelory {

// Samples go to the sink straight from memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// ADPCM frames decoded per chunk: at most 256 KiB of stereo 16-bit samples.
constexpr std::uint64_t kAdpcmChunkFrames = 65536;
// G.711 codes expanded per chunk: 64 KiB of samples.
constexpr std::size_t kG711ChunkCodes = 32768;

} // namespace

AdpcmStreamDecoder::AdpcmStreamDecoder(PcmSink& sink, FlashSoundFormat format)
    : StreamDecoder(sink)
    , format_(format)
    , pcm_(PcmFormatOf(format))
{
}

bool AdpcmStreamDecoder::FeedPacket(const SoundPacket& packet)
{
    if (SinkFailed())
        return false;
    BitReader bits(packet.data);
    AdpcmDecoder decoder(bits, format_.stereo, format_.sixteenBit);
    const std::size_t frameBytes = decoder.BytesPerFrame();
    // With no declared count there is no limit, and DecodeUntilEnd runs until the data ends.
    std::uint64_t left = packet.declaredSamples.value_or(UINT64_MAX);
    while (left > 0 && !decoder.Finished()) {
        const auto chunk = static_cast<std::size_t>(std::min(left, kAdpcmChunkFrames));
        // The buffer only grows, and it is reused across chunks and packets.
        chunk_.resize(std::max(chunk_.size(), chunk * frameBytes));
        const std::size_t bytes = packet.declaredSamples
            ? decoder.DecodeFrames(chunk, chunk_.data())
            : decoder.DecodeUntilEnd(chunk, chunk_.data());
        if (bytes == 0)
            break;
        if (!Deliver(pcm_, std::span(chunk_.data(), bytes)))
            return false;
        // If BytesPerFrame is 4, then 4096 bytes count as 1024 frames.
        left -= bytes / frameBytes;
        // A short chunk under a declared count means the data ran out first, so decoding stops
        // instead of asking again.
        if (packet.declaredSamples && bytes < chunk * frameBytes)
            break;
    }
    return true;
}

G711StreamDecoder::G711StreamDecoder(PcmSink& sink, FlashSoundFormat format)
    : StreamDecoder(sink)
    , pcm_(PcmFormatOf(format))
    , aLaw_(format.codec == kFlashCodecG711ALaw)
{
}

bool G711StreamDecoder::FeedPacket(const SoundPacket& packet)
{
    if (SinkFailed())
        return false;
    std::span<const std::uint8_t> codes = packet.data;
    while (!codes.empty()) {
        const std::size_t chunk = std::min(codes.size(), kG711ChunkCodes);
        samples_.resize(std::max(samples_.size(), chunk));
        // Each code becomes one 16-bit sample, so a full chunk of 32768 codes sends 65536 bytes.
        ExpandG711(aLaw_ ? G711Law::ALaw : G711Law::MuLaw, codes.first(chunk), samples_.data());
        if (!Deliver(pcm_,
                {reinterpret_cast<const std::uint8_t*>(samples_.data()),
                    chunk * sizeof(std::int16_t)}))
            return false;
        codes = codes.subspan(chunk);
    }
    return true;
}

NellymoserStreamDecoder::NellymoserStreamDecoder(
    PcmSink& sink, FlashSoundFormat format, NellymoserNoise& noise)
    : StreamDecoder(sink)
    , pcm_(PcmFormatOf(format))
    , decoder_(this, noise)
{
}

bool NellymoserStreamDecoder::FeedPacket(const SoundPacket& packet)
{
    if (SinkFailed())
        return false;
    // Output arrives through Append during this call, so the sink is checked again afterwards.
    decoder_.Feed(packet.data.data(), packet.data.size(), false);
    return !SinkFailed();
}

void NellymoserStreamDecoder::Flush()
{
    decoder_.Feed(nullptr, 0, true);
}

void NellymoserStreamDecoder::Append(std::span<const std::uint8_t> bytes)
{
    // Deliver's result is dropped here; a failure is seen through SinkFailed, by Failed and
    // FeedPacket.
    Deliver(pcm_, bytes);
}

SpeexStreamDecoder::SpeexStreamDecoder(PcmSink& sink)
    : StreamDecoder(sink)
    , pcm_{SpeexDecoder::kSampleRate, 1, 16}
    , decoder_(this)
{
}

bool SpeexStreamDecoder::FeedPacket(const SoundPacket& packet)
{
    if (SinkFailed())
        return false;
    // Output comes back through Append while the packet decodes, so the sink is checked again on
    // return.
    decoder_.DecodePacket(packet.data);
    return !SinkFailed();
}

void SpeexStreamDecoder::Append(std::span<const std::uint8_t> bytes)
{
    Deliver(pcm_, bytes);
}

} // namespace wavelory
