#include "core/codecs/Mp3Frames.h"

#include "core/common/BitReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wavelory {
namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kId3v1TagSize = 128;
// How much junk mpg123 searches for a first frame, and for the next frame
// once it decodes, before it gives up on the stream.
constexpr std::uint32_t kStartJunkLimit = 65536;
constexpr std::uint32_t kJunkLimit = 1024;
// Decided bytes kept at the front of the held ones before they are dropped,
// so that dropping costs little per byte. The held bytes are at most these
// and a decision's: the longest frame (MPEG 2.5 layer II at 160 kbit/s and
// 8000 Hz, 2881 bytes) and the header after it.
constexpr std::size_t kHeldSlack = 4096;

// kbit/s by bitrate index 1 to 14.
constexpr std::array<std::array<std::uint16_t, 14>, 5> kBitrates = {{
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1 layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}, // MPEG 1 layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, // MPEG 1 layer III
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // MPEG 2/2.5 layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}, // MPEG 2/2.5 layers II, III
}};
constexpr std::array<std::uint32_t, 3> kMpeg1SampleRates = {44100, 48000, 32000};

constexpr std::uint32_t kId3Id = 0x494433; // "ID3"
constexpr std::uint32_t kXingId = 0x58696E67; // "Xing"
constexpr std::uint32_t kInfoId = 0x496E666F; // "Info"

// Whether `bytes` begin as `marker` does, as far as they go.
bool StartsLike(std::span<const std::uint8_t> bytes, const char* marker)
{
    const std::size_t size = std::min(bytes.size(), std::strlen(marker));
    return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), marker);
}

} // namespace

unsigned Mp3Layer3Bitrate(bool mpeg1, unsigned bitrateIndex)
{
    if (bitrateIndex == 0 || bitrateIndex > kBitrates[0].size())
        return 0;
    return kBitrates[mpeg1 ? 2 : 4][bitrateIndex - 1];
}

// mpg123 takes the tag where the side information ends (whether or not a
// checksum follows the header) and only when the side information is empty
// past its first two bytes.
bool IsXingOrInfoFrame(std::span<const std::uint8_t> frame, const Mp3FrameHeader& header)
{
    if (header.layer != 3)
        return false;
    const std::size_t sideInfo =
        header.version == 1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    BitReader fields(frame);
    fields.SkipBytes(kHeaderSize + 2);
    const std::span<const std::uint8_t> restOfSideInfo = fields.ReadChunk(sideInfo - 2).Remaining();
    const std::uint32_t id = fields.ReadU32BigEndian();
    if (fields.Overran() ||
        std::any_of(restOfSideInfo.begin(), restOfSideInfo.end(),
            [](std::uint8_t byte) { return byte != 0; }))
        return false;
    return id == kXingId || id == kInfoId;
}

std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const std::uint8_t> bytes)
{
    BitReader fields(bytes);
    if (fields.ReadBits(11) != 0x7FF)
        return std::nullopt;
    const unsigned versionBits = fields.ReadBits(2); // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const unsigned layerBits = fields.ReadBits(2); // 0 reserved, 1 III, 2 II, 3 I
    fields.ReadBits(1); // protection
    const unsigned bitrateIndex = fields.ReadBits(4);
    const unsigned sampleRateIndex = fields.ReadBits(2);
    const unsigned padding = fields.ReadBits(1);
    fields.ReadBits(1); // private
    const unsigned mode = fields.ReadBits(2);
    fields.ReadBits(4); // mode extension, copyright, original
    const unsigned emphasis = fields.ReadBits(2);
    // Free format (bitrate index 0) is refused: its frame length is not in
    // the header, so the following frame cannot be found to confirm the
    // match, and a zero byte after a sync-like pair is just what junk tends
    // to hold. No encoder this program meets writes free format.
    if (fields.Overran() || versionBits == 1 || layerBits == 0 || bitrateIndex == 0 ||
        bitrateIndex == 15 || sampleRateIndex == 3 || emphasis == 2)
        return std::nullopt;

    Mp3FrameHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header.layer = 4 - layerBits;
    const bool mpeg1 = header.version == 1;
    const std::size_t table = mpeg1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    header.bitrate = kBitrates[table][bitrateIndex - 1];
    header.sampleRate = kMpeg1SampleRates[sampleRateIndex] /
        (mpeg1                        ? 1
                : header.version == 2 ? 2
                                      : 4);
    header.channels = mode == 3 ? 1 : 2;

    const std::uint32_t bitsPerSecond = header.bitrate * 1000;
    if (header.layer == 1) {
        header.samplesPerFrame = 384;
        header.length = (12 * bitsPerSecond / header.sampleRate + padding) * 4;
    } else if (header.layer == 3 && !mpeg1) {
        header.samplesPerFrame = 576;
        header.length = 72 * bitsPerSecond / header.sampleRate + padding;
    } else {
        header.samplesPerFrame = 1152;
        header.length = 144 * bitsPerSecond / header.sampleRate + padding;
    }
    return header;
}

std::optional<std::uint64_t> Id3v2TagLength(std::span<const std::uint8_t> bytes)
{
    BitReader fields(bytes);
    const std::uint32_t id = fields.ReadU24BigEndian();
    const std::uint8_t major = fields.ReadU8();
    const std::uint8_t revision = fields.ReadU8();
    const bool footer = (fields.ReadU8() & 0x10) != 0;
    // The size is syncsafe: four bytes of seven bits, each top bit zero.
    std::uint64_t size = 0;
    bool syncsafe = true;
    for (int i = 0; i < 4; ++i) {
        syncsafe = syncsafe && fields.ReadBits(1) == 0;
        size = size << 7 | fields.ReadBits(7);
    }
    if (fields.Overran() || id != kId3Id || major == 0xFF || revision == 0xFF || !syncsafe)
        return std::nullopt;
    return kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
}

