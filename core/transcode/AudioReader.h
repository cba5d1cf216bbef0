#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wavelory {

// A source of PCM blocks read from an audio file, for the transcoders.
// Blocks are planar: Read splits the decoded frames into a left and a right
// buffer. Length and position count bytes of the decoder's own output (every
// channel, interleaved), which is the unit of transcoding progress.
class AudioReader {
public:
    // Frames in the largest block Read delivers.
    static constexpr std::size_t kBlockFrames = 1152;

    virtual ~AudioReader() = default;

    // Releases the open stream; the properties stay readable until the next
    // Open.
    virtual void Close() = 0;
    // True when the file was opened and decodes to a non-empty stream.
    virtual bool Open(const std::string& path) = 0;
    // Delivers the next block: at most kBlockFrames frames, samples of
    // GetBitsPerSample() bits (16-bit signed, or 8-bit unsigned centred at
    // 128). Each buffer holds kBlockFrames samples; `right` is untouched,
    // and may be null, when GetChannels() is 1. Returns the frames
    // delivered, 0 at the end of the stream or on a decoding error.
    virtual std::size_t Read(void* left, void* right) = 0;

    std::uint64_t GetLength() const { return length_; }
    virtual std::uint64_t GetPosition() const { return position_; }
    // Whole seconds, truncated.
    std::int32_t GetDuration() const { return duration_; }
    // Channels as the decoder delivers them; may exceed 2.
    std::int32_t GetChannelCount() const { return channelCount_; }
    // Channels that Read delivers: 1 below two decoded channels, else 2.
    std::int32_t GetChannels() const { return channels_; }
    std::int32_t GetSampleRate() const { return sampleRate_; }
    // 8 or 16.
    std::int32_t GetBitsPerSample() const { return bitsPerSample_; }

protected:
    // Every property back to 0.
    void Reset();

    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    std::int32_t duration_ = 0;
    std::int32_t sampleRate_ = 0;
    std::int32_t channelCount_ = 0;
    std::int32_t channels_ = 0;
    std::int32_t bitsPerSample_ = 0;
    std::int32_t bytesPerSample_ = 0;
};

} // namespace wavelory
