#include "core/merge/Mp3Parameters.h"

#include "core/common/BitReader.h"
#include "core/common/File.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace wavelory {
namespace {

// How far past the tags a first frame is looked for. Encoders put it right
// there; anything further is not a file we can describe with confidence.
constexpr std::size_t kScanWindow = 65536;
// Room past the window for the longest frame (MPEG 2.5 layer II at
// 160 kbit/s and 8000 Hz: 2881 bytes) and the header after it.
constexpr std::size_t kReadAhead = 4096;
// Some taggers stack tags. Skipping only a few bounds the reads a crafted
// file can cause; the scan then starts at whatever follows.
constexpr int kMaxLeadingTags = 4;

constexpr std::size_t kId3HeaderSize = 10;
constexpr std::size_t kFrameHeaderSize = 4;
static_assert(kReadAhead >= 2881 + kFrameHeaderSize);

struct FrameHeader {
    unsigned versionBits = 0;
    unsigned layerBits = 0;
    unsigned sampleRateIndex = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::size_t length = 0; // header included

    bool Agrees(const FrameHeader& other) const
    {
        return versionBits == other.versionBits && layerBits == other.layerBits &&
            sampleRateIndex == other.sampleRateIndex && channels == other.channels;
    }
};

// kbit/s by bitrate index 1 to 14.
constexpr std::array<std::array<std::uint16_t, 14>, 5> kBitrates = {{
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1 layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}, // MPEG 1 layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG 1 layer III
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // MPEG 2/2.5 layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}, // MPEG 2/2.5 layers II, III
}};
constexpr std::array<std::uint32_t, 3> kMpeg1SampleRates = {44100, 48000, 32000};

// The frame header at the start of `bytes` (at least four of them).
//
// Free format (bitrate index 0) is refused: its frame length is not in the
// header, so the following frame cannot be found to confirm the match, and
// a zero byte after a sync-like pair is just what junk tends to hold. No
// encoder this program meets writes free format.
std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> bytes)
{
    BitReader fields(bytes);
    if (fields.ReadBits(11) != 0x7FF)
        return std::nullopt;
    FrameHeader header;
    header.versionBits = fields.ReadBits(2); // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    header.layerBits = fields.ReadBits(2); // 0 reserved, 1 III, 2 II, 3 I
    fields.ReadBits(1); // protection
    const unsigned bitrateIndex = fields.ReadBits(4);
    header.sampleRateIndex = fields.ReadBits(2);
    const unsigned padding = fields.ReadBits(1);
    fields.ReadBits(1); // private
    const unsigned mode = fields.ReadBits(2);
    fields.ReadBits(4); // mode extension, copyright, original
    const unsigned emphasis = fields.ReadBits(2);
    if (header.versionBits == 1 || header.layerBits == 0 || bitrateIndex == 0 ||
        bitrateIndex == 15 || header.sampleRateIndex == 3 || emphasis == 2)
        return std::nullopt;

    const bool mpeg1 = header.versionBits == 3;
    const int layer = 4 - static_cast<int>(header.layerBits);
    const std::size_t table = mpeg1 ? static_cast<std::size_t>(layer - 1) : (layer == 1 ? 3 : 4);
    const std::uint32_t bitrate = kBitrates[table][bitrateIndex - 1] * 1000u;
    const std::uint32_t divisor = mpeg1 ? 1 : (header.versionBits == 2 ? 2 : 4);
    header.sampleRate = kMpeg1SampleRates[header.sampleRateIndex] / divisor;
    header.channels = mode == 3 ? 1 : 2;

    if (layer == 1)
        header.length = (12 * bitrate / header.sampleRate + padding) * 4;
    else if (layer == 3 && !mpeg1)
        header.length = 72 * bitrate / header.sampleRate + padding;
    else
        header.length = 144 * bitrate / header.sampleRate + padding;
    return header;
}

// The whole length of the ID3v2 tag at the start of `header` (ten bytes),
// nothing when it is not the header of one.
std::optional<std::uint64_t> Id3TagLength(const std::uint8_t* header)
{
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF ||
        header[4] == 0xFF)
        return std::nullopt;
    const bool footer = (header[5] & 0x10) != 0;
    // The size is syncsafe: four bytes of seven bits, each top bit zero.
    BitReader fields(header + 6, 4);
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) {
        if (fields.ReadBits(1) != 0)
            return std::nullopt;
        size = size << 7 | fields.ReadBits(7);
    }
    return kId3HeaderSize + size + (footer ? kId3HeaderSize : 0);
}

} // namespace

std::optional<Mp3Parameters> ReadMp3Parameters(const std::string& path)
{
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return std::nullopt;
    const std::optional<std::uint64_t> fileSize = file->Size();
    if (!fileSize)
        return std::nullopt;

    std::uint64_t start = 0;
    for (int tag = 0; tag < kMaxLeadingTags; ++tag) {
        std::uint8_t header[kId3HeaderSize];
        if (file->ReadAt(start, header, sizeof header) != sizeof header)
            break;
        const std::optional<std::uint64_t> length = Id3TagLength(header);
        if (!length)
            break;
        start += *length;
    }
    if (start >= *fileSize)
        return std::nullopt;

    const std::uint64_t wanted =
        std::min<std::uint64_t>(*fileSize - start, kScanWindow + kReadAhead);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wanted));
    const std::optional<std::size_t> got = file->ReadAt(start, bytes.data(), bytes.size());
    if (!got)
        return std::nullopt;
    bytes.resize(*got);

    for (std::size_t at = 0; at < kScanWindow && at + kFrameHeaderSize <= bytes.size(); ++at) {
        const std::optional<FrameHeader> header = ParseFrameHeader(std::span(bytes).subspan(at));
        if (!header)
            continue;
        // The read covers the window and the longest frame after it, so a
        // next header missing from `bytes` is missing from the file: a
        // one-frame file, or one cut inside its first frame, still counts.
        const std::size_t next = at + header->length;
        if (next + kFrameHeaderSize <= bytes.size()) {
            const std::optional<FrameHeader> following =
                ParseFrameHeader(std::span(bytes).subspan(next));
            if (!following || !following->Agrees(*header))
                continue;
        }
        return Mp3Parameters{header->sampleRate, header->channels, 16};
    }
    return std::nullopt;
}

} // namespace wavelory
