#pragma once

#include "core/codecs/SoundPacket.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The files ActionScript 3 movies embed as binary data, told apart by their
// first bytes: movies of their own, MP3 and WAVE files, and anything else.
namespace wavelory {

enum class EmbeddedKind {
    Other,
    // "FWS", "CWS" or "ZWS", a version byte and the rest of an 8-byte header.
    Movie,
    // MPEG audio layer III: frames after an ID3v2 tag, or two agreeing
    // frames one after the other at the very start.
    Mp3,
    // A RIFF WAVE file of PCM: 1 or 2 channels of 8 or 16 bits, at 1 to
    // 192000 Hz.
    WavPcm,
    // A RIFF WAVE file of any other coding or shape (see
    // UnconvertedWaveCoding).
    WavOther,
};

EmbeddedKind ClassifyEmbedded(std::span<const std::uint8_t> data);

// An embedded MP3 or PCM WAVE file as a sound of the pipeline: its
// description and one packet (Packet()) that SoundOutput turns into a file.
// The facts here are those the file states; what an output holds is what
// its sink counts.
struct EmbeddedSound {
    // Origin Embedded, at the file's own rate (ownSampleRate); MP3, or
    // little-endian PCM (8-bit is unsigned, as Flash's own).
    SoundDescription description;
    // What the packet holds, within the given bytes: an MP3 file whole, ID3
    // tag and all, so that a copy is the file as embedded; a WAVE file's
    // samples, whole frames only, so that a WAV output holds the samples
    // the file holds.
    std::span<const std::uint8_t> data;
    std::uint32_t sampleRate = 0; // an MP3's first frame's
    std::uint16_t channels = 0;
    std::uint16_t bits = 0; // 16 for MP3, which decodes to 16-bit PCM
    // Samples per channel a WAVE file's data chunk holds; none for an MP3,
    // whose frames only its decoder or copy counts.
    std::optional<std::uint32_t> samples;
    // "MPEG-1 layer III" (2, 2.5), or "8-bit PCM", "16-bit PCM".
    std::string codingName;

    // The one packet of the sound, valid as long as the bytes are.
    SoundPacket Packet() const
    {
        SoundPacket packet;
        packet.data = data;
        return packet;
    }
};

// The sound of Mp3 and WavPcm data; nothing for any other kind.
std::optional<EmbeddedSound> EmbeddedSoundOf(std::span<const std::uint8_t> data);

// What keeps WavOther data from being converted, for a warning, each
// reason found joined by ", ": "IEEE float", "A-law", "µ-law", "format
// 0x55", "6 channels", "24-bit", "0 Hz", "block align 6", "no format
// chunk", "no data chunk". Empty for any other kind.
std::string UnconvertedWaveCoding(std::span<const std::uint8_t> data);

} // namespace wavelory