void Mp3FrameCounter::Feed(std::span<const std::uint8_t> bytes)
{
    while (state_ != State::Stopped) {
        if (toPass_ > 0) {
            const auto fromHeld = static_cast<std::size_t>(
                std::min<std::uint64_t>(toPass_, held_.size() - heldStart_));
            heldStart_ += fromHeld;
            toPass_ -= fromHeld;
            const auto fromBytes =
                static_cast<std::size_t>(std::min<std::uint64_t>(toPass_, bytes.size()));
            bytes = bytes.subspan(fromBytes);
            toPass_ -= fromBytes;
            if (toPass_ > 0)
                return;
            CountPassedFrame();
            continue;
        }
        if (heldStart_ == held_.size()) {
            held_.clear();
            heldStart_ = 0;
        }
        if (held_.empty()) {
            if (bytes.empty())
                return;
            if (Decide(bytes))
                continue;
            // Fewer than a decision needs: keep them for the rest.
            held_.assign(bytes.begin(), bytes.end());
            return;
        }
        const std::span<const std::uint8_t> held(
            held_.data() + heldStart_, held_.size() - heldStart_);
        if (Decide(held))
            continue;
        if (bytes.empty())
            return;
        if (heldStart_ >= kHeldSlack) {
            held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(heldStart_));
            heldStart_ = 0;
        }
        const std::size_t more = std::min(wanted_ - held.size(), bytes.size());
        held_.insert(held_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(more));
        bytes = bytes.subspan(more);
    }
}

void Mp3FrameCounter::Finish()
{
    state_ = State::Stopped;
    passing_.reset();
    toPass_ = 0;
    held_ = {};
    heldStart_ = 0;
}

bool Mp3FrameCounter::Decide(std::span<const std::uint8_t> bytes)
{
    if (state_ == State::Start)
        return DecideAtStart(bytes);
    if (state_ == State::Synced) {
        // Tags between frames, such as those of files joined end to end.
        if (const std::optional<bool> tag = PassId3v2(bytes))
            return *tag;
        if (StartsLike(bytes, "TAG")) {
            if (bytes.size() < 3)
                return Want(3);
            Pass(kId3v1TagSize, nullptr);
            return true;
        }
        if (bytes.size() < kHeaderSize)
            return Want(kHeaderSize);
        if (const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(bytes)) {
            Pass(header->length, &*header);
            return true;
        }
        state_ = State::Searching;
        junk_ = 0;
    }
    // Once frames decode, the first header past junk is taken as it is.
    if (bytes.size() < kHeaderSize)
        return Want(kHeaderSize);
    if (const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(bytes)) {
        state_ = State::Synced;
        Pass(header->length, &*header);
        return true;
    }
    SkipJunkByte(kJunkLimit);
    return true;
}

bool Mp3FrameCounter::DecideAtStart(std::span<const std::uint8_t> bytes)
{
    if (atTag_) {
        if (const std::optional<bool> tag = PassId3v2(bytes))
            return *tag;
        atTag_ = false;
    }
    if (bytes.size() < kHeaderSize)
        return Want(kHeaderSize);
    const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(bytes);
    if (!header) {
        SkipJunkByte(kStartJunkLimit);
        return true;
    }
    // A header-like run of bytes is a frame only when the next header is
    // there and agrees. A run that fails is not counted as junk skipped.
    if (bytes.size() < header->length + kHeaderSize)
        return Want(header->length + kHeaderSize);
    const std::optional<Mp3FrameHeader> next = ParseMp3FrameHeader(bytes.subspan(header->length));
    if (!next || !header->Agrees(*next)) {
        Pass(1, nullptr);
        return true;
    }
    state_ = State::Synced;
    Pass(header->length,
        IsXingOrInfoFrame(bytes.first(header->length), *header) ? nullptr : &*header);
    return true;
}

bool Mp3FrameCounter::Want(std::size_t count)
{
    wanted_ = count;
    return false;
}

void Mp3FrameCounter::SkipJunkByte(std::uint32_t limit)
{
    Pass(1, nullptr);
    if (++junk_ >= limit)
        state_ = State::Stopped;
}

std::optional<bool> Mp3FrameCounter::PassId3v2(std::span<const std::uint8_t> bytes)
{
    if (!StartsLike(bytes, "ID3"))
        return std::nullopt;
    if (bytes.size() < kId3v2HeaderSize)
        return Want(kId3v2HeaderSize);
    const std::optional<std::uint64_t> tag = Id3v2TagLength(bytes);
    if (!tag)
        return std::nullopt;
    Pass(*tag, nullptr);
    return true;
}

void Mp3FrameCounter::Pass(std::uint64_t count, const Mp3FrameHeader* frame)
{
    toPass_ = count;
    passing_.reset();
    if (frame)
        passing_ = *frame;
}

void Mp3FrameCounter::CountPassedFrame()
{
    if (!passing_)
        return;
    if (frames_ == 0) {
        sampleRate_ = passing_->sampleRate;
        channels_ = passing_->channels;
    }
    ++frames_;
    samples_ += passing_->samplesPerFrame;
    passing_.reset();
}

} // namespace wavelory
