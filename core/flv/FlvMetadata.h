#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace wavelory {

// The properties of a video's onMetaData script tag that describe it. Each
// is there only when the tag holds it as a finite, non-negative number.
struct FlvMetadata {
    std::optional<double> duration; // seconds
    std::optional<double> width; // pixels
    std::optional<double> height;
    std::optional<double> frameRate; // frames per second
    std::optional<double> videoCodecId;
    std::optional<double> audioCodecId;

    bool operator==(const FlvMetadata&) const = default;
};

// Reads a script tag's data: the AMF0 string "onMetaData", then an ECMA
// array or an object of properties. Nothing when the data does not start
// with that name. The properties met before damage, a value of a type AMF0
// does not define, or values nested deeper than kMaxFlvMetadataDepth are
// kept; reading stops there. Declared counts are never trusted.
std::optional<FlvMetadata> ReadFlvMetadata(std::span<const std::uint8_t> data);

// Objects and arrays nested inside a property's value, at most.
inline constexpr unsigned kMaxFlvMetadataDepth = 16;

} // namespace wavelory
