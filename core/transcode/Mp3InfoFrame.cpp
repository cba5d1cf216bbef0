/*
 * Builds the first, audio-less frame of a constant-bitrate MP3, which carries the Xing "Info"
 * header and LAME's extension. Mp3InfoFrameSize and MakeMp3InfoFrame both work from the sample
 * rate: they find the MPEG version and the side-information size, then take the smallest bitrate
 * whose frame holds the header, the side information and both tags. The frame that
 * MakeMp3InfoFrame builds therefore has the size Mp3InfoFrameSize reports. It fills the fields and
 * then seals the tag with LameCrc16.
 */
#include "core/transcode/Mp3InfoFrame.h"

#include <algorithm>
#include <array>
#include <lame/lame.h>
#include <optional>
#include <string>

namespace wavelory {
namespace {

// Layer III bitrates in kbit/s for bitrate indices 1 to 14, so index i+1 in the header names entry
// i.
constexpr std::array<int, 14> kMpeg1Kbps = {
    32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 14> kMpeg2Kbps = {
    8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Offsets in the Xing header, which follows the side information.
constexpr std::size_t kXingSize = 120; // "Info", flags, frames, bytes, TOC, quality
constexpr std::size_t kLameSize = 36;
// The tag's own CRC fills the last two of the extension's 36 bytes.
constexpr std::size_t kLameTagCrcAt = kLameSize - 2;

struct Version {
    unsigned bits = 0; // the header's version field
    std::uint32_t rateIndex = 0;
    bool mpeg1 = false;
};

// The row gives the version bits: MPEG-1 is 3, MPEG-2 is 2 and MPEG-2.5 is 0. The column gives the
// header's rate index, so 24000 gives bits 2 and index 1. Any other rate gives nothing.
std::optional<Version> VersionOf(std::uint32_t sampleRate)
{
    static constexpr std::uint32_t kRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static constexpr unsigned kBits[3] = {3, 2, 0};
    for (unsigned version = 0; version < 3; ++version) {
        for (std::uint32_t index = 0; index < 3; ++index) {
            if (kRates[version][index] == sampleRate)
                return Version{kBits[version], index, version == 0};
        }
    }
    return std::nullopt;
}

std::size_t SideInfoSize(bool mpeg1, bool mono)
{
    if (mpeg1)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

std::size_t FrameLength(bool mpeg1, int kbps, std::uint32_t sampleRate)
{
    // Bytes of an unpadded layer III frame, rounded down: 1152 samples / 8 × 1000 for MPEG-1, and
    // half that for 576-sample frames. For example, 64 kbps at 44100 Hz gives 9216000 / 44100 =
    // 208.
    return static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * kbps) / sampleRate;
}

// The smallest bitrate index whose frame holds `needed` bytes.
unsigned BitrateIndexFor(bool mpeg1, std::uint32_t sampleRate, std::size_t needed)
{
    const std::array<int, 14>& rates = mpeg1 ? kMpeg1Kbps : kMpeg2Kbps;
    for (unsigned i = 0; i < rates.size(); ++i) {
        if (FrameLength(mpeg1, rates[i], sampleRate) >= needed)
            return i + 1;
    }
    return static_cast<unsigned>(rates.size());
}

void PutU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace

std::uint16_t LameCrc16(std::uint16_t crc, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes) {
        // This is the reflected form of 0x8005: each byte enters at the low end, and each set bit
        // shifted out folds in 0xA001.
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>(crc >> 1 ^ 0xA001) : crc >> 1;
    }
    return crc;
}

std::size_t Mp3InfoFrameSize(std::uint32_t sampleRate, bool mono)
{
    const std::optional<Version> version = VersionOf(sampleRate);
    if (!version)
        return 0;
    // For 44100 Hz stereo this is 4 + 32 + 120 + 36 = 192 bytes. 56 kbps (182 bytes) misses it and
    // 64 kbps (208 bytes) holds it, so the frame is 208 bytes, zeros after the tag.
    const std::size_t needed = 4 + SideInfoSize(version->mpeg1, mono) + kXingSize + kLameSize;
    return FrameLength(version->mpeg1,
        (version->mpeg1 ? kMpeg1Kbps
                        : kMpeg2Kbps)[BitrateIndexFor(version->mpeg1, sampleRate, needed) - 1],
        sampleRate);
}

std::vector<std::uint8_t> MakeMp3InfoFrame(const Mp3InfoFacts& facts)
{
    const std::optional<Version> version = VersionOf(facts.sampleRate);
    if (!version)
        return {};
    const std::size_t sideInfo = SideInfoSize(version->mpeg1, facts.mono);
    const std::size_t needed = 4 + sideInfo + kXingSize + kLameSize;
    const unsigned bitrateIndex = BitrateIndexFor(version->mpeg1, facts.sampleRate, needed);
    std::vector<std::uint8_t> frame(Mp3InfoFrameSize(facts.sampleRate, facts.mono), 0);

    // Layer III, no CRC, no padding; the original bit set, as LAME sets it.
    frame[0] = 0xFF;
    // Sync bits, version bits, layer bits 01 for layer III, and protection bit 1, meaning no CRC
    // follows.
    frame[1] = static_cast<std::uint8_t>(0xE0 | version->bits << 3 | 1 << 1 | 1);
    frame[2] = static_cast<std::uint8_t>(bitrateIndex << 4 | version->rateIndex << 2);
    // Channel mode 3 (mono) or 1 (joint stereo) in the top two bits, mode extension 0, original
    // bit set.
    frame[3] = static_cast<std::uint8_t>((facts.mono ? 3 : 1) << 6 | 1 << 2);

    std::uint8_t* xing = frame.data() + 4 + sideInfo;
    std::copy_n("Info", 4, xing);
    PutU32(xing + 4, 0x0F); // frames, bytes, table of contents, quality
    PutU32(xing + 8, facts.frames);
    PutU32(xing + 12, static_cast<std::uint32_t>(std::min<std::uint64_t>(facts.bytes, 0xFFFFFFFF)));
    // A constant bitrate puts each percent of the sound at that percent of
    // the bytes.
    for (unsigned i = 0; i < 100; ++i)
        xing[16 + i] = static_cast<std::uint8_t>(i * 256 / 100);
    PutU32(xing + 116, 100 - 10 * 4 - 5); // LAME's quality: VBR 4, algorithm 5, its defaults

    std::uint8_t* lame = xing + kXingSize;
    std::string encoder = std::string("LAME") + get_lame_short_version();
    // Truncated or space-padded to the field's nine bytes.
    encoder.resize(9, ' ');
    std::copy_n(encoder.begin(), 9, lame);
    lame[9] = 1; // tag revision 0, constant bitrate
    // Stored in hundreds of hertz and capped at one byte, so 16000 Hz is stored as 160.
    lame[10] = static_cast<std::uint8_t>(std::min(facts.lowpassHz / 100, 255));
    lame[20] = static_cast<std::uint8_t>(std::min(facts.kbps, 255));
    const std::uint32_t delays =
        std::min(facts.delay, 4095u) << 12 | std::min(facts.padding, 4095u);
    lame[21] = static_cast<std::uint8_t>(delays >> 16);
    lame[22] = static_cast<std::uint8_t>(delays >> 8);
    lame[23] = static_cast<std::uint8_t>(delays);
    PutU32(lame + 28, static_cast<std::uint32_t>(std::min<std::uint64_t>(facts.bytes, 0xFFFFFFFF)));
    lame[32] = static_cast<std::uint8_t>(facts.musicCrc >> 8);
    lame[33] = static_cast<std::uint8_t>(facts.musicCrc);
    const std::size_t crcAt = static_cast<std::size_t>(lame - frame.data()) + kLameTagCrcAt;
    // Covers every byte before the tag CRC, zeroed side information included, so every field must
    // be written before this.
    const std::uint16_t tagCrc = LameCrc16(0, std::span(frame.data(), crcAt));
    frame[crcAt] = static_cast<std::uint8_t>(tagCrc >> 8);
    frame[crcAt + 1] = static_cast<std::uint8_t>(tagCrc);
    return frame;
}

} // namespace wavelory
