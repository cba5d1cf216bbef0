/*
 * Reads an FLV file through a bounded FileWindow: Open checks the 9-byte header and fixes the
 * file's size and the first tag's offset, then Walk steps from tag to tag with ReadTag and passes
 * audio tags to HandleAudioTag. ReadTag records cut files, failed reads and size mismatches in the
 * FlvWalkOutcome the walk shares with it. HandleAudioTag keeps the track in `track_`, which the
 * first audio tag fixes for the rest of the reader's life. A walk releases the window when it
 * ends.
 */
#include "core/flv/FlvReader.h"

#include "core/common/BitReader.h"
#include "core/common/File.h"

#include <algorithm>
#include <array>

namespace wavelory {
namespace {

// The AAC packet type of a sequence header; every other value is passed on as a raw frame.
constexpr std::uint8_t kAacSequenceHeader = 0;
// "FLV".
constexpr std::uint32_t kSignature = 0x464C56;

} // namespace

std::optional<FlvReader> FlvReader::Open(
    const std::string& path, SourceRefusal* refusal, std::size_t readSize)
{
    const auto refuse = [refusal](SourceRefusal why) -> std::optional<FlvReader> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // Receives the system's error number, so the refusal can say why the open failed.
    int openError = 0;
    std::optional<File> file = File::OpenForReading(path, &openError);
    if (!file)
        return refuse(SourceRefusal::Unreadable(openError));
    return Open(std::move(*file), refusal, readSize);
}

std::optional<FlvReader> FlvReader::Open(File opened, SourceRefusal* refusal, std::size_t readSize)
{
    const auto refuse = [refusal](SourceRefusal why) -> std::optional<FlvReader> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    std::optional<File> file(std::move(opened));
    std::array<std::uint8_t, kHeaderSize> header{};
    const std::optional<std::size_t> got = file->ReadAt(0, header.data(), header.size());
    if (!got)
        return refuse(SourceRefusal::Unreadable(file->Error()));
    // A file shorter than 9 bytes gives fewer bytes here; the reads below then overrun, and the
    // check after them refuses it.
    BitReader fields(header.data(), *got);
    const std::uint32_t signature = fields.ReadU24BigEndian();
    const std::uint8_t version = fields.ReadU8();
    fields.SkipBytes(1); // the flags say nothing the tags do not
    // The previous-tag-size field after the header is never read.
    const std::uint64_t firstTag = std::uint64_t{fields.ReadU32BigEndian()} + 4;
    // With the usual data offset of 9, the first tag starts at 13, just past the first
    // previous-tag-size field.
    if (fields.Overran() || signature != kSignature)
        return refuse(SourceRefusal::NotOfTheKind());
    // The size is taken once, here; every later bound on reads comes from this value.
    const std::optional<std::uint64_t> size = file->Size();
    if (!size)
        return refuse(SourceRefusal::Unreadable(file->Error()));

    FlvReader reader;
    reader.window_ = FileWindow(readSize);
    reader.version_ = version;
    reader.firstTag_ = firstTag;
    reader.window_.Attach(std::move(*file), *size);
    return reader;
}

std::optional<FlvReader::Tag> FlvReader::ReadTag(
    std::uint64_t position, const std::optional<Tag>& previous, FlvWalkOutcome& outcome)
{
    const std::uint64_t size = window_.size();
    // Ending exactly at the file's end is a clean stop, with no `cutAt`.
    if (position >= size)
        return std::nullopt;
    if (size - position < kTagHeaderSize) {
        outcome.cutAt = size; // a tag header cut off by the end of the file
        return std::nullopt;
    }
    // The size field in front of the tag comes in the same read.
    const std::uint64_t fieldSize = previous ? 4 : 0;
    // For a tag after another, the read starts 4 bytes early. For example, a tag at 13 with 100
    // bytes of data ends at 124; the next one is at 128, so 15 bytes are read from 124.
    const auto header = window_.Bytes(position - fieldSize, fieldSize + kTagHeaderSize);
    if (!header) {
        outcome.readFailedAt = position;
        outcome.readError = window_.Error();
        return std::nullopt;
    }
    BitReader fields(header->data(), header->size());
    // The field should equal the previous tag's header plus data, 111 in that example; a mismatch
    // is only counted.
    if (previous && fields.ReadU32BigEndian() != previous->End() - previous->offset) {
        if (!outcome.sizeMismatchAt)
            outcome.sizeMismatchAt = position;
        ++outcome.sizeMismatches;
    }
    Tag tag;
    tag.offset = position;
    tag.type = fields.ReadU8();
    tag.dataSize = fields.ReadU24BigEndian();
    tag.timestamp = fields.ReadU24BigEndian();
    // A low part of 0x000010 with a high byte of 0x01 gives 0x01000010 milliseconds.
    tag.timestamp |= std::uint32_t{fields.ReadU8()} << 24; // the extended high byte
    // The header is whole but its data runs past the end, so the tag is dropped.
    if (tag.End() > size) {
        outcome.cutAt = size;
        return std::nullopt;
    }
    return tag;
}

FlvWalkOutcome FlvReader::Walk(FlvAudioConsumer& consumer, ProgressSink& progress)
{
    FlvWalkOutcome outcome;
    const std::uint64_t size = window_.size();
    std::uint64_t position = firstTag_;
    // The first report is made before any tag is read, clamped to the size when the header points
    // past the end.
    progress.reportPosition(std::min(position, size));

    std::optional<Tag> previous;
    while (const std::optional<Tag> tag = ReadTag(position, previous, outcome)) {
        // An audio tag with no data has no sound-information byte either.
        if (tag->type == kAudioTag && tag->dataSize != 0) {
            const auto data = window_.Bytes(tag->DataStart(), tag->dataSize);
            if (!data) {
                outcome.readFailedAt = tag->offset;
                outcome.readError = window_.Error();
                break;
            }
            // False only when the consumer refuses the track.
            if (!HandleAudioTag(*data, tag->timestamp, consumer))
                break;
        } else if (tag->type == kVideoTag) {
            outcome.video = true;
        }
        previous = tag;
        position = tag->End() + 4; // past the previous-tag-size field
        progress.reportPosition(std::min(position, size));
        if (progress.cancelRequested()) {
            outcome.cancelled = true;
            break;
        }
    }
    // The window is released however the loop ended.
    window_.Release();
    return outcome;
}

bool FlvReader::HandleAudioTag(
    std::span<const std::uint8_t> data, std::uint32_t timestamp, FlvAudioConsumer& consumer)
{
    // The walk hands over audio tags of at least one byte, the sound
    // information.
    BitReader fields(data);
    const std::uint8_t information = fields.ReadU8();
    // The track is fixed by the first audio tag only; later information bytes are ignored, and the
    // codec check below uses this track.
    if (!track_) {
        track_ = FlashSoundFormat::FromByte(information);
        SoundDescription sound;
        sound.format = *track_;
        sound.origin = SoundOrigin::Video;
        // A refusal sends no packet, but `track_` stays set.
        if (!consumer.OnTrack(sound))
            return false;
    }
    SoundPacket packet;
    packet.timestamp = timestamp;
    if (track_->codec == kFlashCodecAac) {
        // The AAC packet type byte comes right after the information byte.
        const std::uint8_t packetType = fields.ReadU8();
        // A tag too short for its packet type says nothing.
        if (fields.Overran())
            return true;
        if (packetType == kAacSequenceHeader)
            packet.kind = SoundPacketKind::AacConfig;
    }
    // The bytes after the information byte, and also after the packet type when the track is AAC.
    packet.data = fields.Remaining();
    consumer.OnPacket(packet);
    return true;
}

} // namespace wavelory
