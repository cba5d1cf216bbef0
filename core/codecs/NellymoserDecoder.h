#pragma once

#include "core/codecs/NellymoserNoise.h"
#include "core/codecs/NellymoserTables.h"
#include "core/common/ByteSink.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace wavelory {

// Turns a Nellymoser byte stream, fed in pieces of any length, into 16-bit
// little-endian mono samples for a sink: 256 samples per 64-byte block, at
// whatever rate the container states.
//
// Decoded blocks are gathered and handed on in runs of up to 16 KiB; the
// last of them goes out with the final Feed (or at destruction), which must
// come before the owner finishes its output.
class NellymoserDecoder {
public:
    // `output` may be null: blocks are then decoded and discarded. The noise
    // is the source's (see NellymoserNoise). Both must outlive the decoder.
    NellymoserDecoder(ByteSink* output, NellymoserNoise& noise);
    ~NellymoserDecoder();
    NellymoserDecoder(const NellymoserDecoder&) = delete;
    NellymoserDecoder& operator=(const NellymoserDecoder&) = delete;

    // Decodes every block the bytes complete and keeps the rest for the next
    // call. With `final` (once, at the end of the sound) a pending partial
    // block is padded with zeros and decoded, and everything is written out.
    // A stream with no bytes therefore yields no samples, and a final call
    // never repeats a complete block.
    void Feed(const std::uint8_t* bytes, std::size_t length, bool final);

    // True once the sink could not keep what it was given.
    bool WriteFailed() const { return output_ && output_->Failed(); }

private:
    static constexpr std::size_t kBufferedBlocks = 32;

    void DecodeBlock(const std::uint8_t* block);
    void WriteBuffered();

    ByteSink* output_;
    NellymoserNoise& noise_;
    std::array<float, nellymoser::kHalfSamples / 2> history_{};
    std::array<std::uint8_t, nellymoser::kBlockBytes> input_{};
    std::size_t inputBytes_ = 0; // of a partial block in input_
    std::array<std::int16_t, kBufferedBlocks * nellymoser::kSamplesPerBlock> samples_;
    std::size_t bufferedSamples_ = 0;
};

// A decoded value as a 16-bit sample: clipped to the 16-bit range, else
// truncated toward zero; NaN, which a block with extreme levels can give,
// becomes 0.
std::int16_t NellymoserSample(float value);

} // namespace wavelory
