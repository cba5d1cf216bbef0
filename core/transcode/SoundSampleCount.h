#pragma once

#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/SoundPacket.h"
#include "core/transcode/StreamDecoder.h"

#include <cstdint>
#include <memory>

namespace wavelory {

// The samples per channel that a sound's packets decode to, and at what rate
// and channels: the count a WAV output of the sound holds. It runs the very
// decoder a conversion runs (MakeStreamDecoder) into a sink that only counts,
// so describing a movie and converting it can never disagree, and no codec
// is known here.
class SoundSampleCount {
public:
    explicit SoundSampleCount(const SoundDescription& sound);
    ~SoundSampleCount();
    SoundSampleCount(SoundSampleCount&&) noexcept;
    SoundSampleCount& operator=(SoundSampleCount&&) noexcept;

    void Add(const SoundPacket& packet);
    // Ends the sound: what a decoder still holds is counted. Once.
    void Finish();

    // Meaningful once finished: the frames, and the rate and channels of
    // the PCM (an MP3 sound's as its frames have them); the format's own
    // when nothing decodes.
    std::uint64_t Total() const;
    std::uint32_t SampleRate() const;
    std::uint16_t Channels() const;

private:
    class CountingSink;

    SoundDescription sound_;
    std::unique_ptr<NellymoserNoise> noise_;
    std::unique_ptr<CountingSink> sink_;
    std::unique_ptr<StreamDecoder> decoder_; // nothing for a codec not decoded
};

} // namespace wavelory
