#include "core/flv/FlvMetadata.h"

#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace wavelory {
namespace {

// AMF0 type markers.
enum Amf0Marker : std::uint8_t {
    kNumber = 0,
    kBoolean = 1,
    kString = 2,
    kObject = 3,
    kNull = 5,
    kUndefined = 6,
    kReference = 7,
    kEcmaArray = 8,
    kObjectEnd = 9,
    kStrictArray = 10,
    kDate = 11,
    kLongString = 12,
    kUnsupported = 13,
    kXmlDocument = 15,
    kTypedObject = 16,
};

constexpr std::string_view kOnMetaData = "onMetaData";

// Big-endian fields of the script data, every read checked against its end.
class Amf0Cursor {
public:
    explicit Amf0Cursor(std::span<const std::uint8_t> data)
        : data_(data)
    {
    }

    bool Skip(std::uint64_t count)
    {
        if (count > data_.size() - at_)
            return false;
        at_ += static_cast<std::size_t>(count);
        return true;
    }
    bool ReadU8(std::uint8_t& value)
    {
        std::uint32_t wide = 0;
        const bool read = ReadBigEndian(1, wide);
        value = static_cast<std::uint8_t>(wide);
        return read;
    }
    bool ReadU16(std::uint32_t& value) { return ReadBigEndian(2, value); }
    bool ReadU32(std::uint32_t& value) { return ReadBigEndian(4, value); }
    bool ReadDouble(double& value)
    {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        if (!ReadU32(high) || !ReadU32(low))
            return false;
        value = std::bit_cast<double>(std::uint64_t{high} << 32 | low);
        return true;
    }
    // A string of `length` bytes, viewed in place.
    bool ReadText(std::uint64_t length, std::string_view& text)
    {
        if (length > data_.size() - at_)
            return false;
        text = std::string_view(
            reinterpret_cast<const char*>(data_.data() + at_), static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return true;
    }
    // The end marker of an object's properties (an empty name and
    // kObjectEnd), taken when it is next.
    bool TakeObjectEnd()
    {
        if (data_.size() - at_ < 3 || data_[at_] != 0 || data_[at_ + 1] != 0 ||
            data_[at_ + 2] != kObjectEnd) {
            return false;
        }
        at_ += 3;
        return true;
    }

private:
    bool ReadBigEndian(unsigned bytes, std::uint32_t& value)
    {
        if (bytes > data_.size() - at_)
            return false;
        value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value = value << 8 | data_[at_++];
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

// Skips one value whose marker was read, with everything nested in it.
// Containers are kept on a stack of fixed size rather than by recursion;
// false at damage, an unknown marker, or nesting past the bound.
bool SkipValue(Amf0Cursor& cursor, std::uint8_t marker)
{
    struct Container {
        bool properties = false; // named values up to the end marker
        std::uint32_t valuesLeft = 0; // of a strict array
    };
    std::array<Container, kMaxFlvMetadataDepth> open{};
    std::size_t depth = 0;
    const auto push = [&](Container container) {
        if (depth == open.size())
            return false;
        open[depth++] = container;
        return true;
    };

    for (;;) {
        std::uint32_t length = 0;
        bool fine = true;
        switch (marker) {
        case kNumber:
            fine = cursor.Skip(8);
            break;
        case kBoolean:
            fine = cursor.Skip(1);
            break;
        case kString:
            fine = cursor.ReadU16(length) && cursor.Skip(length);
            break;
        case kLongString:
        case kXmlDocument:
            fine = cursor.ReadU32(length) && cursor.Skip(length);
            break;
        case kDate:
            fine = cursor.Skip(10); // milliseconds, then a time zone
            break;
        case kReference:
            fine = cursor.Skip(2);
            break;
        case kNull:
        case kUndefined:
        case kUnsupported:
            break;
        case kObject:
            fine = push({true, 0});
            break;
        case kEcmaArray: // its count is a hint; the end marker ends it
            fine = cursor.Skip(4) && push({true, 0});
            break;
        case kTypedObject:
            fine = cursor.ReadU16(length) && cursor.Skip(length) && push({true, 0});
            break;
        case kStrictArray:
            // Every value takes at least its marker, so a count larger than
            // the data ends at the data's end.
            fine = cursor.ReadU32(length) && push({false, length});
            break;
        default:
            return false;
        }
        if (!fine)
            return false;

        // The next value of the innermost open container, closing those
        // that end.
        for (;;) {
            if (depth == 0)
                return true;
            Container& container = open[depth - 1];
            if (container.properties) {
                if (cursor.TakeObjectEnd()) {
                    --depth;
                    continue;
                }
                if (!cursor.ReadU16(length) || !cursor.Skip(length))
                    return false;
            } else {
                if (container.valuesLeft == 0) {
                    --depth;
                    continue;
                }
                --container.valuesLeft;
            }
            if (!cursor.ReadU8(marker))
                return false;
            break;
        }
    }
}

// The property of the metadata a name stands for, if any.
std::optional<double>* Field(FlvMetadata& metadata, std::string_view name)
{
    if (name == "duration")
        return &metadata.duration;
    if (name == "width")
        return &metadata.width;
    if (name == "height")
        return &metadata.height;
    if (name == "framerate")
        return &metadata.frameRate;
    if (name == "videocodecid")
        return &metadata.videoCodecId;
    if (name == "audiocodecid")
        return &metadata.audioCodecId;
    return nullptr;
}

} // namespace

std::optional<FlvMetadata> ReadFlvMetadata(std::span<const std::uint8_t> data)
{
    Amf0Cursor cursor(data);
    std::uint8_t marker = 0;
    std::uint32_t length = 0;
    std::string_view name;
    if (!cursor.ReadU8(marker) || marker != kString || !cursor.ReadU16(length) ||
        !cursor.ReadText(length, name) || name != kOnMetaData) {
        return std::nullopt;
    }

    FlvMetadata metadata;
    if (!cursor.ReadU8(marker))
        return metadata;
    if (marker == kEcmaArray) {
        if (!cursor.Skip(4))
            return metadata;
    } else if (marker != kObject) {
        return metadata;
    }
    while (!cursor.TakeObjectEnd()) {
        if (!cursor.ReadU16(length) || !cursor.ReadText(length, name) || !cursor.ReadU8(marker))
            break;
        if (marker != kNumber) {
            if (!SkipValue(cursor, marker))
                break;
            continue;
        }
        double value = 0;
        if (!cursor.ReadDouble(value))
            break;
        std::optional<double>* field = Field(metadata, name);
        if (field && std::isfinite(value) && value >= 0)
            *field = value;
    }
    return metadata;
}

} // namespace wavelory
