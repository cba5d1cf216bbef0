/*
 * Records every call a SWF walk makes to its consumer as an SwfEvent, rebuilding tag bodies so
 * logs compare byte for byte, and turns logs into texts for test comparisons. A stack of
 * stream-head formats, with one entry per open timeline, lets a stream block be rebuilt with the
 * codec of the head in its own timeline. Sprite begins push a fresh entry and sprite ends pop it,
 * but never the main timeline's. KeptEvents prunes unfinished sprites, the Describe functions
 * render events as text, and WalkSwf opens a file and drives a log through the reader's walk.
 */
#include "tests/support/SwfEventLog.h"

#include "tests/support/Sha256.h"

namespace wavelory::test {

// The log keeps a tag's bytes as the tag held them, put together again from
// the packet: the fields the reader read off go back in front of the data,
// so a walk's log is pinned to the movie's bytes whatever the reader parses.
void SwfEventLog::OnEventSound(
    std::uint16_t id, const SoundDescription& sound, const SoundPacket& packet)
{
    // Only MP3 has the seek field; the 16-bit cast writes the seek samples back as the two bytes
    // that stood before the frames.
    Bytes data;
    if (sound.format.codec == kFlashCodecMp3)
        AppendU16(data, static_cast<std::uint16_t>(packet.seekSamples));
    data.insert(data.end(), packet.data.begin(), packet.data.end());
    // An absent declared sample count is logged as 0.
    events.push_back({SwfEvent::Kind::EventSound, id, sound.format,
        packet.declaredSamples.value_or(0), std::move(data)});
}

void SwfEventLog::OnStreamHead(const SoundDescription& sound)
{
    // A new head replaces only the current timeline's format, so later blocks in this timeline
    // follow it while an enclosing timeline's head stays as it was.
    heads_.back() = sound.format;
    events.push_back({SwfEvent::Kind::StreamHead, 0, sound.format, sound.samplesPerBlock, {}});
}

void SwfEventLog::OnStreamBlock(const SoundPacket& packet)
{
    Bytes body;
    // An MP3 block had a sample count and a seek field before its frames, and both go back in that
    // order; a block before any head in its timeline is judged by the default-constructed format.
    if (heads_.back().codec == kFlashCodecMp3) {
        AppendU16(body, static_cast<std::uint16_t>(packet.declaredSamples.value_or(0)));
        AppendU16(body, static_cast<std::uint16_t>(packet.seekSamples));
    }
    body.insert(body.end(), packet.data.begin(), packet.data.end());
    // A block carries no format or count: the codec only decides how its body is rebuilt.
    events.push_back({SwfEvent::Kind::StreamBlock, 0, {}, 0, std::move(body)});
}

void SwfEventLog::OnSpriteBegin(std::uint16_t spriteId)
{
    // Each sprite's timeline starts with no head, so its blocks are not read with the enclosing
    // stream's codec.
    heads_.emplace_back();
    SwfEvent event;
    event.kind = SwfEvent::Kind::SpriteBegin;
    event.id = spriteId;
    events.push_back(event);
}

void SwfEventLog::OnSpriteEnd(bool whole)
{
    // The main timeline's entry stays even on an end with no matching begin, so heads_.back()
    // always has an element.
    if (heads_.size() > 1)
        heads_.pop_back();
    SwfEvent event;
    event.kind = SwfEvent::Kind::SpriteEnd;
    event.whole = whole;
    events.push_back(event);
}

void SwfEventLog::OnSymbolName(SwfNameTag tag, std::uint16_t id, std::string_view name)
{
    SwfEvent event;
    event.kind = SwfEvent::Kind::SymbolName;
    event.id = id;
    event.nameTag = tag;
    event.name = name;
    events.push_back(event);
}

void SwfEventLog::OnBinaryData(std::uint16_t id, std::span<const std::uint8_t> data)
{
    SwfEvent event;
    event.kind = SwfEvent::Kind::BinaryData;
    event.id = id;
    event.data.assign(data.begin(), data.end());
    events.push_back(event);
}

void SwfEventLog::OnDamage(const SwfDamage& damage)
{
    damages.push_back(damage);
}

std::vector<SwfEvent> KeptEvents(const std::vector<SwfEvent>& events)
{
    std::vector<SwfEvent> kept;
    // Positions in `kept` where each open sprite's begin event goes. A sprite that ends unfinished
    // is cut back to its position, removing its begin and everything after it, nested sprites
    // included. Example: sound, begin, block, end unfinished gives begins {1}, and kept shrinks
    // from three events to the sound alone.
    std::vector<std::size_t> begins;
    for (const SwfEvent& event : events) {
        if (event.kind == SwfEvent::Kind::SpriteBegin) {
            begins.push_back(kept.size());
        } else if (event.kind == SwfEvent::Kind::SpriteEnd && !begins.empty()) {
            const std::size_t begin = begins.back();
            begins.pop_back();
            if (!event.whole) {
                kept.resize(begin);
                continue;
            }
        }
        // A whole end, and an end with no open begin, are kept as they came.
        kept.push_back(event);
    }
    return kept;
}

std::vector<std::string> DescribeEvents(const std::vector<SwfEvent>& events)
{
    std::vector<std::string> texts;
    for (const SwfEvent& event : events) {
        const std::string codec = "codec " + std::to_string(event.format.codec);
        switch (event.kind) {
        case SwfEvent::Kind::EventSound:
            texts.push_back("sound " + std::to_string(event.id) + " (" + codec + ", " +
                std::to_string(event.count) + " samples, " + std::to_string(event.data.size()) +
                " bytes)");
            break;
        case SwfEvent::Kind::StreamHead:
            texts.push_back("head (" + codec + ", " + std::to_string(event.count) + " per block)");
            break;
        case SwfEvent::Kind::StreamBlock:
            texts.push_back("block " + std::to_string(event.data.size()));
            break;
        case SwfEvent::Kind::SpriteBegin:
            texts.push_back("sprite");
            break;
        case SwfEvent::Kind::SpriteEnd:
            texts.push_back(event.whole ? "end" : "end unfinished");
            break;
        case SwfEvent::Kind::SymbolName:
            texts.push_back(
                std::string(event.nameTag == SwfNameTag::SymbolClass ? "class " : "export ") +
                std::to_string(event.id) + " '" + event.name + "'");
            break;
        case SwfEvent::Kind::BinaryData:
            texts.push_back("binary " + std::to_string(event.id) + " (" +
                std::to_string(event.data.size()) + " bytes)");
            break;
        }
    }
    return texts;
}

std::vector<std::string> DescribeEventsExactly(const std::vector<SwfEvent>& events)
{
    // Every kind in DescribeEvents pushes exactly one text, so texts[i] belongs to events[i].
    std::vector<std::string> texts = DescribeEvents(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SwfEvent& event = events[i];
        const FlashSoundFormat format = event.format;
        if (event.kind == SwfEvent::Kind::EventSound || event.kind == SwfEvent::Kind::StreamHead) {
            texts[i] += " format " + std::to_string(format.codec) + "/" +
                std::to_string(format.rateIndex) + "/" + (format.sixteenBit ? "16" : "8") + "/" +
                (format.stereo ? "stereo" : "mono");
        }
        // The hash pins the content of the bytes, which the short text reduces to a size.
        if (event.kind == SwfEvent::Kind::EventSound || event.kind == SwfEvent::Kind::StreamBlock ||
            event.kind == SwfEvent::Kind::BinaryData)
            texts[i] += " " + Sha256Hex(event.data);
    }
    return texts;
}

std::optional<SwfWalkEnd> WalkSwf(const std::string& path, SwfEventLog& log, ProgressSink& progress)
{
    std::optional<SwfReader> reader = SwfReader::Open(path);
    // A movie that does not open gives nullopt, which is distinct from any walk result.
    if (!reader)
        return std::nullopt;
    return reader->Walk(log, progress);
}

} // namespace wavelory::test
