#include "core/transcode/FlacSink.h"

#include <algorithm>
#include <cstring>

namespace wavelory {
namespace {

// "fLaC", then the STREAMINFO's block header (type 0, 34 bytes of data).
constexpr std::size_t kStreamInfoAt = 8;
constexpr std::size_t kStreamInfoBytes = 34;
// libFLAC's start for the smallest frame: the largest the field holds.
constexpr std::uint32_t kNoFrameBytes = (1u << 24) - 1;

void PutBigEndian(std::uint8_t* at, std::uint64_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

} // namespace

FlacSink::FlacSink(File& output, WorkShare* share)
    : output_(output)
    , share_(share)
    , segments_(share)
{
}

// Tasks still pending own their segments; a thread running one finishes
// it on its own.
FlacSink::~FlacSink() = default;

bool FlacSink::Begin(const PcmFormat& format)
{
    if (state_ != State::Idle)
        return false;
    state_ = State::Failed;
    if (!blocks_.Configure(format, kBlockFrames) || !md5_.Valid())
        return false;
    settings_.channels = blocks_.Channels();
    settings_.sampleRate = format.sampleRate;
    const std::optional<std::vector<std::uint8_t>> header = FlacStreamHeader(settings_);
    // The STREAMINFO comes first, as libFLAC always writes it.
    if (!header || header->size() < kStreamInfoAt + kStreamInfoBytes ||
        std::memcmp(header->data(), "fLaC\0\0\0\x22", kStreamInfoAt) != 0)
        return false;
    std::copy_n(header->begin() + kStreamInfoAt, kStreamInfoBytes, streamInfo_.begin());
    if (!output_.Write(header->data(), header->size()))
        return false;
    // The one segment filling, the one each helper may be encoding, and one
    // more waiting so that no helper is idle while the next fills.
    maxPending_ = share_ ? share_->Helpers() + 1 : 0;
    minFrameBytes_ = kNoFrameBytes;
    state_ = State::Running;
    return true;
}

bool FlacSink::Gather(const std::int16_t* samples, std::size_t frames)
{
    const std::size_t count = frames * settings_.channels;
    md5_.AddSamples({samples, count});
    const std::size_t segmentSamples = kSegmentBlocks * kBlockFrames * settings_.channels;
    if (gathered_.capacity() == 0)
        gathered_.reserve(segmentSamples);
    gathered_.insert(gathered_.end(), samples, samples + count);
    frames_ += frames;
    if (gathered_.size() == segmentSamples)
        return StartSegment();
    return true;
}

bool FlacSink::StartSegment()
{
    auto segment = std::make_shared<FlacSegment>();
    segment->firstFrame = nextFrame_;
    const std::size_t frames = gathered_.size() / settings_.channels;
    nextFrame_ += (frames + kBlockFrames - 1) / kBlockFrames;
    segment->pcm = std::move(gathered_);
    gathered_ = {};
    segments_.Add(
        [settings = settings_, segment] { EncodeFlacSegment(settings, *segment); }, segment);
    while (segments_.size() > maxPending_) {
        if (!WriteOldest())
            return false;
    }
    return true;
}

bool FlacSink::WriteOldest()
{
    const std::shared_ptr<FlacSegment> oldest = segments_.TakeOldest();
    const FlacSegment& segment = *oldest;
    if (!segment.encoded || !output_.Write(segment.frames.data(), segment.frames.size()))
        return false;
    minFrameBytes_ = std::min(minFrameBytes_, segment.minFrameBytes);
    maxFrameBytes_ = std::max(maxFrameBytes_, segment.maxFrameBytes);
    return true;
}

bool FlacSink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ != State::Running)
        return false;
    if (!blocks_.Add(frames, [this](const std::int16_t* samples, std::size_t count) {
            return Gather(samples, count);
        })) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool FlacSink::CompleteStreamInfo()
{
    // Block sizes (as libFLAC gives them, the last block's aside), frame
    // sizes, then the rate, channels and bits, whose last four bits share a
    // byte with the length.
    std::uint8_t* const info = streamInfo_.data();
    PutBigEndian(info, kBlockFrames, 2);
    PutBigEndian(info + 2, kBlockFrames, 2);
    PutBigEndian(info + 4, minFrameBytes_, 3);
    PutBigEndian(info + 7, maxFrameBytes_, 3);
    info[13] = static_cast<std::uint8_t>((info[13] & 0xF0) | ((frames_ >> 32) & 0x0F));
    PutBigEndian(info + 14, frames_, 4);
    const std::array<std::uint8_t, 16> md5 = md5_.Finish();
    std::copy(md5.begin(), md5.end(), info + 18);
    return output_.WriteAt(kStreamInfoAt, info, kStreamInfoBytes);
}

bool FlacSink::Finish()
{
    if (state_ != State::Running)
        return false;
    state_ = State::Failed;
    if (!blocks_.Flush([this](const std::int16_t* samples, std::size_t count) {
            return Gather(samples, count);
        }))
        return false;
    if (!gathered_.empty() && !StartSegment())
        return false;
    while (!segments_.empty()) {
        if (!WriteOldest())
            return false;
    }
    // The length field holds 36 bits.
    if (frames_ >> 36 != 0 || !CompleteStreamInfo())
        return false;
    state_ = State::Finished;
    return true;
}

WrittenSound FlacSink::Written() const
{
    WrittenSound written;
    written.format = OutputFormat::Flac;
    written.sampleRate = settings_.sampleRate;
    written.channels = static_cast<std::uint16_t>(blocks_.Channels());
    written.bitsPerSample = 16;
    written.frames = frames_;
    return written;
}

} // namespace wavelory
