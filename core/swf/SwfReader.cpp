#include "core/swf/SwfReader.h"

#include "core/common/BitReader.h"
#include "core/common/Signatures.h"
#include "core/swf/Projector.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace wavelory {
namespace {

enum SwfTag : std::uint16_t {
    kTagEnd = 0,
    kTagDefineSound = 14,
    kTagSoundStreamHead = 18,
    kTagSoundStreamBlock = 19,
    kTagDefineSprite = 39,
    kTagSoundStreamHead2 = 45,
    kTagExportAssets = 56,
    kTagSymbolClass = 76,
    kTagDefineBinaryData = 87,
};

// The length of a movie with no tags and the usual 15-bit frame rectangle
// (8 + 9 + 2 + 2 bytes): a plain movie declaring less is refused, a
// compressed one is read to the end of its data.
constexpr std::uint32_t kMinDeclaredLength = 21;
// A probe reads at most the movie header; a plain movie must hold 20 bytes
// of it (the 21st only completes the frame count of the widest rectangle).
constexpr std::uint64_t kProbeRequiredBodyBytes = 20;
// Deflate turns at most 1032 bytes into one: a zlib-compressed movie is no
// longer than that many times its stream.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// LZMA's cheapest step, the last match repeated at its longest (273 bytes),
// takes 14 decisions of at best 0.022 bits each: some 7090 bytes out of one.
constexpr std::uint64_t kMaxLzmaRatio = 7200;

// Sound id, format byte and sample count.
constexpr std::size_t kDefineSoundFields = 7;
// Playback format, sound format and samples per block; later fields are not
// used.
constexpr std::size_t kStreamHeadFields = 4;
// The seek field in front of an event sound's MP3 frames.
constexpr std::size_t kMp3SeekField = 2;
// Sample count and seek field in front of an MP3 stream block's frames.
constexpr std::size_t kMp3BlockFields = 4;
// Sprite id and frame count in front of a sprite's tags.
constexpr std::uint64_t kSpriteFields = 4;
constexpr std::uint32_t kSpriteIdBytes = 2;
// Character id and 4 reserved bytes in front of binary data.
constexpr std::size_t kBinaryDataFields = 6;

// At most kMaxSwfSymbolNameBytes of a name, less the start of a UTF-8
// sequence the cut would split.
std::string_view KeptName(std::span<const std::uint8_t> bytes)
{
    std::size_t size = bytes.size();
    if (size > kMaxSwfSymbolNameBytes) {
        size = kMaxSwfSymbolNameBytes;
        for (int back = 0; back < 3 && size > 0 && (bytes[size] & 0xC0) == 0x80; ++back)
            --size;
    }
    return {reinterpret_cast<const char*>(bytes.data()), size};
}

// The entries of an ExportAssets or SymbolClass body: a count, then per
// entry an id and a terminated string. The count is not trusted: the
// entries end where the body does.
void ReportNames(SwfNameTag tag, std::span<const std::uint8_t> body, SwfSoundConsumer& consumer)
{
    BitReader fields(body);
    const std::uint16_t count = fields.ReadU16();
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        const std::uint16_t id = fields.ReadU16();
        // Empty when the id ran past the end.
        const std::span<const std::uint8_t> rest = fields.Remaining();
        const auto terminator = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        if (terminator == rest.end())
            return;
        const std::size_t length = static_cast<std::size_t>(terminator - rest.begin());
        consumer.OnSymbolName(tag, id, KeptName(rest.first(length)));
        fields.SkipBytes(length + 1);
    }
}

// A DefineSound body: id, format byte, sample count, then the data; an MP3
// sound's data starts with its seek field.
void ReportEventSound(std::span<const std::uint8_t> body, SwfSoundConsumer& consumer)
{
    BitReader fields(body);
    const std::uint16_t id = fields.ReadU16();
    SoundDescription sound;
    sound.format = FlashSoundFormat::FromByte(fields.ReadU8());
    SoundPacket packet;
    packet.declaredSamples = fields.ReadU32();
    if (sound.format.codec == kFlashCodecMp3) {
        if (fields.BytesRemaining() < kMp3SeekField)
            return;
        packet.seekSamples = static_cast<std::int16_t>(fields.ReadU16());
    }
    packet.data = fields.Remaining();
    consumer.OnEventSound(id, sound, packet);
}

// A SoundStreamBlock body of a stream with `head`: an MP3 block starts with
// its sample count and seek field.
void ReportStreamBlock(
    const SoundDescription& head, std::span<const std::uint8_t> body, SwfSoundConsumer& consumer)
{
    BitReader fields(body);
    SoundPacket packet;
    if (head.format.codec == kFlashCodecMp3) {
        if (body.size() < kMp3BlockFields)
            return;
        packet.declaredSamples = fields.ReadU16();
        packet.seekSamples = static_cast<std::int16_t>(fields.ReadU16());
    } else {
        packet.declaredSamples = head.samplesPerBlock;
    }
    packet.data = fields.Remaining();
    consumer.OnStreamBlock(packet);
}

} // namespace

