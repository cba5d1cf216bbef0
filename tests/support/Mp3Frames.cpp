/*
 * Checks test MP3 output by reading MPEG Layer III frame headers and walking the frames from the
 * first byte to the last. Each frame's length comes from its bitrate, sample rate and padding, and
 * the walk jumps by that length to the next header. The walk stops with an error at the first byte
 * where no whole frame starts, or when the first frame holds an Info/Xing marker. Id3v2Tag builds
 * a version-4 ID3 tag around a given body.
 */
#include "tests/support/Mp3Frames.h"

#include <algorithm>
#include <cstring>

namespace wavelory::test {
namespace {

constexpr int kMpeg1Bitrates[15] = {
    0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2Bitrates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

// Looks for `marker` only in [from, to), so a match never runs past the current frame.
bool Contains(
    const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to, const char* marker)
{
    const std::size_t size = std::strlen(marker);
    for (std::size_t i = from; i + size <= to; ++i)
        if (std::memcmp(bytes.data() + i, marker, size) == 0)
            return true;
    return false;
}

} // namespace

std::optional<Mp3FrameHeader> ParseMp3FrameHeader(
    const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return std::nullopt;
    const std::uint8_t* h = bytes.data() + at;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (h[1] >> 3) & 3;
    const int layerBits = (h[1] >> 1) & 3;
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Rejects the reserved version, layers other than III, the free and bad bitrate indexes, and
    // the reserved rate.
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3)
        return std::nullopt;
    Mp3FrameHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const bool mpeg1 = header.version == 1;
    header.bitrate = (mpeg1 ? kMpeg1Bitrates : kMpeg2Bitrates)[bitrateIndex];
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates; index 0 gives 44100, 22050 or 11025.
    header.sampleRate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : header.version == 2 ? 2 : 4);
    header.channelMode = h[3] >> 6;
    const int padding = (h[2] >> 1) & 1;
    // For example, MPEG-1 at 128 kbps and 44100 Hz gives 144000 * 128 / 44100 = 417, and 418 with
    // padding.
    header.length = static_cast<std::size_t>(
        (mpeg1 ? 144000 : 72000) * header.bitrate / header.sampleRate + padding);
    return header;
}

Mp3Walk WalkMp3Frames(const std::vector<std::uint8_t>& bytes)
{
    Mp3Walk walk;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(bytes, at);
        // Frames must abut exactly to the end of the data, so any leading tag or trailing garbage
        // fails here.
        if (!header || header->length > bytes.size() - at) {
            walk.error = "no whole frame at byte " + std::to_string(at);
            return walk;
        }
        // Only the first frame is checked for an Info/Xing marker, and the search covers all of
        // that frame's bytes.
        if (walk.frames.empty() &&
            (Contains(bytes, at, at + header->length, "Xing") ||
                Contains(bytes, at, at + header->length, "Info"))) {
            walk.error = "an Info/Xing frame";
            return walk;
        }
        walk.frames.push_back(*header);
        at += header->length;
    }
    if (walk.frames.empty())
        walk.error = "no frame";
    return walk;
}

std::vector<std::uint8_t> Id3v2Tag(const std::vector<std::uint8_t>& body, bool footer)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    // The body size is stored seven bits to a byte, high byte first, so 200 is written as 0, 0, 1,
    // 72. It counts neither the header nor the footer.
    const std::uint8_t sizeBytes[] = {static_cast<std::uint8_t>((size >> 21) & 0x7F),
        static_cast<std::uint8_t>((size >> 14) & 0x7F),
        static_cast<std::uint8_t>((size >> 7) & 0x7F), static_cast<std::uint8_t>(size & 0x7F)};
    const std::uint8_t flags = footer ? 0x10 : 0;
    std::vector<std::uint8_t> tag = {'I', 'D', '3', 4, 0, flags};
    tag.insert(tag.end(), std::begin(sizeBytes), std::end(sizeBytes));
    tag.insert(tag.end(), body.begin(), body.end());
    if (footer) {
        // The footer copies the header with its id reversed.
        tag.insert(tag.end(), {'3', 'D', 'I', 4, 0, flags});
        tag.insert(tag.end(), std::begin(sizeBytes), std::end(sizeBytes));
    }
    return tag;
}

} // namespace wavelory::test
