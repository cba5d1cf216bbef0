#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct AVMD5;

namespace wavelory {

// An MD5 summed piece by piece, through libavutil.
class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    // False when the context could not be made; every call is then a no-op.
    bool Valid() const { return context_ != nullptr; }
    void Add(std::span<const std::uint8_t> bytes);
    // 16-bit samples as little-endian bytes, as FLAC sums its signal.
    void AddSamples(std::span<const std::int16_t> samples);
    // The digest of everything added; the sum starts over afterwards.
    std::array<std::uint8_t, 16> Finish();

private:
    AVMD5* context_ = nullptr;
};

} // namespace wavelory