std::optional<SwfReader> SwfReader::Open(const std::string& path, SourceRefusal* refusal)
{
    return Start(path, false, refusal);
}

std::optional<SwfHeaderFields> SwfReader::Probe(const std::string& path, SourceRefusal* refusal)
{
    std::optional<SwfReader> reader = Start(path, true, refusal);
    if (!reader)
        return std::nullopt;
    return reader->header_;
}

std::optional<SwfReader> SwfReader::Open(File file, SourceRefusal* refusal, std::uint64_t maxLength)
{
    return Start(std::move(file), false, false, refusal, maxLength);
}

std::optional<SwfReader> SwfReader::Start(
    const std::string& path, bool probe, SourceRefusal* refusal)
{
    int openError = 0;
    std::optional<File> file = File::OpenForReading(path, &openError);
    if (!file) {
        if (refusal)
            *refusal = SourceRefusal::Unreadable(openError);
        return std::nullopt;
    }
    // A file that starts as no movie may be a projector with one at its end.
    std::array<std::uint8_t, 3> signature{};
    const std::optional<std::size_t> got = file->ReadAt(0, signature.data(), signature.size());
    if (got == signature.size() && IsSwfSignature(signature))
        return Start(std::move(*file), probe, false, refusal);
    const ProjectorMovie projector = FindProjectorMovie(*file);
    if (projector.verdict == ProjectorMovie::Verdict::NoTrailer) {
        if (file->Error() != 0) {
            if (refusal)
                *refusal = SourceRefusal::Unreadable(file->Error());
            return std::nullopt;
        }
        return Start(std::move(*file), probe, false, refusal);
    }
    if (projector.verdict != ProjectorMovie::Verdict::Movie) {
        if (refusal)
            *refusal = SourceRefusal::NotOfTheKind(projector.Reason());
        return std::nullopt;
    }
    file->Restrict(projector.offset, projector.length);
    SourceRefusal why;
    std::optional<SwfReader> reader = Start(std::move(*file), probe, true, &why);
    if (!reader && !why.unreadable && why.reason.empty())
        why.reason = "a projector whose movie cannot be read";
    if (refusal)
        *refusal = std::move(why);
    return reader;
}

std::optional<SwfReader> SwfReader::Start(
    File fileOwned, bool probe, bool projector, SourceRefusal* refusal, std::uint64_t maxLength)
{
    const auto refuse = [refusal](SourceRefusal why) -> std::optional<SwfReader> {
        if (refusal)
            *refusal = std::move(why);
        return std::nullopt;
    };
    std::optional<File> file(std::move(fileOwned));
    // A file another reader had read from is read from its start.
    if (!file->Seek(0))
        return refuse(SourceRefusal::Unreadable(file->Error()));
    const std::optional<std::uint64_t> fileSize = file->Size();
    std::array<std::uint8_t, kSwfFileHeaderSize> headerBytes{};
    const std::optional<std::size_t> got = file->Read(headerBytes.data(), headerBytes.size());
    if (!fileSize || !got)
        return refuse(SourceRefusal::Unreadable(file->Error()));
    if (*got < headerBytes.size())
        return refuse(SourceRefusal::NotOfTheKind());
    const std::optional<SwfFileHeader> header = ParseSwfFileHeader(headerBytes);
    if (!header)
        return refuse(SourceRefusal::NotOfTheKind());
    const bool compressed = header->compression != SwfCompression::None;
    // Tools write compressed movies declaring 0, or some other length too
    // small to be true, and players play them: such a body is read to the
    // end of its compressed data.
    const bool lengthIgnored = header->declaredLength < kMinDeclaredLength;
    if (lengthIgnored && !compressed)
        return refuse(SourceRefusal::NotOfTheKind());
    if (!lengthIgnored && header->declaredLength > maxLength) {
        return refuse(SourceRefusal::NotOfTheKind("the movie declares " +
            std::to_string(header->declaredLength) + " bytes, more than the memory left for it"));
    }
    const std::uint64_t stored = *fileSize - kSwfFileHeaderSize;
    const std::uint64_t ratio =
        header->compression == SwfCompression::Lzma ? kMaxLzmaRatio : kMaxInflateRatio;
    const std::uint64_t most = std::min(std::max<std::uint64_t>(maxLength, kSwfFileHeaderSize),
        !compressed ? *fileSize
            : stored > (UINT64_MAX - kSwfFileHeaderSize) / ratio
            ? UINT64_MAX
            : kSwfFileHeaderSize + stored * ratio);

    // A probe reads the movie header even where the declared length would
    // cut it short. An ignored length leaves the body what its bytes can
    // make at best, which also bounds an LZMA dictionary.
    const std::uint64_t limit = probe ? kSwfMovieHeaderMaxBytes
        : lengthIgnored               ? most - kSwfFileHeaderSize
                                      : header->declaredLength - kSwfFileHeaderSize;
    if (!probe)
        file->AdviseSequential();
    std::optional<SwfBodyCursor> cursor =
        SwfBodyCursor::Create(OpenSwfBody(std::move(*file), *header, limit), kSwfFileHeaderSize);
    if (!cursor)
        return refuse(SourceRefusal::Unreadable(ENOMEM)); // no window, no zlib
    const std::span<const std::uint8_t> start = cursor->Peek(kSwfMovieHeaderMaxBytes);
    if (cursor->Failed())
        return refuse(
            SourceRefusal::Unreadable(cursor->ReadFailed() ? cursor->ReadError() : ENOMEM));
    if (compressed ? start.empty() : probe && start.size() < kProbeRequiredBodyBytes)
        return refuse(SourceRefusal::NotOfTheKind());

    const SwfMovieHeaderFields fields = ParseSwfMovieHeader(start, header->version);
    SwfReader reader;
    reader.header_ = {fields.info, header->declaredLength, compressed, header->compression,
        lengthIgnored, projector};
    reader.tagsStart_ = kSwfFileHeaderSize + fields.tagsOffset;
    reader.movieEnd_ = lengthIgnored ? UINT64_MAX : header->declaredLength;
    reader.progressTotal_ =
        lengthIgnored ? most : std::min<std::uint64_t>(header->declaredLength, most);
    if (!probe)
        cursor->Skip(fields.tagsOffset); // where the data ends first, the walk finds no tag
    reader.cursor_ = std::move(*cursor);
    return reader;
}

