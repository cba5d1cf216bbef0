/*
 * Builds the list of a movie's sounds from the walk's tag callbacks, decoding nothing. Timelines
 * sit on a stack: the main one, then one for each open sprite. Event sounds and binary-data sounds
 * become entries at once. A stream head opens a pending entry that its blocks count, and it is
 * listed only when the next head, the sprite's end or FinishWalk closes it. A movie inside binary
 * data is walked by an inner list that shares the memory budget, and its entries, counts and notes
 * are merged in afterwards.
 */
#include "core/convert/SwfSoundList.h"

#include "core/codecs/EmbeddedFile.h"
#include "core/common/BitReader.h"
#include "core/common/SourceBounds.h"
#include "core/convert/NestedMovie.h"

namespace wavelory {

double SwfSoundEntry::Seconds() const
{
    const std::uint32_t rate = sampleRate;
    // A rate of zero gives zero seconds instead of dividing by zero; 44100 samples at 22050 Hz
    // give 2.0.
    return rate == 0 ? 0 : static_cast<double>(sampleCount) / rate;
}

SwfSoundEntry* SwfSoundList::Add(SwfSoundEntry entry)
{
    // Past kMaxEntries the entry is only counted, and the null return keeps callers from recording
    // its id.
    if (entries_.size() >= kMaxEntries) {
        ++leftOut_;
        return nullptr;
    }
    const Timeline& timeline = timelines_.back();
    // inSprite holds whenever any sprite is open above the main timeline.
    entry.inSprite = timelines_.size() > 1;
    entry.spriteId = timeline.spriteId;
    // Entries merged from an inner list already carry their path, so only this list's own entries
    // take path_.
    if (entry.nested.empty())
        entry.nested = path_;
    entries_.push_back(std::move(entry));
    return &entries_.back();
}

void SwfSoundList::OnEventSound(
    std::uint16_t id, const SoundDescription& sound, const SoundPacket& packet)
{
    if (!sound.format.IsSupported()) {
        unsupported_.emplace_back(id, sound.format.codec);
        return;
    }
    SwfSoundEntry entry;
    entry.kind = SwfSoundEntry::Kind::Event;
    entry.id = id;
    entry.format = sound.format;
    // An event sound is a single packet, so its count is added once and finished at once.
    SoundSampleCount count(sound);
    count.Add(packet);
    count.Finish();
    entry.sampleCount = count.Total();
    entry.sampleRate = count.SampleRate();
    entry.channels = count.Channels();
    // Only kept entries get an index; a later definition of the same id points it at the newer
    // entry.
    if (Add(std::move(entry)))
        lastById_[id] = entries_.size() - 1;
}

void SwfSoundList::OnStreamHead(const SoundDescription& sound)
{
    Timeline& timeline = timelines_.back();
    // A new head first closes the timeline's previous stream, so each timeline counts at most one
    // stream at a time.
    FinishStream(timeline);
    SwfSoundEntry entry;
    entry.kind = SwfSoundEntry::Kind::Stream;
    entry.format = sound.format;
    entry.samplesPerBlock = sound.samplesPerBlock;
    timeline.stream.emplace(Stream{std::move(entry), SoundSampleCount(sound)});
}

void SwfSoundList::OnStreamBlock(const SoundPacket& packet)
{
    std::optional<Stream>& stream = timelines_.back().stream;
    // A block of no data is as good as none, as the conversion has it.
    if (!stream || packet.data.empty())
        return;
    // Blocks are counted for any codec, samples only for a supported one; FinishStream drops
    // unsupported streams anyway.
    ++stream->entry.blocks;
    if (stream->entry.format.IsSupported())
        stream->count.Add(packet);
}

void SwfSoundList::FinishStream(Timeline& timeline)
{
    if (!timeline.stream)
        return;
    // Moving the stream out and clearing the slot first makes a second call for the same timeline
    // do nothing.
    Stream stream = std::move(*timeline.stream);
    timeline.stream.reset();
    stream.count.Finish();
    stream.entry.sampleCount = stream.count.Total();
    stream.entry.sampleRate = stream.count.SampleRate();
    stream.entry.channels = stream.count.Channels();
    if (stream.entry.blocks == 0 || !stream.entry.format.IsSupported())
        ++headsWithoutSound_;
    else
        Add(std::move(stream.entry));
}

void SwfSoundList::FinishWalk()
{
    // Only the main timeline's stream is closed here; sprites still open at the end are not.
    FinishStream(timelines_.front());
}

void SwfSoundList::BeginSprite(std::optional<std::uint16_t> spriteId)
{
    // firstEntry marks where this sprite's entries begin, so a cut sprite can be truncated back to
    // it.
    timelines_.push_back({spriteId, entries_.size(), std::nullopt});
}

void SwfSoundList::OnSpriteEnd(bool whole)
{
    // The main timeline is never popped; an end with no sprite open is ignored.
    if (timelines_.size() < 2)
        return;
    if (whole) {
        FinishStream(timelines_.back());
    } else {
        // What a cut sprite reported is not its whole, and the conversion
        // saves none of it.
        const Timeline& timeline = timelines_.back();
        const std::size_t first = timeline.firstEntry;
        const bool streamLost = timeline.stream && timeline.stream->entry.blocks != 0 &&
            timeline.stream->entry.format.IsSupported();
        // A sprite begun at 3 entries, now at 5, with a stream holding supported blocks, adds 5 -
        // 3 + 1 = 3.
        lostInCutSprites_ += entries_.size() - first + (streamLost ? 1 : 0);
        entries_.resize(first);
    }
    timelines_.pop_back();
}

void SwfSoundList::SetLinkName(std::uint16_t id, std::string name)
{
    const auto found = lastById_.find(id);
    // The index can lie past the end once a cut sprite's entries were dropped.
    if (found == lastById_.end() || found->second >= entries_.size())
        return;
    SwfSoundEntry& entry = entries_[found->second];
    // After truncation the index may belong to a different entry, so the id is checked again.
    if (entry.kind != SwfSoundEntry::Kind::Stream && entry.id == id)
        entry.linkName = std::move(name);
}

void SwfSoundList::OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name)
{
    const auto found = lastById_.find(id);
    // An ExportAssets name never replaces one already set, while any other tag overwrites it.
    if (tag == SwfNameTag::ExportAssets && found != lastById_.end() &&
        found->second < entries_.size() && !entries_[found->second].linkName.empty())
        return;
    SetLinkName(id, std::string(name));
}

