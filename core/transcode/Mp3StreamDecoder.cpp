#include "core/transcode/Mp3StreamDecoder.h"

#include <mpg123.h>

namespace wavelory {
namespace {

constexpr int kOutputEncoding = MPG123_ENC_SIGNED_16;
// Bytes taken from mpg123 per read: whole frames of either channel count.
constexpr std::size_t kOutputBytes = 1152 * 4 * 4;

} // namespace

Mp3StreamDecoder::Mp3StreamDecoder(PcmSink& sink)
    : StreamDecoder(sink)
    , output_(kOutputBytes)
{
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) {
        ended_ = true;
        return;
    }
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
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

bool Mp3StreamDecoder::Feed(std::span<const std::uint8_t> bytes)
{
    if (SinkFailed())
        return false;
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

bool Mp3StreamDecoder::Pull()
{
    while (!ended_) {
        size_t done = 0;
        const int result = mpg123_read(handle_, output_.data(), output_.size(), &done);
        // mpg123 gives whole frames; the last ones can come with a message.
        if (done > 0 && locked_ &&
            !Deliver(format_, std::span(output_.data(), done - done % format_.FrameBytes())))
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
