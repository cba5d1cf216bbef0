#pragma once

#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/SoundPacket.h"
#include "core/transcode/StreamDecoder.h"

#include <memory>

namespace wavelory {

// The PCM that a Flash sound of `format` decodes to, as its container states
// it (MP3 and AAC say their own once decoded).
PcmFormat PcmFormatOf(FlashSoundFormat format);
// The same at the rate the description states (an embedded file's own).
PcmFormat PcmFormatOf(const SoundDescription& sound);

// The one place that chooses a decoder by codec: the decoder of `sound`'s
// packets into `sink` (PCM 8 and 16 bits, ADPCM, MP3, Nellymoser, G.711,
// Speex, AAC). Nothing for a codec that is not decoded. `noise` is the
// source's (see NellymoserNoise); it and the sink must outlive the decoder.
// mpg123 and libavcodec must have been started (StartAudioLibraries).
std::unique_ptr<StreamDecoder> MakeStreamDecoder(
    const SoundDescription& sound, PcmSink& sink, NellymoserNoise& noise);

} // namespace wavelory
