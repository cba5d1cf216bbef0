/*
 * Maps a sound description to its PCM format and to the decoder for its codec. PcmFormatOf takes
 * rate, channels and bits from the Flash format; the description overload swaps in the
 * description's own rate. MakeStreamDecoder switches on the codec: the uncompressed cases get
 * their whole format up front, while the others are given the Flash format or nothing and settle
 * theirs as they decode.
 */
#include "core/transcode/StreamDecoders.h"

#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/CodecStreamDecoders.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"

namespace wavelory {

PcmFormat PcmFormatOf(FlashSoundFormat format)
{
    return {format.SampleRate(), format.OutputChannels(), format.OutputBitsPerSample()};
}

PcmFormat PcmFormatOf(const SoundDescription& sound)
{
    PcmFormat pcm = PcmFormatOf(sound.format);
    pcm.sampleRate = sound.SampleRate();
    return pcm;
}

std::unique_ptr<StreamDecoder> MakeStreamDecoder(
    const SoundDescription& sound, PcmSink& sink, NellymoserNoise& noise)
{
    const FlashSoundFormat format = sound.format;
    switch (format.codec) {
    case kFlashCodecUncompressed:
    case kFlashCodecUncompressedLittleEndian:
        return std::make_unique<PcmStreamDecoder>(sink, PcmFormatOf(sound));
    case kFlashCodecAdpcm:
        return std::make_unique<AdpcmStreamDecoder>(sink, format);
    case kFlashCodecMp3:
    case kFlashCodecMp3At8k:
        // The flag tells the MP3 decoder whether the sound's origin is an event sound.
        return std::make_unique<Mp3StreamDecoder>(sink, sound.origin == SoundOrigin::Event);
    case kFlashCodecNellymoser16k:
    case kFlashCodecNellymoser8k:
    case kFlashCodecNellymoser:
        return std::make_unique<NellymoserStreamDecoder>(sink, format, noise);
    case kFlashCodecG711ALaw:
    case kFlashCodecG711MuLaw:
        return std::make_unique<G711StreamDecoder>(sink, format);
    case kFlashCodecSpeex:
        return std::make_unique<SpeexStreamDecoder>(sink);
    case kFlashCodecAac:
        return std::make_unique<AacStreamDecoder>(sink);
    default:
        // An unknown codec gives nullptr, which callers such as SoundSampleCount test before each
        // use.
        return nullptr;
    }
}

} // namespace wavelory
