/*
 * Hashes bytes with a libavutil MD5 context that is made at construction and freed at destruction.
 * Finish reads the digest and restarts the sum, so one object can hash several streams in turn.
 * Without a context every call does nothing, and Finish yields sixteen zero bytes.
 */
#include "core/transcode/Md5Digest.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <bit>
#include <vector>

namespace wavelory {

Md5Digest::Md5Digest()
    : context_(av_md5_alloc())
{
    if (context_)
        av_md5_init(context_);
}

Md5Digest::~Md5Digest()
{
    av_free(context_);
}

void Md5Digest::Add(std::span<const std::uint8_t> bytes)
{
    if (context_)
        av_md5_update(context_, bytes.data(), bytes.size());
}

void Md5Digest::AddSamples(std::span<const std::int16_t> samples)
{
    if constexpr (std::endian::native == std::endian::little) {
        Add({reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()});
    } else {
        // On a big-endian host each sample is split low byte first, so 0x1234 is hashed as 0x34
        // then 0x12, the same bytes a little-endian host hashes in place.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(samples.size_bytes());
        for (const std::int16_t sample : samples) {
            const auto value = static_cast<std::uint16_t>(sample);
            bytes.push_back(static_cast<std::uint8_t>(value));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        Add(bytes);
    }
}

std::array<std::uint8_t, 16> Md5Digest::Finish()
{
    std::array<std::uint8_t, 16> digest{};
    if (context_) {
        av_md5_final(context_, digest.data());
        av_md5_init(context_);
    }
    return digest;
}

} // namespace wavelory
