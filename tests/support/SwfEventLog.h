#pragma once

#include "core/swf/SwfReader.h"
#include "tests/support/LittleEndian.h"

#include <string>
#include <vector>

namespace wavelory::test {

// One call a walk made to its consumer.
struct SwfEvent {
    enum class Kind {
        EventSound,
        StreamHead,
        StreamBlock,
        SpriteBegin,
        SpriteEnd,
        SymbolName,
        BinaryData,
    };

    Kind kind = Kind::EventSound;
    std::uint16_t id = 0; // of an event sound, a sprite, a named character or binary data
    FlashSoundFormat format; // of an event sound or a head
    std::uint32_t count = 0; // an event sound's samples, a head's samples per block
    // An event sound's bytes after the count, a block's body, binary data
    // after its fixed fields.
    Bytes data;
    bool whole = true; // of a sprite's end
    SwfNameTag nameTag = SwfNameTag::ExportAssets; // of a name
    std::string name{};
};

// A consumer that keeps every call as it came.
class SwfEventLog final : public SwfSoundConsumer {
public:
    void OnEventSound(
        std::uint16_t id, const SoundDescription& sound, const SoundPacket& packet) override;
    void OnStreamHead(const SoundDescription& sound) override;
    void OnStreamBlock(const SoundPacket& packet) override;
    void OnSpriteBegin(std::uint16_t spriteId) override;
    void OnSpriteEnd(bool whole) override;
    void OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name) override;
    bool WantsBinaryData() const override { return wantsBinaryData; }
    void OnBinaryData(std::uint16_t id, std::span<const std::uint8_t> data) override;
    void OnDamage(const SwfDamage& damage) override;

    std::vector<SwfEvent> events;
    std::vector<SwfDamage> damages; // kept apart from the events
    bool wantsBinaryData = true;

private:
    std::vector<FlashSoundFormat> heads_ = std::vector<FlashSoundFormat>(1); // each timeline's
};

// The events a consumer keeps: a sprite that did not end whole goes, with
// everything reported inside it.
std::vector<SwfEvent> KeptEvents(const std::vector<SwfEvent>& events);

// Short texts of the events, for readable comparisons: "sound 3 (codec 2,
// 1152 samples, 20 bytes)", "head (codec 1, 4096 per block)", "block 20",
// "sprite", "end", "end unfinished", "export 3 'bgm'", "class 3 'a.b.Jump'",
// "binary 4 (20 bytes)".
// A sprite's id is left out, as walks were pinned before it was reported.
std::vector<std::string> DescribeEvents(const std::vector<SwfEvent>& events);
// The same with every field: the whole format byte, and the SHA-256 of an
// event sound's, a block's or binary data's bytes, for pinning what a walk
// reports.
std::vector<std::string> DescribeEventsExactly(const std::vector<SwfEvent>& events);

// Walks the movie at `path` to the end, the log keeping every call; the
// walk's result, or nothing when the movie does not open.
std::optional<SwfWalkEnd> WalkSwf(
    const std::string& path, SwfEventLog& log, ProgressSink& progress);

} // namespace wavelory::test
