#pragma once

#include "core/swf/SwfReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wavelory {

// One sound of a movie as its tags describe it, nothing decoded.
struct SwfSoundEntry {
    enum class Kind { Event, Stream };

    Kind kind = Kind::Event;
    std::uint16_t id = 0; // an event sound's character id
    std::string linkName; // the name a movie exports it by; empty without one
    FlashSoundFormat format;
    // An event sound's claim; a stream's sum over its blocks, counted as the
    // conversion counts them (an MP3 block's own count, else the head's
    // samples per block).
    std::uint64_t sampleCount = 0;
    std::uint16_t samplesPerBlock = 0; // a stream's head
    std::uint64_t blocks = 0; // a stream's
    // Where the tag is: the main timeline, or a sprite's (its id when the
    // reader gives it).
    bool inSprite = false;
    std::optional<std::uint16_t> spriteId;

    // The length the sample count and the rate make.
    double Seconds() const;

    bool operator==(const SwfSoundEntry&) const = default;
};

// A consumer that only records: every event sound and every stream head in
// walk order, for showing what a movie holds without converting it.
class SwfSoundList final : public SwfSoundConsumer {
public:
    // Entries past this many are counted, not kept.
    static constexpr std::size_t kMaxEntries = 100000;

    void OnEventSound(std::uint16_t id, FlashSoundFormat format, std::uint32_t sampleCount,
        std::span<const std::uint8_t> data) override;
    void OnStreamHead(FlashSoundFormat format, std::uint16_t samplesPerBlock) override;
    void OnStreamBlock(std::span<const std::uint8_t> body) override;
    void OnSpriteBegin(std::uint16_t spriteId) override { BeginSprite(spriteId); }
    void OnSpriteEnd(bool whole) override;
    // A class name beats an exported name, whichever comes first.
    void OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name) override;

    // The sprite's id, where the reader gives it.
    void BeginSprite(std::optional<std::uint16_t> spriteId);
    // Names the event sound last defined with `id`.
    void SetLinkName(std::uint16_t id, std::string name);

    const std::vector<SwfSoundEntry>& entries() const { return entries_; }
    // Entries beyond kMaxEntries.
    std::uint64_t leftOut() const { return leftOut_; }
    // Entries dropped with a sprite the data ended inside.
    std::uint64_t lostInCutSprites() const { return lostInCutSprites_; }

private:
    struct Timeline {
        std::optional<std::uint16_t> spriteId;
        std::size_t firstEntry = 0; // entries from here on are its own
        std::optional<std::size_t> stream; // its current stream's entry
    };

    // Nothing when the list is full.
    SwfSoundEntry* Add(SwfSoundEntry entry);

    std::vector<SwfSoundEntry> entries_;
    std::vector<Timeline> timelines_{Timeline{}};
    std::unordered_map<std::uint16_t, std::size_t> lastById_;
    std::uint64_t leftOut_ = 0;
    std::uint64_t lostInCutSprites_ = 0;
};

// What the walk of a movie for its list of sounds ends with.
struct SwfSoundListing {
    SwfSoundList list;
    SwfWalkEnd end = SwfWalkEnd::Finished;
    int readError = 0; // for SwfWalkEnd::Failed
};

// Walks the movie and lists its sounds; nothing when it does not open.
std::optional<SwfSoundListing> ListSwfSounds(
    const std::string& path, ProgressSink& progress, SourceRefusal* refusal = nullptr);

} // namespace wavelory
