/*
 * Assembles FLV files for tests as chained calls on a FlvBuilder. The constructor writes the file
 * header and the first previous-tag-size field. Each Tag appends a tag with its trailing size
 * field and advances a shared timestamp by 23, unless At sets it. The Amf0 functions build the
 * script-data values that OnMetaData wraps.
 */
#include "tests/support/FlvBuilder.h"

#include <algorithm>
#include <bit>

namespace wavelory::test {
namespace {

void AppendBigEndian(Bytes& out, std::uint32_t value, unsigned bytes)
{
    // Writes the lowest `bytes` bytes of value, most significant first. Higher bytes are dropped.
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
    // The 4-byte data offset follows this prefix, and the header is padded with zeros out to that
    // offset.
    bytes_ = {'F', 'L', 'V', version, 0x05}; // audio and video present
    AppendBigEndian(bytes_, dataOffset, 4);
    // An offset below 9 is still written as stated, but the header stays at its 9 bytes.
    bytes_.resize(dataOffset < 9 ? 9 : dataOffset, 0);
    AppendBigEndian(bytes_, 0, 4);
}

FlvBuilder& FlvBuilder::Tag(std::uint8_t type, const Bytes& data)
{
    bytes_.push_back(type);
    AppendBigEndian(bytes_, static_cast<std::uint32_t>(data.size()), 3);
    // The timestamp's low 24 bits come first, then its top 8 bits in a byte of their own.
    AppendBigEndian(bytes_, timestamp_ & 0xFFFFFF, 3);
    bytes_.push_back(static_cast<std::uint8_t>(timestamp_ >> 24));
    AppendBigEndian(bytes_, 0, 3); // stream id
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    // Each tag is followed by its total size, an 11-byte tag header plus the data, so a 4-byte
    // payload is followed by 15.
    AppendBigEndian(bytes_, static_cast<std::uint32_t>(11 + data.size()), 4);
    timestamp_ += 23;
    return *this;
}

FlvBuilder& FlvBuilder::Audio(SoundFormat format, const Bytes& payload)
{
    // The sound format byte comes before the payload.
    return Tag(kFlvAudio, Prefixed(format.Byte(), payload));
}

FlvBuilder& FlvBuilder::AacSequenceHeader(const Bytes& config)
{
    // An AAC packet type of 0 marks the sequence header and 1 a raw frame.
    return Audio({kFlvCodecAac, 3, true, true}, Prefixed(0, config));
}

FlvBuilder& FlvBuilder::AacRaw(const Bytes& frame)
{
    return Audio({kFlvCodecAac, 3, true, true}, Prefixed(1, frame));
}

FlvBuilder& FlvBuilder::Video(std::size_t size)
{
    // A video tag of `size` bytes, all the same filler value.
    return Tag(kFlvVideo, Bytes(size, 0x17));
}

FlvBuilder& FlvBuilder::Raw(const Bytes& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

FlvBuilder& FlvBuilder::At(std::uint32_t timestamp)
{
    timestamp_ = timestamp;
    return *this;
}

FlvBuilder& FlvBuilder::SizeField(std::uint32_t size)
{
    // The bytes always end with a size field (the header's first one at
    // least): it is written over in place.
    Bytes field;
    AppendBigEndian(field, size, 4);
    // Overwrites the last 4 bytes, whichever size field that is.
    std::copy(field.begin(), field.end(), bytes_.end() - 4);
    return *this;
}

Bytes Amf0Number(double value)
{
    // Marker 0, then the double's bits, high word first.
    Bytes bytes{0};
    const auto bits = std::bit_cast<std::uint64_t>(value);
    AppendBigEndian(bytes, static_cast<std::uint32_t>(bits >> 32), 4);
    AppendBigEndian(bytes, static_cast<std::uint32_t>(bits), 4);
    return bytes;
}

Bytes Amf0String(std::string_view text)
{
    Bytes bytes{2};
    // Marker 2 and a 2-byte length, so text longer than 65535 bytes has its length truncated.
    AppendBigEndian(bytes, static_cast<std::uint32_t>(text.size()), 2);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes Amf0Property(std::string_view name, const Bytes& value)
{
    Bytes bytes;
    AppendBigEndian(bytes, static_cast<std::uint32_t>(name.size()), 2);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

Bytes Amf0Object(const std::vector<Bytes>& properties)
{
    Bytes bytes = Joined(properties);
    bytes.insert(bytes.begin(), 3);
    // An empty name followed by the end marker closes the object.
    bytes.insert(bytes.end(), {0, 0, 9});
    return bytes;
}

Bytes Amf0EcmaArray(const std::vector<Bytes>& properties, std::uint32_t count)
{
    Bytes bytes{8};
    AppendBigEndian(bytes, count, 4);
    const Bytes object = Amf0Object(properties);
    // An ECMA array is marker 8, a count that need not match the properties, then the object's
    // body and end without its marker.
    bytes.insert(bytes.end(), object.begin() + 1, object.end());
    return bytes;
}

Bytes OnMetaData(const std::vector<Bytes>& properties)
{
    return Joined({Amf0String("onMetaData"),
        Amf0EcmaArray(properties, static_cast<std::uint32_t>(properties.size()))});
}

} // namespace wavelory::test
