#pragma once

#include <array>
#include <cstdint>

namespace wavelory {

// The 4-bit codec codes of DefineSound and the stream heads.
enum SwfSoundCodec : std::uint8_t {
    kSwfCodecUncompressed = 0, // native byte order, copied as stored
    kSwfCodecAdpcm = 1,
    kSwfCodecMp3 = 2,
    kSwfCodecUncompressedLittleEndian = 3,
    kSwfCodecNellymoser16k = 4,
    kSwfCodecNellymoser8k = 5,
    kSwfCodecNellymoser = 6,
};

inline constexpr std::array<std::uint32_t, 4> kSwfSoundRates = {5512, 11025, 22050, 44100};

// The sound-format byte: codec, rate index, size bit and type bit, most
// significant bits first.
struct SwfSoundFormat {
    std::uint8_t codec = 0;
    std::uint8_t rateIndex = 0;
    bool sixteenBit = false;
    bool stereo = false;

    static SwfSoundFormat FromByte(std::uint8_t byte)
    {
        return {static_cast<std::uint8_t>(byte >> 4), static_cast<std::uint8_t>((byte >> 2) & 3),
            (byte & 2) != 0, (byte & 1) != 0};
    }

    bool IsUncompressed() const
    {
        return codec == kSwfCodecUncompressed || codec == kSwfCodecUncompressedLittleEndian;
    }
    bool IsNellymoser() const
    {
        return codec >= kSwfCodecNellymoser16k && codec <= kSwfCodecNellymoser;
    }
    // Codecs written out at all; the others yield nothing.
    bool IsSupported() const { return codec <= kSwfCodecNellymoser; }

    std::uint16_t Channels() const { return stereo ? 2 : 1; }
    std::uint16_t BitsPerSample() const { return sixteenBit ? 16 : 8; }
    // What the written file holds: the Nellymoser decoder always gives
    // 16-bit mono, whatever the type and size bits say.
    std::uint16_t OutputChannels() const { return IsNellymoser() ? 1 : Channels(); }
    std::uint16_t OutputBitsPerSample() const { return IsNellymoser() ? 16 : BitsPerSample(); }
    std::uint32_t TableRate() const { return kSwfSoundRates[rateIndex & 3]; }
    // The rate of the sound: Nellymoser's fixed-rate codecs ignore the field.
    std::uint32_t SampleRate() const
    {
        if (codec == kSwfCodecNellymoser16k)
            return 16000;
        if (codec == kSwfCodecNellymoser8k)
            return 8000;
        return TableRate();
    }
};

} // namespace wavelory
