#include "core/common/BitReader.h"
#include "core/flv/FlvReader.h"

#include <algorithm>

namespace wavelory {
namespace {

// Writers put onMetaData first; a few tags leave room for one that comes
// after a cue point or the first packets, without reading far.
constexpr int kGlanceTags = 4;
// The properties that describe a video come first in its tag; the keyframe
// tables after them are not needed.
constexpr std::uint32_t kGlanceMetadataRead = std::uint32_t{1} << 16;

} // namespace

std::optional<double> FlvGlance::Duration() const
{
    if (metadata && metadata->duration.value_or(0) > 0)
        return metadata->duration;
    if (firstTimestamp && lastTimestamp && *lastTimestamp >= *firstTimestamp)
        return (*lastTimestamp - *firstTimestamp) / 1000.0;
    return std::nullopt;
}

FlvGlance FlvReader::Glance()
{
    FlvGlance glance;
    FlvWalkOutcome outcome; // damage between the first tags changes nothing here
    std::uint64_t position = firstTag_;
    std::optional<Tag> previous;
    for (int i = 0; i < kGlanceTags && !glance.metadata; ++i) {
        const std::optional<Tag> tag = ReadTag(position, previous, outcome);
        if (!tag)
            break;
        if (!glance.firstTimestamp)
            glance.firstTimestamp = tag->timestamp;
        if (tag->type == kScriptTag) {
            if (const auto data =
                    window_.Bytes(tag->DataStart(), std::min(tag->dataSize, kGlanceMetadataRead)))
                glance.metadata = ReadFlvMetadata(*data);
        }
        previous = tag;
        position = tag->End() + 4;
    }

    // The last tag, through the size field that ends the file. A file cut
    // inside a tag ends in arbitrary bytes, so the field is believed only
    // when it leads, past the first tag, to a header of a known type whose
    // own size agrees and whose stream id is zero.
    const std::uint64_t size = window_.size();
    if (size >= firstTag_ && size - firstTag_ >= kTagHeaderSize + 4) {
        const auto field = window_.Bytes(size - 4, 4);
        const std::uint64_t tagSize = field ? BitReader(*field).ReadU32BigEndian() : 0;
        if (tagSize >= kTagHeaderSize && tagSize <= size - 4 - firstTag_) {
            if (const auto header = window_.Bytes(size - 4 - tagSize, kTagHeaderSize)) {
                BitReader fields(*header);
                const std::uint8_t type = fields.ReadU8();
                const std::uint32_t dataSize = fields.ReadU24BigEndian();
                std::uint32_t timestamp = fields.ReadU24BigEndian();
                timestamp |= std::uint32_t{fields.ReadU8()} << 24;
                const std::uint32_t streamId = fields.ReadU24BigEndian();
                const bool known = type == kAudioTag || type == kVideoTag || type == kScriptTag;
                if (known && streamId == 0 && !fields.Overran() &&
                    dataSize + kTagHeaderSize == tagSize)
                    glance.lastTimestamp = timestamp;
            }
        }
    }
    window_.Release();
    return glance;
}

} // namespace wavelory
