#pragma once

#include "core/common/File.h"
#include "core/common/WorkShare.h"
#include "core/transcode/FlacSegment.h"
#include "core/transcode/Md5Digest.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace wavelory {

// Encodes one sound's PCM as a 16-bit FLAC file through libFLAC into an
// open file: the source's rate, stereo from two channels or more (the first
// two), else mono; 8-bit samples widened.
//
// The sound is cut into segments of whole blocks, each encoded by its own
// libFLAC encoder, as a task that a thread of a WorkShare may take; their
// frames, renumbered, are written in order. libFLAC codes each block on its
// own, so the file is byte for byte what one encoder would make of the
// whole sound, whichever threads did the work. The STREAMINFO, written
// first as libFLAC starts it, is completed at Finish (frame sizes, length,
// MD5), so the file is whole when Finish succeeds.
class FlacSink final : public PcmSink {
public:
    // Frames handed to libFLAC at a time: one FLAC block.
    static constexpr std::size_t kBlockFrames = FlacStreamSettings::kBlockFrames;
    // Blocks of a segment: 3 s of 44.1 kHz sound, 512 KiB of stereo PCM.
    // Long enough that starting an encoder and handing the task over cost
    // little beside encoding it; short enough that a sound of a minute is
    // shared among many threads, and that the few segments held at once
    // take a few megabytes. Sounds shorter than this are encoded at once.
    static constexpr std::size_t kSegmentBlocks = 32;

    // `output` must be empty, must outlive the sink and is never closed by
    // it. Segments are offered to `share`, when given, and waited for by
    // the sink; without one, the sink encodes them itself.
    explicit FlacSink(File& output, WorkShare* share = nullptr);
    ~FlacSink() override;
    FlacSink(const FlacSink&) = delete;
    FlacSink& operator=(const FlacSink&) = delete;

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;
    WrittenSound Written() const override;

    // Channels of the file: 1, or 2 for two channels or more; 0 until Begin.
    unsigned Channels() const { return blocks_.Channels(); }
    // Frames encoded so far.
    std::uint64_t Frames() const { return frames_; }

private:
    enum class State { Idle, Running, Finished, Failed };

    bool Gather(const std::int16_t* samples, std::size_t frames);
    // Hands the gathered PCM over to a new task.
    bool StartSegment();
    // Waits for the oldest segment and writes its frames.
    bool WriteOldest();
    bool CompleteStreamInfo();

    File& output_;
    WorkShare* const share_;
    // Segments started and not yet written, oldest first.
    std::size_t maxPending_ = 0;
    TasksInOrder<std::shared_ptr<FlacSegment>> segments_;
    FlacStreamSettings settings_;
    Pcm16Blocks blocks_;
    Md5Digest md5_;
    std::vector<std::int16_t> gathered_; // of the segment being filled
    std::uint64_t nextFrame_ = 0; // the number of the next segment's first frame
    std::array<std::uint8_t, 34> streamInfo_{}; // as libFLAC began it
    std::uint32_t minFrameBytes_ = 0;
    std::uint32_t maxFrameBytes_ = 0;
    std::uint64_t frames_ = 0;
    State state_ = State::Idle;
};

} // namespace wavelory
