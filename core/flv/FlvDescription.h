#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/flv/FlvMetadata.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wavelory {

// The codec of a video track, from its first video tag: the 4-bit codec id,
// or for an extended header (its top bit set) the FourCC that follows.
struct FlvVideoCodec {
    std::uint8_t id = 0;
    std::uint32_t fourCc = 0; // 0 unless extended

    bool operator==(const FlvVideoCodec&) const = default;
};

// "Sorenson H.263", "AVC/H.264", "HEVC", ... or "codec N" / the FourCC for
// one this program has no name for.
std::string FlvVideoCodecName(const FlvVideoCodec& codec);

// The rate of an FLV audio track: the flags' rate, but for codecs whose
// rate is fixed whatever the flags say (Nellymoser 8 and 16 kHz, MP3 8 kHz,
// Speex).
std::uint32_t FlvAudioRate(const FlashSoundFormat& format);

// What a video holds, for showing rather than converting.
struct FlvDescription {
    enum class DurationSource {
        None,
        Metadata, // the onMetaData tag's duration
        LastAudioTag, // the timestamp of the last audio tag
        AudioEnd, // the last audio tag's time plus the length of its sound
    };

    std::uint8_t version = 0;
    // The first audio tag's flags, which fix the track.
    std::optional<FlashSoundFormat> audio;
    std::optional<FlvVideoCodec> video;
    // The first onMetaData script tag's properties; nothing without one.
    std::optional<FlvMetadata> metadata;
    std::optional<double> duration; // seconds
    DurationSource durationSource = DurationSource::None;

    bool operator==(const FlvDescription&) const = default;
};

// What a glance at a video's two ends finds, without walking its tags.
struct FlvGlance {
    // The properties of an onMetaData tag among the first few tags.
    std::optional<FlvMetadata> metadata;
    // The timestamps of the first tag and of the last one, which the size
    // field that ends the file points to; the last is nothing when that
    // field leads to no well-formed tag (a file cut short, say).
    std::optional<std::uint32_t> firstTimestamp; // milliseconds
    std::optional<std::uint32_t> lastTimestamp;

    // The metadata's duration when above zero, else the span of the tags'
    // timestamps; nothing when neither is known.
    std::optional<double> Duration() const;
};

} // namespace wavelory
