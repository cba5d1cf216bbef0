/*
 * Records what a movie walk reports without decoding anything: event sounds and stream heads
 * become entries, and stream blocks add to the current stream's entry. A stack of timelines (the
 * main one first, then one per open sprite) tells which entries belong to a sprite and which
 * stream is current, and a sprite the data ended inside drops its entries. lastById_ maps an event
 * sound's id to its newest entry so that later name tags can label it. ListSwfSounds opens a
 * reader, walks it into a fresh list and keeps the read error when the walk fails.
 */
#include "core/swf/SwfSoundList.h"

#include "core/common/BitReader.h"

namespace wavelory {
namespace {

// Sample count and seek field in front of an MP3 stream block's frames.
constexpr std::size_t kMp3BlockFields = 4;

} // namespace

double SwfSoundEntry::Seconds() const
{
    const std::uint32_t rate = format.SampleRate();
    // A zero rate gives 0 seconds instead of a division by zero; 22050 samples at 11025 give 2.0.
    return rate == 0 ? 0 : static_cast<double>(sampleCount) / rate;
}

SwfSoundEntry* SwfSoundList::Add(SwfSoundEntry entry)
{
    // Once full, entries are only counted, and callers get null so they record no index for them.
    if (entries_.size() >= kMaxEntries) {
        ++leftOut_;
        return nullptr;
    }
    const Timeline& timeline = timelines_.back();
    // timelines_ always holds the main timeline first, so a size above 1 means a sprite is open.
    entry.inSprite = timelines_.size() > 1;
    entry.spriteId = timeline.spriteId;
    entries_.push_back(std::move(entry));
    // The pointer can be invalidated by the next push_back or resize of entries_.
    return &entries_.back();
}

void SwfSoundList::OnEventSound(std::uint16_t id, FlashSoundFormat format,
    std::uint32_t sampleCount, std::span<const std::uint8_t>)
{
    SwfSoundEntry entry;
    entry.kind = SwfSoundEntry::Kind::Event;
    entry.id = id;
    entry.format = format;
    entry.sampleCount = sampleCount;
    // The index is set only for kept entries, and a repeated id overwrites it, so it names the
    // newest definition.
    if (Add(std::move(entry)))
        lastById_[id] = entries_.size() - 1;
}

void SwfSoundList::OnStreamHead(FlashSoundFormat format, std::uint16_t samplesPerBlock)
{
    SwfSoundEntry entry;
    entry.kind = SwfSoundEntry::Kind::Stream;
    entry.format = format;
    entry.samplesPerBlock = samplesPerBlock;
    Timeline& timeline = timelines_.back();
    // Cleared first so that, when the list is full, blocks after this head are not added to the
    // previous stream.
    timeline.stream.reset();
    if (Add(std::move(entry)))
        timeline.stream = entries_.size() - 1;
}

void SwfSoundList::OnStreamBlock(std::span<const std::uint8_t> body)
{
    // Blocks before any head on this timeline are ignored.
    const std::optional<std::size_t> stream = timelines_.back().stream;
    if (!stream)
        return;
    SwfSoundEntry& entry = entries_[*stream];
    if (entry.format.codec == kFlashCodecMp3) {
        // A block too short for its fields holds no frame either.
        if (body.size() < kMp3BlockFields)
            return;
        BitReader fields(body);
        // The block's first 16-bit field is its own sample count; two blocks of 1152 add 2304.
        entry.sampleCount += fields.ReadU16();
    } else {
        // Three blocks with a head of 2048 samples per block add 6144.
        entry.sampleCount += entry.samplesPerBlock;
    }
    ++entry.blocks;
}

void SwfSoundList::BeginSprite(std::optional<std::uint16_t> spriteId)
{
    // firstEntry marks where this sprite's entries start, and no stream is current inside it yet.
    timelines_.push_back({spriteId, entries_.size(), std::nullopt});
}

void SwfSoundList::OnSpriteEnd(bool whole)
{
    // The main timeline is never popped, so an end without a begin is ignored.
    if (timelines_.size() < 2)
        return;
    if (!whole) {
        // What a cut sprite reported is not its whole, and the conversion
        // saves none of it.
        const std::size_t first = timelines_.back().firstEntry;
        // A sprite begun at entry 5 with entries 5 to 7 adds 3 here and leaves 5 entries.
        lostInCutSprites_ += entries_.size() - first;
        entries_.resize(first);
    }
    timelines_.pop_back();
}

void SwfSoundList::SetLinkName(std::uint16_t id, std::string name)
{
    const auto found = lastById_.find(id);
    // After a cut sprite the stored index can point past the end.
    if (found == lastById_.end() || found->second >= entries_.size())
        return;
    SwfSoundEntry& entry = entries_[found->second];
    // After truncation and new entries the index can hold some other entry, so kind and id are
    // checked.
    if (entry.kind == SwfSoundEntry::Kind::Event && entry.id == id)
        entry.linkName = std::move(name);
}

void SwfSoundList::OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name)
{
    const auto found = lastById_.find(id);
    // Only ExportAssets yields to an existing name; any other tag overwrites it.
    if (tag == SwfNameTag::ExportAssets && found != lastById_.end() &&
        found->second < entries_.size() && !entries_[found->second].linkName.empty())
        return;
    SetLinkName(id, std::string(name));
}

std::optional<SwfSoundListing> ListSwfSounds(
    const std::string& path, ProgressSink& progress, SourceRefusal* refusal)
{
    std::optional<SwfReader> reader = SwfReader::Open(path, refusal);
    if (!reader)
        return std::nullopt;
    SwfSoundListing listing;
    listing.end = reader->Walk(listing.list, progress);
    if (listing.end == SwfWalkEnd::Failed)
        listing.readError = reader->ReadError();
    return listing;
}

} // namespace wavelory