SwfReader::HeaderRead SwfReader::ReadTagHeader(std::uint64_t timelineEnd, TagHeader& tag)
{
    // A header that runs past the timeline's end stops the timeline,
    // whatever it says; its bytes past the end are not read.
    const std::uint64_t position = cursor_.Position();
    const std::uint64_t room = timelineEnd > position ? timelineEnd - position : 0;
    if (room == 0)
        return HeaderRead::TimelineEnds;
    if (room < 2)
        return HeaderRead::TagPastEnd;
    const std::uint16_t codeAndLength = cursor_.ReadU16();
    if (cursor_.DataEnded())
        return HeaderRead::DataEnded;
    tag.code = static_cast<std::uint16_t>(codeAndLength >> 6);
    tag.length = codeAndLength & 0x3F;
    if (tag.length == 0x3F) {
        if (room < 6)
            return HeaderRead::TagPastEnd;
        tag.length = cursor_.ReadU32();
        if (cursor_.DataEnded())
            return HeaderRead::DataEnded;
    }
    if (tag.length > timelineEnd - cursor_.Position())
        return HeaderRead::TagPastEnd;
    return HeaderRead::Tag;
}

SwfWalkEnd SwfReader::Walk(SwfSoundConsumer& consumer, ProgressSink& progress)
{
    // The end of each timeline being walked: the main one, then each sprite
    // inside the one before. Iterative, so nesting costs no stack.
    std::vector<std::uint64_t> ends;
    ends.reserve(kMaxSpriteDepth + 1);
    ends.push_back(movieEnd_);
    // The stream head of each of those timelines, once it has one.
    std::vector<std::optional<SoundDescription>> heads(1);
    const bool wantsBinaryData = consumer.WantsBinaryData();

    auto report = [&](std::uint64_t position) {
        progress.reportPosition(position);
    };
    // Every sprite still open is left unfinished.
    auto stop = [&](SwfWalkEnd end) {
        for (std::size_t open = ends.size() - 1; open > 0; --open)
            consumer.OnSpriteEnd(false);
        return end;
    };
    // Where the tag being read began; a sprite is a tag too.
    std::uint64_t tagStart = 0;
    auto dataEnded = [&] {
        if (cursor_.ReadFailed())
            return stop(SwfWalkEnd::Failed);
        if (cursor_.MemoryFailed())
            return stop(SwfWalkEnd::TagTooLarge);
        // With no length declared, the movie ends where its data does when
        // that falls between two tags of the main timeline.
        if (header_.declaredLengthIgnored && !cursor_.SourceDamaged() && ends.size() == 1 &&
            cursor_.Position() == tagStart && tagStart >= tagsStart_)
            return SwfWalkEnd::Finished;
        SwfDamage damage;
        damage.kind = cursor_.SourceDamaged() ? SwfDamage::Kind::CompressedDataDamaged
                                              : SwfDamage::Kind::DataEnds;
        damage.offset = cursor_.Position();
        damage.inSprite = ends.size() > 1;
        damage.insideTag = damage.inSprite || damage.offset > tagStart;
        consumer.OnDamage(damage);
        return stop(SwfWalkEnd::Finished);
    };

    report(tagsStart_);
    for (;;) {
        TagHeader tag;
        tagStart = cursor_.Position();
        const HeaderRead read = ReadTagHeader(ends.back(), tag);
        if (read == HeaderRead::DataEnded)
            return dataEnded();
        if (read == HeaderRead::TagPastEnd) {
            SwfDamage damage;
            damage.kind = SwfDamage::Kind::TagPastEnd;
            damage.offset = tagStart;
            damage.inSprite = ends.size() > 1;
            consumer.OnDamage(damage);
        }
        bool timelineEnds = read != HeaderRead::Tag;
        if (!timelineEnds) {
            const std::uint64_t tagEnd = cursor_.Position() + tag.length;
            switch (tag.code) {
            case kTagDefineSound: {
                const auto body = cursor_.ReadTagBody(tag.length);
                if (!body)
                    return dataEnded();
                if (body->size() >= kDefineSoundFields)
                    ReportEventSound(*body, consumer);
                break;
            }
            case kTagSoundStreamHead:
            case kTagSoundStreamHead2: {
                const std::size_t held = std::min<std::size_t>(tag.length, kStreamHeadFields);
                const auto body = cursor_.ReadTagBody(held);
                if (!body)
                    return dataEnded();
                // Fields the tag is too short for read as zero.
                BitReader fields(*body);
                fields.SkipBytes(1); // the playback format
                SoundDescription sound;
                sound.format = FlashSoundFormat::FromByte(fields.ReadU8());
                sound.origin = SoundOrigin::Stream;
                sound.samplesPerBlock = fields.ReadU16();
                // Reported only once the whole tag is known to be there.
                if (!cursor_.Skip(tag.length - held))
                    return dataEnded();
                heads.back() = sound;
                consumer.OnStreamHead(sound);
                break;
            }
            case kTagSoundStreamBlock: {
                const auto body = cursor_.ReadTagBody(tag.length);
                if (!body)
                    return dataEnded();
                if (heads.back())
                    ReportStreamBlock(*heads.back(), *body, consumer);
                break;
            }
            case kTagExportAssets:
            case kTagSymbolClass: {
                const auto body = cursor_.ReadTagBody(tag.length);
                if (!body)
                    return dataEnded();
                ReportNames(tag.code == kTagSymbolClass ? SwfNameTag::SymbolClass
                                                        : SwfNameTag::ExportAssets,
                    *body, consumer);
                break;
            }
            case kTagDefineBinaryData:
                if (wantsBinaryData) {
                    const auto body = cursor_.ReadTagBody(tag.length);
                    if (!body)
                        return dataEnded();
                    if (body->size() >= kBinaryDataFields)
                        consumer.OnBinaryData(
                            BitReader(*body).ReadU16(), body->subspan(kBinaryDataFields));
                } else if (!cursor_.Skip(tag.length)) {
                    return dataEnded();
                }
                break;
            case kTagDefineSprite:
                // Deeper sprites are passed over whole like any other tag.
                if (ends.size() <= kMaxSpriteDepth) {
                    const std::span<const std::uint8_t> id =
                        cursor_.Peek(std::min(tag.length, kSpriteIdBytes));
                    consumer.OnSpriteBegin(BitReader(id).ReadU16());
                    ends.push_back(tagEnd);
                    heads.emplace_back();
                    if (!cursor_.Skip(std::min<std::uint64_t>(kSpriteFields, tag.length)))
                        return dataEnded();
                    report(cursor_.Position());
                    continue;
                }
                [[fallthrough]];
            default:
                if (!cursor_.Skip(tag.length))
                    return dataEnded();
                break;
            }
            report(tagEnd);
            if (progress.cancelRequested())
                return stop(SwfWalkEnd::Cancelled);
            timelineEnds = tag.code == kTagEnd;
        }
        if (!timelineEnds)
            continue;
        if (ends.size() == 1)
            return cursor_.ReadFailed()  ? SwfWalkEnd::Failed
                : cursor_.MemoryFailed() ? SwfWalkEnd::TagTooLarge
                                         : SwfWalkEnd::Finished;
        // A sprite's timeline ends; the outer one goes on at the sprite's end.
        const std::uint64_t spriteEnd = ends.back();
        const bool whole = cursor_.Skip(spriteEnd - cursor_.Position());
        if (!whole)
            return dataEnded();
        ends.pop_back();
        heads.pop_back();
        consumer.OnSpriteEnd(true);
        report(spriteEnd);
        if (progress.cancelRequested())
            return stop(SwfWalkEnd::Cancelled);
    }
}

} // namespace wavelory
