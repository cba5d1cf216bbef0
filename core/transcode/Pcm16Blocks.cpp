/*
 * Configure sets the block layout, and Convert writes input frames into it as 16-bit samples of at
 * most two channels, starting after the frames already filled.
 */
#include "core/transcode/Pcm16Blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wavelory {

// 16-bit input is copied as it comes: little-endian, like the machine.
static_assert(std::endian::native == std::endian::little);

bool Pcm16Blocks::Configure(const PcmFormat& format, std::size_t blockFrames)
{
    if (format.sampleRate == 0 || format.channels == 0 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || blockFrames == 0)
        return false;
    format_ = format;
    channels_ = std::min(format.channels, 2u);
    blockFrames_ = blockFrames;
    filled_ = 0;
    // Resetting filled_ to 0 drops any partial block an earlier configuration left.
    block_.assign(blockFrames * channels_, 0);
    return true;
}

void Pcm16Blocks::Convert(const std::uint8_t* in, std::size_t count)
{
    std::int16_t* out = block_.data() + filled_ * channels_;
    const std::size_t inBytes = format_.FrameBytes();
    if (format_.bitsPerSample == 16) {
        if (format_.channels == channels_) {
            std::memcpy(out, in, count * inBytes);
            return;
        }
        // Of more than two 16-bit channels, the first two samples of each frame are copied and the
        // rest are skipped.
        for (std::size_t i = 0; i < count; ++i, in += inBytes, out += 2)
            std::memcpy(out, in, 2 * sizeof(std::int16_t));
        return;
    }
    // 8-bit unsigned samples are widened around 0: 0 gives -32768, 128 gives 0, and 255 gives
    // 32512.
    for (std::size_t i = 0; i < count; ++i, in += inBytes)
        for (unsigned c = 0; c < channels_; ++c)
            *out++ = static_cast<std::int16_t>((in[c] - 128) * 256);
}

} // namespace wavelory
