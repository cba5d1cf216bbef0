#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wavelory {

// The 4-bit codec codes of Flash sound fields, shared by SWF sound tags and
// FLV audio tags.
enum FlashSoundCodec : std::uint8_t {
    kFlashCodecUncompressed = 0, // native byte order, copied as stored
    kFlashCodecAdpcm = 1,
    kFlashCodecMp3 = 2,
    kFlashCodecUncompressedLittleEndian = 3,
    kFlashCodecNellymoser16k = 4,
    kFlashCodecNellymoser8k = 5,
    kFlashCodecNellymoser = 6,
    kFlashCodecG711ALaw = 7,
    kFlashCodecG711MuLaw = 8,
    kFlashCodecAac = 10, // FLV only
    kFlashCodecSpeex = 11,
    kFlashCodecMp3At8k = 14, // FLV only
};

// What each codec code stands for, by number; codes 12 and 13 name nothing.
inline constexpr std::array<std::string_view, 16> kFlashCodecNames = {
    "uncompressed PCM",
    "ADPCM",
    "MP3",
    "uncompressed PCM little-endian",
    "Nellymoser 16 kHz",
    "Nellymoser 8 kHz",
    "Nellymoser",
    "G.711 A-law",
    "G.711 \u00B5-law",
    "reserved",
    "AAC",
    "Speex",
    "",
    "",
    "MP3 8 kHz",
    "device-specific",
};

// The name of a codec code; empty for one that names nothing.
constexpr std::string_view FlashCodecName(std::uint8_t codec)
{
    return codec < kFlashCodecNames.size() ? kFlashCodecNames[codec] : std::string_view();
}

inline constexpr std::array<std::uint32_t, 4> kFlashSoundRates = {5512, 11025, 22050, 44100};

// The sound-format byte of SWF sound tags and FLV audio tags: codec, rate
// index, size bit and type bit, most significant bits first.
struct FlashSoundFormat {
    std::uint8_t codec = 0;
    std::uint8_t rateIndex = 0;
    bool sixteenBit = false;
    bool stereo = false;

    static FlashSoundFormat FromByte(std::uint8_t byte)
    {
        return {static_cast<std::uint8_t>(byte >> 4), static_cast<std::uint8_t>((byte >> 2) & 3),
            (byte & 2) != 0, (byte & 1) != 0};
    }

    bool IsUncompressed() const
    {
        return codec == kFlashCodecUncompressed || codec == kFlashCodecUncompressedLittleEndian;
    }
    bool IsNellymoser() const
    {
        return codec >= kFlashCodecNellymoser16k && codec <= kFlashCodecNellymoser;
    }
    bool IsG711() const { return codec == kFlashCodecG711ALaw || codec == kFlashCodecG711MuLaw; }
    bool IsSpeex() const { return codec == kFlashCodecSpeex; }
    // The codecs of SWF movies, which FLV files share: MP3, and those that
    // become a WAV file.
    bool IsSupported() const { return codec <= kFlashCodecG711MuLaw || IsSpeex(); }
    // Codecs whose sound becomes a PCM WAV file.
    bool YieldsWav() const { return IsSupported() && codec != kFlashCodecMp3; }
    // Codecs whose decoder always gives 16-bit mono, whatever the type and
    // size bits say.
    bool DecodesToMono16() const { return IsNellymoser() || IsG711() || IsSpeex(); }

    std::uint16_t Channels() const { return stereo ? 2 : 1; }
    std::uint16_t BitsPerSample() const { return sixteenBit ? 16 : 8; }
    // What the written file holds.
    std::uint16_t OutputChannels() const { return DecodesToMono16() ? 1 : Channels(); }
    std::uint16_t OutputBitsPerSample() const { return DecodesToMono16() ? 16 : BitsPerSample(); }
    std::uint32_t TableRate() const { return kFlashSoundRates[rateIndex & 3]; }
    // The rate of the sound: fixed-rate codecs ignore the field. Players
    // decode G.711 at 8 kHz and Speex (wideband) at 16 kHz, whatever the
    // tags say.
    std::uint32_t SampleRate() const
    {
        if (codec == kFlashCodecNellymoser16k || IsSpeex())
            return 16000;
        if (codec == kFlashCodecNellymoser8k || IsG711())
            return 8000;
        return TableRate();
    }

    bool operator==(const FlashSoundFormat&) const = default;
};

} // namespace wavelory
