// The tag walk of a movie and the handlers of its sound tags.
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/swf/SwfMovie.h"
#include "core/swf/SwfSoundWriters.h"

#include <limits>

namespace wavelory {
namespace {

enum SwfTag : std::uint16_t {
    kTagEnd = 0,
    kTagDefineSound = 14,
    kTagSoundStreamHead = 18,
    kTagSoundStreamBlock = 19,
    kTagDefineSprite = 39,
    kTagSoundStreamHead2 = 45,
};

// Sound id, format byte and sample count.
constexpr std::size_t kDefineSoundFields = 7;
// The seek field in front of MP3 frames.
constexpr std::size_t kMp3SeekField = 2;
// Sample count and seek field of an MP3 stream block.
constexpr std::size_t kMp3BlockFields = 4;
// Sprite id and frame count in front of a sprite's tags.
constexpr std::uint64_t kSpriteFields = 4;

// Counts stop at the largest value rather than wrap around to a small one.
void AddSamples(ExtractedSound& record, std::uint32_t samples)
{
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - record.sampleCount;
    record.sampleCount += samples < room ? samples : room;
}

} // namespace

bool SwfMovie::WalkTags(bool inSprite, std::uint64_t endBound, ProgressSink& progress)
{
    WalkTimeline(inSprite, endBound, progress, 0);
    return true;
}

void SwfMovie::WalkTimeline(
    bool inSprite, std::uint64_t endBound, ProgressSink& progress, unsigned depth)
{
    // Nothing of this timeline reads past its end, nor a handler past its tag.
    const std::uint64_t outerEnd = ReadEnd();
    SetReadEnd(endBound);
    if (inSprite)
        SkipBytes(kSpriteFields);
    else
        SetPosition(tagsStart_);
    progress.reportPosition(position());
    pumpMessages();

    while (position() < endBound) {
        const SwfTagHeader tag = ReadTagHeader();
        const std::uint64_t end = tagEnd_;
        if (end > endBound)
            break;
        SetReadEnd(end);
        switch (tag.code) {
        case kTagDefineSound:
            OnDefineSound();
            break;
        case kTagSoundStreamHead:
        case kTagSoundStreamHead2:
            OnSoundStreamHead();
            break;
        case kTagSoundStreamBlock:
            OnSoundStreamBlock();
            break;
        case kTagDefineSprite:
            WalkSprite(progress, depth);
            break;
        default:
            break;
        }
        SetReadEnd(endBound);
        SetPosition(end);
        progress.reportPosition(end);
        pumpMessages();
        if (progress.cancelRequested() || tag.code == kTagEnd)
            break;
    }
    SetReadEnd(outerEnd);
}

void SwfMovie::WalkSprite(ProgressSink& progress, unsigned depth)
{
    // Deeper sprites are passed over: the walk's stack and the saved
    // streams stay bounded whatever the file nests.
    if (depth >= kMaxSpriteDepth)
        return;
    // The outer stream keeps its file open while the sprite's own runs.
    suspendedStreams_.push_back(std::move(stream_));
    stream_ = SoundStreamState();
    WalkTimeline(true, tagEnd_, progress, depth + 1);
    FinishStream();
    stream_ = std::move(suspendedStreams_.back());
    suspendedStreams_.pop_back();
}

std::span<const std::uint8_t> SwfMovie::RestOfTag() const
{
    const std::uint64_t start = position();
    if (start >= tagEnd_ || tagEnd_ > buffer_.size())
        return {};
    return {buffer_.data() + start, static_cast<std::size_t>(tagEnd_ - start)};
}

void SwfMovie::OnDefineSound()
{
    // A body too short for its fixed fields holds no sound: nothing is
    // written and no name is used up.
    if (RestOfTag().size() < kDefineSoundFields)
        return;
    SkipBytes(2); // sound id
    const FlashSoundFormat format = FlashSoundFormat::FromByte(ReadU8());
    const std::uint32_t sampleCount = ReadU32();

    std::optional<ExtractedSound> record;
    if (format.IsUncompressed()) {
        record = WriteUncompressedSound(NextOutputName(".wav"), format, sampleCount, RestOfTag());
    } else if (format.codec == kFlashCodecAdpcm) {
        // The movie is the decoder's bit source; its read end is the tag's.
        record = WriteAdpcmSound(NextOutputName(".wav"), format, sampleCount, *this);
    } else if (format.codec == kFlashCodecMp3) {
        if (RestOfTag().size() < kMp3SeekField)
            return;
        SkipBytes(kMp3SeekField);
        record = WriteMp3Sound(NextOutputName(".mp3"), format, sampleCount, RestOfTag());
    } else if (format.IsNellymoser()) {
        record = WriteNellymoserSound(NextOutputName(".wav"), format, sampleCount, RestOfTag());
    }
    if (record)
        sounds_.push_back(std::move(*record));
}

void SwfMovie::OnSoundStreamHead()
{
    SkipBytes(1); // the playback format is not used
    FinishStream();
    const FlashSoundFormat format = FlashSoundFormat::FromByte(ReadU8());
    stream_.format = format;
    stream_.samplesPerBlock = ReadU16();
    // Every head takes a name, also one whose codec yields no file.
    const bool mp3 = format.codec == kFlashCodecMp3;
    const std::string path = NextOutputName(mp3 ? ".mp3" : ".wav");
    stream_.record = SoundRecord(path, format, 0, mp3 ? OutputFormat::Mp3 : OutputFormat::Wav);
    stream_.output = OpenSoundFile(path, format);
}

void SwfMovie::OnSoundStreamBlock()
{
    const FlashSoundFormat format = stream_.format;
    SoundFileWriter* output = stream_.output.get();
    if (format.codec == kFlashCodecMp3) {
        if (RestOfTag().size() < kMp3BlockFields)
            return;
        const std::uint16_t blockSamples = ReadU16();
        SkipBytes(2); // seek samples
        AddSamples(stream_.record, blockSamples);
        if (output)
            output->AppendBytes(RestOfTag());
    } else if (format.IsUncompressed()) {
        AddSamples(stream_.record, stream_.samplesPerBlock);
        if (output)
            output->AppendBytes(RestOfTag());
    } else if (format.codec == kFlashCodecAdpcm) {
        AddSamples(stream_.record, stream_.samplesPerBlock);
        if (output)
            output->AppendAdpcm(*this, stream_.samplesPerBlock);
    } else if (format.IsNellymoser()) {
        AddSamples(stream_.record, stream_.samplesPerBlock);
        if (output)
            output->AppendNellymoser(RestOfTag());
    }
}

void SwfMovie::FinishStream()
{
    ExtractedSound& record = stream_.record;
    if (stream_.output) {
        stream_.output->Finish();
        stream_.output.reset();
        if (record.sampleCount != 0) {
            record.onDisk = true;
            sounds_.push_back(std::move(record));
        } else {
            files::Remove(record.path);
        }
    } else if (record.sampleCount != 0) {
        record.onDisk = false;
        sounds_.push_back(std::move(record));
    }
    stream_ = SoundStreamState();
}

} // namespace wavelory
