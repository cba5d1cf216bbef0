#pragma once

#include "core/swf/SwfReader.h"
#include "core/transcode/SoundSampleCount.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wavelory {

// One sound of a movie as its tags describe it, nothing decoded.
struct SwfSoundEntry {
    // Binary: an MP3 or WAVE file the movie holds as binary data.
    enum class Kind { Event, Stream, Binary };

    Kind kind = Kind::Event;
    std::uint16_t id = 0; // an event sound's or binary data's character id
    std::string linkName; // the name a movie exports it by; empty without one
    FlashSoundFormat format;
    // The rate, channels and samples of a WAV output of the sound
    // (SoundSampleCount): an MP3 sound's as its frames have them.
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint64_t sampleCount = 0;
    std::uint16_t samplesPerBlock = 0; // a stream's head
    std::uint64_t blocks = 0; // a stream's that hold data
    // Where the tag is: the main timeline, or a sprite's (its id when the
    // reader gives it).
    bool inSprite = false;
    std::optional<std::uint16_t> spriteId;
    // The binary data ids it is nested in, outermost first, as
    // ExtractedSound::nested has them.
    std::vector<std::uint16_t> nested;

    // The length the sample count and the rate make.
    double Seconds() const;

    bool operator==(const SwfSoundEntry&) const = default;
};

// A consumer that only records the sounds a conversion of the movie saves,
// in walk order, for showing what a movie holds without converting it: every
// event sound of a codec that is saved, and every stream of such a codec
// that has blocks of data. Stream heads without any are only counted.
class SwfSoundList final : public SwfSoundConsumer {
public:
    // Entries past this many are counted, not kept.
    static constexpr std::size_t kMaxEntries = 100000;

    void OnEventSound(
        std::uint16_t id, const SoundDescription& sound, const SoundPacket& packet) override;
    void OnStreamHead(const SoundDescription& sound) override;
    void OnStreamBlock(const SoundPacket& packet) override;
    void OnSpriteBegin(std::uint16_t spriteId) override { BeginSprite(spriteId); }
    void OnSpriteEnd(bool whole) override;
    // Ends the main timeline's stream; the walk's owner calls it at the end.
    void FinishWalk();
    // A class name beats an exported name, whichever comes first.
    void OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name) override;
    // Movies in binary data are listed as the conversion walks them, their
    // sounds after the path to them; MP3 and PCM WAVE files as sounds.
    bool WantsBinaryData() const override { return true; }
    void OnBinaryData(std::uint16_t id, std::span<const std::uint8_t> data) override;

    // The sprite's id, where the reader gives it.
    void BeginSprite(std::optional<std::uint16_t> spriteId);
    // Where the movie walked is, for the walks of the movies nested in it:
    // without, binary data is looked at but no movie in it walked.
    void SetNesting(std::size_t depth, std::vector<std::uint16_t> path, std::uint64_t* memoryLeft,
        ProgressSink* progress)
    {
        depth_ = depth;
        path_ = std::move(path);
        memoryLeft_ = memoryLeft;
        progress_ = progress;
    }
    // Names the event sound last defined with `id`.
    void SetLinkName(std::uint16_t id, std::string name);

    const std::vector<SwfSoundEntry>& entries() const { return entries_; }
    // What the walk of nested movies had to say ("binary data 12: ...").
    const std::vector<std::string>& nestedNotes() const { return nestedNotes_; }
    // Entries beyond kMaxEntries.
    std::uint64_t leftOut() const { return leftOut_; }
    // Entries dropped with a sprite the data ended inside.
    std::uint64_t lostInCutSprites() const { return lostInCutSprites_; }
    // Stream heads without any block, or of a codec that is not saved.
    std::uint64_t headsWithoutSound() const { return headsWithoutSound_; }
    // Event sounds of a codec that is not saved, by codec code, in walk order.
    const std::vector<std::pair<std::uint16_t, std::uint8_t>>& unsupported() const
    {
        return unsupported_;
    }

private:
    // A timeline's current stream, while its blocks come.
    struct Stream {
        SwfSoundEntry entry;
        SoundSampleCount count;
    };
    struct Timeline {
        std::optional<std::uint16_t> spriteId;
        std::size_t firstEntry = 0; // entries from here on are its own
        std::optional<Stream> stream;
    };

    // Lists the timeline's stream when its blocks held a sample.
    void FinishStream(Timeline& timeline);

    // Nothing when the list is full.
    SwfSoundEntry* Add(SwfSoundEntry entry);

    std::vector<SwfSoundEntry> entries_;
    std::vector<Timeline> timelines_ = std::vector<Timeline>(1);
    std::unordered_map<std::uint16_t, std::size_t> lastById_;
    std::uint64_t leftOut_ = 0;
    std::uint64_t lostInCutSprites_ = 0;
    std::uint64_t headsWithoutSound_ = 0;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> unsupported_;
    std::vector<std::string> nestedNotes_;
    // How deep in binary data the listed movie is, by which ids, and the
    // memory the levels may still take (shared, as the conversion shares it).
    std::size_t depth_ = 0;
    std::vector<std::uint16_t> path_;
    std::uint64_t* memoryLeft_ = nullptr;
    ProgressSink* progress_ = nullptr;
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
// The same for a movie opened.
SwfSoundListing ListSwfSounds(SwfReader reader, ProgressSink& progress);
// The same for a movie in an open file (an archive's entry in memory).
std::optional<SwfSoundListing> ListSwfSounds(
    File file, ProgressSink& progress, SourceRefusal* refusal = nullptr);

} // namespace wavelory
