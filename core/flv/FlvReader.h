#pragma once

#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/SoundPacket.h"
#include "core/common/FileWindow.h"
#include "core/common/ProgressSink.h"
#include "core/common/SourceRefusal.h"
#include "core/flv/FlvDescription.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// What the walk over an FLV file's tags finds in its audio track.
class FlvAudioConsumer {
public:
    virtual ~FlvAudioConsumer() = default;

    // The first audio tag's sound information fixes the track: later tags
    // claiming another codec change nothing. False stops the walk (a codec
    // that is not converted, or nowhere to put it).
    virtual bool OnTrack(const SoundDescription& sound) = 0;
    // One audio tag's packet: its data after the information byte (and, for
    // AAC, after the packet type: a sequence header's AudioSpecificConfig or
    // a raw frame, either of which may be empty). Each tag's ADPCM data is a
    // stream of its own.
    virtual void OnPacket(const SoundPacket& packet) = 0;
};

// How a walk over an FLV file's tags ended.
struct FlvWalkOutcome {
    bool cancelled = false;
    // The file ends inside a tag, at this offset (its size): the tag is left
    // out, audio or not.
    std::optional<std::uint64_t> cutAt;
    // The first tag whose previous-tag-size field disagrees with the tag
    // before it (at this offset), and how many tags do. The walk goes on:
    // the tags' own headers say where they end.
    std::optional<std::uint64_t> sizeMismatchAt;
    std::uint64_t sizeMismatches = 0;
    // The walk met a video tag.
    bool video = false;
    // A read of the file failed at this offset, or the file shrank under
    // it: the walk stopped there. `readError` is the system's error number
    // (ENOMEM when a tag did not fit in memory; 0 when the file shrank).
    std::optional<std::uint64_t> readFailedAt;
    int readError = 0;
};

// One FLV file read front to back through a bounded window, so a video of
// any size costs a few megabytes; offsets are 64-bit. It reports its audio
// and knows nothing of outputs.
class FlvReader {
public:
    static constexpr std::uint64_t kHeaderSize = 9;
    static constexpr std::uint64_t kTagHeaderSize = 11;
    static constexpr std::uint8_t kAudioTag = 8;
    static constexpr std::uint8_t kVideoTag = 9;
    static constexpr std::uint8_t kScriptTag = 18;

    // Reads the 9 header bytes; nothing when the file cannot be read or does
    // not start "FLV" (`refusal`, when given, then says which). Later reads
    // take at least `readSize` bytes, or up to the end of the file.
    static std::optional<FlvReader> Open(const std::string& path, SourceRefusal* refusal = nullptr,
        std::size_t readSize = FileWindow::kDefaultRead);
    // The video an open file holds from its start (a video in memory).
    static std::optional<FlvReader> Open(File file, SourceRefusal* refusal = nullptr,
        std::size_t readSize = FileWindow::kDefaultRead);
    // A read size for a glance, which touches a few small ranges only.
    static constexpr std::size_t kGlanceReadSize = std::size_t{1} << 16;

    // Walks every tag from the first, reporting the offset of the next tag
    // after each; stops at a tag cut off by the end of the file, at a read
    // that fails, when the consumer refuses the track, or on cancel.
    FlvWalkOutcome Walk(FlvAudioConsumer& consumer, ProgressSink& progress);
    // Instead of a walk: what the video holds, from the first audio, video
    // and onMetaData tags and, when the metadata gives no duration, the
    // last audio tag. Reads no more tags than that needs; nothing on cancel.
    std::optional<FlvDescription> Describe(ProgressSink& progress);
    // Instead of a walk: the first few tags and the last one. Reads a few
    // ranges of the file whatever its size.
    FlvGlance Glance();

    std::uint8_t version() const { return version_; }
    std::uint64_t size() const { return window_.size(); }
    std::uint64_t firstTag() const { return firstTag_; }

private:
    struct Tag {
        std::uint64_t offset = 0; // of its header
        std::uint8_t type = 0;
        std::uint32_t dataSize = 0;
        std::uint32_t timestamp = 0; // milliseconds
        std::uint64_t DataStart() const { return offset + kTagHeaderSize; }
        std::uint64_t End() const { return DataStart() + dataSize; }
    };

    FlvReader() = default;
    // The header of the tag at `position`, which follows `previous`; nothing
    // at the end of the file, at a tag it cuts off (`outcome.cutAt`), or
    // when a read fails. A size field between the two that disagrees with
    // `previous` goes into `outcome`.
    std::optional<Tag> ReadTag(
        std::uint64_t position, const std::optional<Tag>& previous, FlvWalkOutcome& outcome);
    // False when the consumer stops the walk.
    bool HandleAudioTag(
        std::span<const std::uint8_t> data, std::uint32_t timestamp, FlvAudioConsumer& consumer);

    FileWindow window_;
    std::uint8_t version_ = 0;
    std::uint64_t firstTag_ = 0;
    std::optional<FlashSoundFormat> track_;
};

} // namespace wavelory
