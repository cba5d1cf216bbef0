#include "core/transcode/Mp3StreamDecoder.h"

#include "core/codecs/Mp3Frames.h"

#include <algorithm>
#include <mpg123.h>
#include <optional>

namespace wavelory {
namespace {

constexpr int kOutputEncoding = MPG123_ENC_SIGNED_16;
// Bytes taken from mpg123 per read: whole frames of either channel count.
constexpr std::size_t kOutputBytes = 1152 * 4 * 4;

// What a player plays of an event sound whose frames hold `heldSamples`: the
// seek samples skipped, then the declared ones. Nothing when those fields do
// not fit the frames (a negative seek, no declared sample, or more than the
// frames hold): the sound is then played whole.
struct Playback {
    std::uint64_t skip = 0;
    std::uint64_t keep = 0;
};
std::optional<Playback> PlaybackOf(const SoundPacket& packet, std::uint64_t heldSamples)
{
    const std::uint64_t declared = packet.declaredSamples.value_or(0);
    if (packet.seekSamples < 0 || declared == 0 ||
        static_cast<std::uint64_t>(packet.seekSamples) + declared > heldSamples)
        return std::nullopt;
    return Playback{static_cast<std::uint64_t>(packet.seekSamples), declared};
}

} // namespace

Mp3StreamDecoder::Mp3StreamDecoder(PcmSink& sink, bool asEventSound)
    : StreamDecoder(sink)
    , output_(kOutputBytes)
    , asEventSound_(asEventSound)
{
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) {
        ended_ = true;
        return;
    }
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every frame whole, as what is counted of a file is what its frames
    // hold; an event sound's own fields say what a player skips.
    mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // Every rate and both channel counts, so that the stream comes out at
    // its own rate and channels: with a narrower table mpg123 resamples or
    // duplicates channels without saying so.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, kOutputEncoding);
    if (mpg123_open_feed(handle_) != MPG123_OK)
        ended_ = true;
}

Mp3StreamDecoder::~Mp3StreamDecoder()
{
    if (handle_)
        mpg123_delete(handle_); // closes the stream too
}

void Mp3StreamDecoder::PlayAsEventSound(const SoundPacket& packet)
{
    Mp3FrameCounter counter;
    counter.Feed(packet.data);
    counter.Finish();
    if (counter.samples() == 0)
        return; // nothing decodes: nothing to say
    const std::optional<Playback> played = PlaybackOf(packet, counter.samples());
    if (!played) {
        Warn("the seek and sample fields of an MP3 sound do not match its frames: it is saved "
             "whole, as decoded");
        return;
    }
    skipFrames_ = played->skip;
    keepFrames_ = played->keep;
}

bool Mp3StreamDecoder::FeedPacket(const SoundPacket& packet)
{
    if (SinkFailed())
        return false;
    if (asEventSound_) {
        asEventSound_ = false;
        PlayAsEventSound(packet);
    }
    const std::span<const std::uint8_t> bytes = packet.data;
    if (ended_ || bytes.empty())
        return true;
    if (mpg123_feed(handle_, bytes.data(), bytes.size()) != MPG123_OK) {
        ended_ = true;
        return true;
    }
    return Pull();
}

bool Mp3StreamDecoder::TakeFormat()
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK ||
        encoding != kOutputEncoding || rate <= 0 || channels < 1 || channels > 2)
        return false;
    const PcmFormat format{static_cast<std::uint32_t>(rate), static_cast<unsigned>(channels), 16};
    if (locked_)
        return format == format_;
    // A stream whose later frames change rate or channels keeps the first
    // frames' format: mpg123 converts them rather than switch the output in
    // the middle of a sound.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, channels, kOutputEncoding);
    format_ = format;
    locked_ = true;
    return true;
}

bool Mp3StreamDecoder::DeliverPlayed(std::span<const std::uint8_t> bytes)
{
    const std::size_t frameBytes = format_.FrameBytes();
    std::uint64_t frames = bytes.size() / frameBytes;
    const std::uint64_t skip = std::min(skipFrames_, frames);
    skipFrames_ -= skip;
    frames -= skip;
    const std::uint64_t keep = std::min(keepFrames_, frames);
    keepFrames_ -= keep;
    return Deliver(format_,
        bytes.subspan(static_cast<std::size_t>(skip) * frameBytes,
            static_cast<std::size_t>(keep) * frameBytes));
}

bool Mp3StreamDecoder::Pull()
{
    while (!ended_) {
        size_t done = 0;
        const int result = mpg123_read(handle_, output_.data(), output_.size(), &done);
        // mpg123 gives whole frames; the last ones can come with a message.
        if (done > 0 && locked_ && !DeliverPlayed(std::span(output_.data(), done)))
            return false;
        if (result == MPG123_NEW_FORMAT) {
            ended_ = !TakeFormat();
        } else if (result == MPG123_NEED_MORE) {
            return true;
        } else if (result != MPG123_OK || done == 0) {
            ended_ = true; // a decoding error, or nothing more to come
        }
    }
    return true;
}

} // namespace wavelory
