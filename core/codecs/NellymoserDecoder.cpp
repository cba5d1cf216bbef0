/*
 * Feed first completes any partial block held in input_, then decodes whole blocks straight from
 * the caller's bytes and keeps the tail; each decoded block's samples are clipped into samples_
 * and written to the sink when 32 blocks fill it, on the final Feed, or at destruction. History
 * and noise carry over from block to block, so blocks must be fed in stream order.
 */
#include "core/codecs/NellymoserDecoder.h"

#include "core/codecs/NellymoserBlockDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace wavelory {

// Samples go to the sink straight from memory.
static_assert(std::endian::native == std::endian::little);

using nellymoser::kBlockBytes;
using nellymoser::kSamplesPerBlock;

std::int16_t NellymoserSample(float value)
{
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    if (std::isnan(value))
        return 0;
    return static_cast<std::int16_t>(value);
}

NellymoserDecoder::NellymoserDecoder(ByteSink* output, NellymoserNoise& noise)
    : output_(output)
    , noise_(noise)
{
}

NellymoserDecoder::~NellymoserDecoder()
{
    WriteBuffered();
}

void NellymoserDecoder::Feed(const std::uint8_t* bytes, std::size_t length, bool final)
{
    if (inputBytes_ > 0 && length > 0) {
        // With 40 bytes held and 100 given, 24 complete the block, one whole block decodes from
        // the remaining 76, and 12 are kept.
        const std::size_t taken = std::min(length, kBlockBytes - inputBytes_);
        std::memcpy(input_.data() + inputBytes_, bytes, taken);
        inputBytes_ += taken;
        bytes += taken;
        length -= taken;
        if (inputBytes_ == kBlockBytes) {
            DecodeBlock(input_.data());
            inputBytes_ = 0;
        }
    }
    // Whole blocks decode straight from the caller's bytes.
    for (; length >= kBlockBytes; bytes += kBlockBytes, length -= kBlockBytes)
        DecodeBlock(bytes);
    if (length > 0) {
        std::memcpy(input_.data(), bytes, length);
        inputBytes_ = length;
    }

    if (final) {
        if (inputBytes_ > 0) {
            std::fill(input_.begin() + static_cast<std::ptrdiff_t>(inputBytes_), input_.end(), 0);
            DecodeBlock(input_.data());
            inputBytes_ = 0;
        }
        WriteBuffered();
    }
}

void NellymoserDecoder::DecodeBlock(const std::uint8_t* block)
{
    float results[kSamplesPerBlock];
    nellymoser::DecodeBlock(block, history_.data(), results, noise_);
    // Decoding still runs without a sink, so history and noise advance as they would with one.
    if (!output_)
        return;
    std::int16_t* samples = samples_.data() + bufferedSamples_;
    for (std::size_t i = 0; i < kSamplesPerBlock; ++i)
        samples[i] = NellymoserSample(results[i]);
    bufferedSamples_ += kSamplesPerBlock;
    // The buffer holds a whole number of blocks, so it reaches exactly full.
    if (bufferedSamples_ == samples_.size())
        WriteBuffered();
}

void NellymoserDecoder::WriteBuffered()
{
    if (bufferedSamples_ == 0)
        return;
    output_->Append({reinterpret_cast<const std::uint8_t*>(samples_.data()),
        bufferedSamples_ * sizeof(std::int16_t)});
    bufferedSamples_ = 0;
}

} // namespace wavelory
