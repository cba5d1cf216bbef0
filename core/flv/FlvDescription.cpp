/*
 * Gathers what an FLV video holds for showing. FlvReader::Describe walks the tags from the first
 * one. It takes the audio flags from the first non-empty audio tag, the video codec from the first
 * non-empty video tag and the metadata from a script tag, and it tracks the latest audio timestamp
 * as it goes. It stops early once audio, video and a positive metadata duration are all known, so
 * it often reads only the file's start. Two helpers turn a codec into a readable name and an audio
 * format into its effective rate.
 */
#include "core/flv/FlvDescription.h"

#include "core/common/BitReader.h"
#include "core/flv/FlvReader.h"

#include <algorithm>
#include <array>

namespace wavelory {
namespace {

// The properties that describe a video come first; the keyframe tables
// after them may be long and are not needed.
constexpr std::uint32_t kMaxMetadataRead = 1 << 20;
// The first byte of a video tag; the codec FourCC follows it when its top
// bit marks an extended header.
constexpr std::uint8_t kExtendedVideoHeader = 0x80;
// One flags byte followed by a four-byte FourCC.
constexpr std::uint32_t kVideoHeaderWithFourCc = 5;

// Packs the four characters big-endian with the first one in the top byte, so "avc1" gives
// 0x61766331.
constexpr std::uint32_t FourCc(const char (&text)[5])
{
    return std::uint32_t{static_cast<std::uint8_t>(text[0])} << 24 |
        std::uint32_t{static_cast<std::uint8_t>(text[1])} << 16 |
        std::uint32_t{static_cast<std::uint8_t>(text[2])} << 8 |
        std::uint32_t{static_cast<std::uint8_t>(text[3])};
}

} // namespace

std::string FlvVideoCodecName(const FlvVideoCodec& codec)
{
    // A nonzero FourCC comes from an extended header and takes precedence over the 4-bit id.
    if (codec.fourCc != 0) {
        struct Named {
            std::uint32_t fourCc;
            const char* name;
        };
        static constexpr std::array<Named, 5> kNames = {{
            {FourCc("avc1"), "AVC/H.264"},
            {FourCc("hvc1"), "HEVC/H.265"},
            {FourCc("av01"), "AV1"},
            {FourCc("vp09"), "VP9"},
            {FourCc("vp08"), "VP8"},
        }};
        for (const Named& named : kNames) {
            if (named.fourCc == codec.fourCc)
                return named.name;
        }
        std::string text;
        // An unnamed FourCC is printed top byte first, with unprintable bytes as '?', e.g.
        // 0x6D703461 gives "codec mp4a".
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = static_cast<char>(codec.fourCc >> shift);
            text += c >= ' ' && c <= '~' ? c : '?';
        }
        return "codec " + text;
    }
    switch (codec.id) {
    case 1:
        return "JPEG";
    case 2:
        return "Sorenson H.263";
    case 3:
        return "Screen video";
    case 4:
        return "On2 VP6";
    case 5:
        return "On2 VP6 with alpha";
    case 6:
        return "Screen video 2";
    case 7:
        return "AVC/H.264";
    case 12:
        return "HEVC/H.265";
    default:
        // An id without a name is printed as a number, e.g. "codec 9".
        return "codec " + std::to_string(codec.id);
    }
}

std::uint32_t FlvAudioRate(const FlashSoundFormat& format)
{
    // This codec's rate is fixed whatever rate index the flags carry.
    if (format.codec == kFlashCodecMp3At8k)
        return 8000;
    if (format.codec == 11) // Speex: 16 kHz wideband
        return 16000;
    return format.SampleRate();
}

std::optional<FlvDescription> FlvReader::Describe(ProgressSink& progress)
{
    FlvDescription description;
    description.version = version_;
    FlvWalkOutcome outcome; // damage does not change what the tags say
    std::optional<std::uint32_t> lastAudio;
    // A missing or zero duration keeps the walk going, so the last audio timestamp can stand in
    // for it.
    const auto durationKnown = [&] {
        return description.metadata && description.metadata->duration.value_or(0) > 0;
    };

    const std::uint64_t size = window_.size();
    std::uint64_t position = firstTag_;
    // The position is clamped to the file's size because the header's offset may point past the
    // end.
    progress.reportPosition(std::min(position, size));
    std::optional<Tag> previous;
    bool cancelled = false;
    while (const std::optional<Tag> tag = ReadTag(position, previous, outcome)) {
        // The flags come from the first non-empty audio tag only, but every non-empty one updates
        // lastAudio, so the latest timestamp reached is kept.
        if (tag->type == kAudioTag && tag->dataSize != 0) {
            if (!description.audio) {
                const auto flags = window_.Bytes(tag->DataStart(), 1);
                // Bytes the window cannot give end the walk, not the description: what was found
                // so far is still returned.
                if (!flags)
                    break;
                description.audio = FlashSoundFormat::FromByte(BitReader(*flags).ReadU8());
            }
            lastAudio = tag->timestamp;
        } else if (tag->type == kVideoTag && tag->dataSize != 0 && !description.video) {
            // Up to five bytes are read; with fewer, the reader overruns and only the id is used.
            const auto header =
                window_.Bytes(tag->DataStart(), std::min(tag->dataSize, kVideoHeaderWithFourCc));
            if (!header)
                break;
            BitReader fields(*header);
            const std::uint8_t first = fields.ReadU8();
            const std::uint32_t fourCc = fields.ReadU32BigEndian();
            FlvVideoCodec codec;
            codec.id = first & 0x0F;
            // For example, a first byte of 0x17 gives id 7 and no FourCC, while 0x90 followed by
            // "hvc1" keeps the HEVC FourCC.
            if ((first & kExtendedVideoHeader) != 0 && !fields.Overran())
                codec.fourCc = fourCc;
            description.video = codec;
        } else if (tag->type == kScriptTag && !description.metadata) {
            // The read is capped at 1 MiB, enough for the leading properties.
            const auto data =
                window_.Bytes(tag->DataStart(), std::min(tag->dataSize, kMaxMetadataRead));
            if (!data)
                break;
            description.metadata = ReadFlvMetadata(*data);
        }
        if (durationKnown() && description.audio && description.video)
            break;
        previous = tag;
        // Skips the 4-byte previous-tag-size field; `previous` goes to the next ReadTag.
        position = tag->End() + 4;
        progress.reportPosition(std::min(position, size));
        if (progress.cancelRequested()) {
            cancelled = true;
            break;
        }
    }
    // The window is released on every exit from the walk, cancel included.
    window_.Release();
    if (cancelled)
        return std::nullopt;

    // The metadata's duration wins; otherwise the last audio timestamp is converted from
    // milliseconds, e.g. 61,440 gives 61.44 s; with neither, duration stays empty and the source
    // stays None.
    if (durationKnown()) {
        description.duration = description.metadata->duration;
        description.durationSource = FlvDescription::DurationSource::Metadata;
    } else if (lastAudio) {
        description.duration = *lastAudio / 1000.0;
        description.durationSource = FlvDescription::DurationSource::LastAudioTag;
    }
    return description;
}

} // namespace wavelory
