#pragma once

#include "tests/support/LittleEndian.h"
#include "tests/support/SwfBuilder.h"

#include <cstdint>
#include <string_view>

namespace wavelory::test {

enum FlvTagType : std::uint8_t {
    kFlvAudio = 8,
    kFlvVideo = 9,
    kFlvScript = 18,
};

// An FLV file built tag by tag: the 9-byte header (or a longer one when the
// data offset says so), the first previous-tag-size field, then each tag
// with its 11-byte header and its trailing size field. Big-endian, as FLV
// files are.
class FlvBuilder {
public:
    explicit FlvBuilder(std::uint8_t version = 1, std::uint32_t dataOffset = 9);

    FlvBuilder& Tag(std::uint8_t type, const Bytes& data);
    // An audio tag: the sound-information byte, then `payload`.
    FlvBuilder& Audio(SoundFormat format, const Bytes& payload);
    // AAC packets: the information byte for AAC, the packet type, the bytes.
    FlvBuilder& AacSequenceHeader(const Bytes& config);
    FlvBuilder& AacRaw(const Bytes& frame);
    FlvBuilder& Video(std::size_t size);
    FlvBuilder& Raw(const Bytes& bytes);
    // The next tag's timestamp in milliseconds (the builder otherwise counts
    // 23 more for each tag); above 24 bits it takes the extended byte.
    FlvBuilder& At(std::uint32_t timestamp);
    // Replaces the size field after the last tag.
    FlvBuilder& SizeField(std::uint32_t size);

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::uint32_t timestamp_ = 0;
};

inline constexpr std::uint8_t kFlvCodecAac = 10;

// AMF0 values, as script tags hold them.
Bytes Amf0Number(double value);
Bytes Amf0String(std::string_view text);
// A name and its value, as objects and ECMA arrays list them.
Bytes Amf0Property(std::string_view name, const Bytes& value);
// The properties, then the end marker.
Bytes Amf0Object(const std::vector<Bytes>& properties);
// The count, which readers must not trust, then the same as an object.
Bytes Amf0EcmaArray(const std::vector<Bytes>& properties, std::uint32_t count);
// An onMetaData script tag's data: the name, then an ECMA array.
Bytes OnMetaData(const std::vector<Bytes>& properties);

} // namespace wavelory::test
