#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wavelory {

// What a decoder delivers, fixed when it opens.
struct DecodedFormat {
    std::uint32_t sampleRate = 0;
    unsigned channelCount = 0; // interleaved in the output, 1 or more
    unsigned bitsPerSample = 16; // 16: signed; 8: unsigned, centred at 128
    // Total bytes of output (every channel), exact.
    std::uint64_t length = 0;
};

// One decoding library behind DecodedAudioSource: turns one file into
// interleaved PCM of a fixed format.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    const DecodedFormat& Format() const { return format_; }
    // Bytes of output delivered so far.
    std::uint64_t Position() const { return position_; }

    // Decodes up to `maxFrames` frames of every channel into `out`.
    // Returns the frames written; 0 at the end of the stream or when
    // decoding fails, and from then on.
    std::size_t Decode(void* out, std::size_t maxFrames)
    {
        const std::size_t frames = DecodeFrames(out, maxFrames);
        position_ += std::uint64_t{frames} * format_.channelCount * (format_.bitsPerSample / 8);
        return frames;
    }

protected:
    virtual std::size_t DecodeFrames(void* out, std::size_t maxFrames) = 0;

    DecodedFormat format_;

private:
    std::uint64_t position_ = 0;
};

// Each opens `path` for its own format; nothing when the file is not of it,
// cannot be read, or its first frame does not decode.
std::unique_ptr<AudioDecoder> OpenMp3Decoder(const std::string& path);
std::unique_ptr<AudioDecoder> OpenAacDecoder(const std::string& path);
std::unique_ptr<AudioDecoder> OpenWavDecoder(const std::string& path);

} // namespace wavelory
