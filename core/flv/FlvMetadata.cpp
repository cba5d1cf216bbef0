#include "core/flv/FlvMetadata.h"

#include "core/common/BitReader.h"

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

// The end marker of an object's properties (an empty name and kObjectEnd),
// taken when it is next.
bool TakeObjectEnd(BitReader& cursor)
{
    BitReader ahead = cursor;
    if (ahead.ReadU24BigEndian() != kObjectEnd || ahead.Overran())
        return false;
    cursor = ahead;
    return true;
}

// A string of `length` bytes, viewed in place; cut short where the data ends,
// which overruns `cursor`.
std::string_view ReadText(BitReader& cursor, std::uint64_t length)
{
    const std::span<const std::uint8_t> bytes = cursor.ReadChunk(length).Remaining();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Skips one value whose marker was read, with everything nested in it.
// Containers are kept on a stack of fixed size rather than by recursion;
// false at damage, an unknown marker, or nesting past the bound.
bool SkipValue(BitReader& cursor, std::uint8_t marker)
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
        bool fine = true;
        switch (marker) {
        case kNumber:
            cursor.SkipBytes(8);
            break;
        case kBoolean:
            cursor.SkipBytes(1);
            break;
        case kString:
            cursor.SkipBytes(cursor.ReadU16BigEndian());
            break;
        case kLongString:
        case kXmlDocument:
            cursor.SkipBytes(cursor.ReadU32BigEndian());
            break;
        case kDate:
            cursor.SkipBytes(10); // milliseconds, then a time zone
            break;
        case kReference:
            cursor.SkipBytes(2);
            break;
        case kNull:
        case kUndefined:
        case kUnsupported:
            break;
        case kObject:
            fine = push({true, 0});
            break;
        case kEcmaArray: // its count is a hint; the end marker ends it
            cursor.SkipBytes(4);
            fine = push({true, 0});
            break;
        case kTypedObject:
            cursor.SkipBytes(cursor.ReadU16BigEndian());
            fine = push({true, 0});
            break;
        case kStrictArray:
            // Every value takes at least its marker, so a count larger than
            // the data ends at the data's end.
            fine = push({false, cursor.ReadU32BigEndian()});
            break;
        default:
            return false;
        }
        if (!fine || cursor.Overran())
            return false;

        // The next value of the innermost open container, closing those
        // that end.
        for (;;) {
            if (depth == 0)
                return true;
            Container& container = open[depth - 1];
            if (container.properties) {
                if (TakeObjectEnd(cursor)) {
                    --depth;
                    continue;
                }
                cursor.SkipBytes(cursor.ReadU16BigEndian()); // the name
            } else {
                if (container.valuesLeft == 0) {
                    --depth;
                    continue;
                }
                --container.valuesLeft;
            }
            marker = cursor.ReadU8();
            if (cursor.Overran())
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
    BitReader cursor(data);
    const std::uint8_t nameMarker = cursor.ReadU8();
    const std::string_view name = ReadText(cursor, cursor.ReadU16BigEndian());
    if (cursor.Overran() || nameMarker != kString || name != kOnMetaData)
        return std::nullopt;

    FlvMetadata metadata;
    const std::uint8_t marker = cursor.ReadU8();
    if (marker == kEcmaArray)
        cursor.SkipBytes(4);
    else if (marker != kObject)
        return metadata;
    if (cursor.Overran())
        return metadata;
    while (!TakeObjectEnd(cursor)) {
        const std::string_view property = ReadText(cursor, cursor.ReadU16BigEndian());
        const std::uint8_t valueMarker = cursor.ReadU8();
        if (cursor.Overran())
            break;
        if (valueMarker != kNumber) {
            if (!SkipValue(cursor, valueMarker))
                break;
            continue;
        }
        const double value = std::bit_cast<double>(cursor.ReadU64BigEndian());
        if (cursor.Overran())
            break;
        std::optional<double>* field = Field(metadata, property);
        if (field && std::isfinite(value) && value >= 0)
            *field = value;
    }
    return metadata;
}

} // namespace wavelory
