#pragma once

#include "core/codecs/FlashSoundFormat.h"

#include <cstdint>
#include <optional>
#include <span>

namespace wavelory {

// Where a sound's packets come from, which decides how the container's
// counts are read.
enum class SoundOrigin {
    // A DefineSound: one packet that is the whole sound.
    Event,
    // The SoundStreamBlocks of one timeline, each a packet.
    Stream,
    // The audio tags of a video, each a packet.
    Video,
    // An audio file a movie embeds as binary data: one packet that is the
    // whole file as it came (an MP3 with its tags), or a WAVE file's
    // samples. Played whole, with no fields of the movie's around it.
    Embedded,
};

// What a reader knows of one sound before any packet: fixed for all of them.
struct SoundDescription {
    FlashSoundFormat format;
    SoundOrigin origin = SoundOrigin::Event;
    // A stream head's samples per block; 0 otherwise.
    std::uint16_t samplesPerBlock = 0;
    // A rate the container states outside the format byte (an embedded
    // file's), which then stands for the byte's rate; 0 for none.
    std::uint32_t ownSampleRate = 0;

    // The rate the container states for the sound.
    std::uint32_t SampleRate() const
    {
        return ownSampleRate != 0 ? ownSampleRate : format.SampleRate();
    }

    bool operator==(const SoundDescription&) const = default;
};

enum class SoundPacketKind {
    Audio,
    // An AAC AudioSpecificConfig (a video's sequence header).
    AacConfig,
};

// One piece of a sound as the container holds it, its own fields already
// read off: `data` is the codec's bytes alone (MP3 frames without the seek
// and sample fields in front of them). Valid only during the call that
// hands it over.
struct SoundPacket {
    SoundPacketKind kind = SoundPacketKind::Audio;
    std::span<const std::uint8_t> data;
    // The samples the container says the packet holds: a DefineSound's
    // count, an MP3 stream block's own count, else the stream head's samples
    // per block. Nothing for a video's tags, which say none.
    std::optional<std::uint32_t> declaredSamples;
    // MP3 only: the seek field, the samples a player skips before the
    // packet's sound begins (the encoder's delay, for an event sound).
    std::int32_t seekSamples = 0;
    // A video's tag only: its timestamp, in milliseconds.
    std::uint32_t timestamp = 0;
};

} // namespace wavelory
