#include "tests/support/FlvBuilder.h"

#include <algorithm>

namespace wavelory::test {
namespace {

void AppendBigEndian(Bytes& out, std::uint32_t value, unsigned bytes)
{
    for (unsigned i = bytes; i-- > 0;)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// `bytes` after one leading byte.
Bytes Prefixed(std::uint8_t first, const Bytes& bytes)
{
    Bytes out(1 + bytes.size());
    out[0] = first;
    std::copy(bytes.begin(), bytes.end(), out.begin() + 1);
    return out;
}

} // namespace

FlvBuilder::FlvBuilder(std::uint8_t version, std::uint32_t dataOffset)
{
    bytes_ = {'F', 'L', 'V', version, 0x05}; // audio and video present
    AppendBigEndian(bytes_, dataOffset, 4);
    bytes_.resize(dataOffset < 9 ? 9 : dataOffset, 0);
    AppendBigEndian(bytes_, 0, 4);
}

FlvBuilder& FlvBuilder::Tag(std::uint8_t type, const Bytes& data)
{
    bytes_.push_back(type);
    AppendBigEndian(bytes_, static_cast<std::uint32_t>(data.size()), 3);
    AppendBigEndian(bytes_, timestamp_ & 0xFFFFFF, 3);
    bytes_.push_back(static_cast<std::uint8_t>(timestamp_ >> 24));
    AppendBigEndian(bytes_, 0, 3); // stream id
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    AppendBigEndian(bytes_, static_cast<std::uint32_t>(11 + data.size()), 4);
    timestamp_ += 23;
    return *this;
}

FlvBuilder& FlvBuilder::Audio(SoundFormat format, const Bytes& payload)
{
    return Tag(kFlvAudio, Prefixed(format.Byte(), payload));
}

FlvBuilder& FlvBuilder::AacSequenceHeader(const Bytes& config)
{
    return Audio({kFlvCodecAac, 3, true, true}, Prefixed(0, config));
}

FlvBuilder& FlvBuilder::AacRaw(const Bytes& frame)
{
    return Audio({kFlvCodecAac, 3, true, true}, Prefixed(1, frame));
}

FlvBuilder& FlvBuilder::Video(std::size_t size)
{
    return Tag(kFlvVideo, Bytes(size, 0x17));
}

FlvBuilder& FlvBuilder::Raw(const Bytes& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

} // namespace wavelory::test