void SwfSoundList::OnBinaryData(std::uint16_t id, std::span<const std::uint8_t> data)
{
    const std::string name = BinaryDataName(id);
    switch (ClassifyEmbedded(data)) {
    case EmbeddedKind::Mp3:
    case EmbeddedKind::WavPcm:
        if (const std::optional<EmbeddedSound> sound = EmbeddedSoundOf(data)) {
            SwfSoundEntry entry;
            entry.kind = SwfSoundEntry::Kind::Binary;
            entry.id = id;
            entry.format = sound->description.format;
            SoundSampleCount count(sound->description);
            count.Add(sound->Packet());
            count.Finish();
            entry.sampleCount = count.Total();
            entry.sampleRate = count.SampleRate();
            entry.channels = count.Channels();
            // The nested path is this list's path plus the binary data's own id.
            entry.nested = path_;
            entry.nested.push_back(id);
            if (Add(std::move(entry)))
                lastById_[id] = entries_.size() - 1;
        }
        return;
    case EmbeddedKind::WavOther:
        nestedNotes_.push_back(
            name + ": a WAVE file of " + UnconvertedWaveCoding(data) + ", not saved");
        return;
    case EmbeddedKind::Other:
        return;
    case EmbeddedKind::Movie:
        break;
    }
    // Without a budget and progress from SetNesting, movies in binary data are not walked.
    if (!memoryLeft_ || !progress_)
        return;
    // Within the depth and the memory the conversion reads nested movies in.
    std::string why;
    std::optional<NestedMovie> movie = NestedMovie::Open(data, depth_, *memoryLeft_, why);
    if (!movie) {
        nestedNotes_.push_back(name + ": " + why);
        return;
    }
    SwfSoundList inner;
    std::vector<std::uint16_t> path = path_;
    path.push_back(id);
    inner.SetNesting(depth_ + 1, std::move(path), memoryLeft_, progress_);
    CancelOnlyProgress quiet(*progress_);
    const SwfWalkEnd end = movie->reader().Walk(inner, quiet);
    inner.FinishWalk();
    movie.reset();
    if (end == SwfWalkEnd::Failed || end == SwfWalkEnd::TagTooLarge)
        nestedNotes_.push_back(name + ": the nested movie could not be read to its end");
    // Inner entries pass through this list's Add, so they take the outer sprite's place and count
    // against this list's limit.
    for (const SwfSoundEntry& entry : inner.entries_)
        Add(entry);
    leftOut_ += inner.leftOut_;
    lostInCutSprites_ += inner.lostInCutSprites_;
    for (const std::string& note : inner.nestedNotes_)
        nestedNotes_.push_back(name + ": " + note);
}

std::optional<SwfSoundListing> ListSwfSounds(
    const std::string& path, ProgressSink& progress, SourceRefusal* refusal)
{
    std::optional<SwfReader> reader = SwfReader::Open(path, refusal);
    if (!reader)
        return std::nullopt;
    return ListSwfSounds(std::move(*reader), progress);
}

std::optional<SwfSoundListing> ListSwfSounds(
    File file, ProgressSink& progress, SourceRefusal* refusal)
{
    std::optional<SwfReader> reader = SwfReader::Open(std::move(file), refusal);
    if (!reader)
        return std::nullopt;
    return ListSwfSounds(std::move(*reader), progress);
}

SwfSoundListing ListSwfSounds(SwfReader reader, ProgressSink& progress)
{
    // The single budget is shared by pointer with every nested walk of this movie.
    std::uint64_t memoryLeft = kSourceMemoryBound;
    SwfSoundListing listing;
    listing.list.SetNesting(0, {}, &memoryLeft, &progress);
    listing.end = reader.Walk(listing.list, progress);
    // The nesting is cleared because its pointers refer to this function's locals, which the
    // listing outlives.
    listing.list.SetNesting(0, {}, nullptr, nullptr);
    listing.list.FinishWalk();
    if (listing.end == SwfWalkEnd::Failed)
        listing.readError = reader.ReadError();
    return listing;
}

} // namespace wavelory
