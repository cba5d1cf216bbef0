#pragma once

#include "core/codecs/Mp3Frames.h"
#include "core/codecs/SoundPacket.h"
#include "core/codecs/SpeexDecoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wavelory {

// What a player plays of an MP3 event sound whose frames hold `heldSamples`:
// the seek samples skipped, then the declared ones. Nothing when those
// fields do not fit the frames (a negative seek, no declared sample, or
// more than the frames hold): the sound is then played whole.
struct Mp3EventPlayback {
    std::uint64_t skip = 0;
    std::uint64_t keep = 0;
};
std::optional<Mp3EventPlayback> PlaybackOfMp3Event(
    const SoundPacket& packet, std::uint64_t heldSamples);

// The samples per channel that a sound's packets decode to, by the rules its
// decoder follows (see MakeStreamDecoder), without writing anything: the
// count a WAV output of the sound holds, which describing a movie and
// converting it share. PCM counts whole frames, ADPCM the frames each packet
// decodes to, MP3 the samples of its frames (an event sound what a player
// plays of them), Nellymoser 256 a block (a last partial block padded),
// G.711 one a byte, Speex the frames libspeex decodes. AAC is not counted.
class SoundSampleCount {
public:
    explicit SoundSampleCount(const SoundDescription& sound);
    ~SoundSampleCount();
    SoundSampleCount(SoundSampleCount&&) noexcept;
    SoundSampleCount& operator=(SoundSampleCount&&) noexcept;

    void Add(const SoundPacket& packet);
    // The count of the packets added so far.
    std::uint64_t Total() const;
    // The rate and channels of that PCM: an MP3 sound's first frame's,
    // once one is counted; else what the format makes.
    std::uint32_t SampleRate() const { return sampleRate_; }
    std::uint16_t Channels() const { return channels_; }

private:
    // Takes an MP3 sound's rate and channels from `counter`'s first frame.
    void TakeMp3Format(const Mp3FrameCounter& counter);

    SoundDescription sound_;
    std::uint32_t sampleRate_;
    std::uint16_t channels_;
    bool mp3Format_ = false; // taken from a frame
    std::uint64_t bytes_ = 0; // PCM, Nellymoser
    std::uint64_t samples_ = 0; // ADPCM, G.711, Speex, an MP3 event sound
    std::unique_ptr<Mp3FrameCounter> mp3_; // an MP3 stream's
    std::unique_ptr<SpeexDecoder> speex_;
    std::vector<std::uint8_t> scratch_; // ADPCM decoded to be counted
};

} // namespace wavelory
