#pragma once

#include "core/common/File.h"
#include "core/common/WorkShare.h"
#include "core/transcode/Mp3FrameParts.h"
#include "core/transcode/Mp3SegmentGrid.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/Pcm16Blocks.h"
#include "core/transcode/PcmSink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wavelory {

// The MP3 sink for sounds of any length: a sound longer than half a minute
// is cut on its Mp3SegmentGrid and its segments are encoded by LAME side by
// side, each offered to the batch's other threads (WorkShare) and run here
// when none took it; the segments' frames are joined in order into one
// stream. Shorter sounds, and those whose rates have no grid, are encoded by
// one Mp3Sink, as they always were.
//
// The bit reservoir is why frames of two encodes cannot simply be put one
// after the other: the first frames kept of a segment point back into the
// dropped pre-roll frames for the start of their main data. LAME can only
// switch the reservoir off for a whole encode, which costs quality
// everywhere, so the joined stream is laid out anew instead
// (Mp3FramePacker): every frame's main data goes where the frames before
// it, in the joined stream, left room, so every main_data_begin points at
// bytes that are there. A frame for which too little room was left (the
// segment's own encoder had more in its reservoir at that point) gets the
// next higher bitrate, which never happens in most files and costs a few
// bytes when it does.
//
// The file is the same whichever threads encoded what. Memory holds the
// segments in flight (the share's helpers and two more) and the PCM of the
// one being gathered, whatever the sound's length.
class SegmentedMp3Sink final : public PcmSink {
public:
    // As Mp3Sink; `share`, when given, is offered the segments and must
    // outlive the sink.
    SegmentedMp3Sink(File& output, int kbps, bool gapless, WorkShare* share);
    ~SegmentedMp3Sink() override;
    SegmentedMp3Sink(const SegmentedMp3Sink&) = delete;
    SegmentedMp3Sink& operator=(const SegmentedMp3Sink&) = delete;

    bool Begin(const PcmFormat& format) override;
    bool Write(std::span<const std::uint8_t> frames) override;
    bool Finish() override;
    WrittenSound Written() const override;

    // Segments the sound was encoded in; 0 when it was encoded whole.
    std::uint64_t Segments() const { return segments_; }
    // The first MPEG frame of each segment after the first: where the joins
    // are.
    const std::vector<std::uint64_t>& Joins() const { return joins_; }
    // Frames of the joined stream given a higher bitrate (Mp3FramePacker).
    std::uint64_t RaisedFrames() const { return packer_ ? packer_->RaisedFrames() : 0; }

private:
    enum class State { Idle, Gathering, Segmenting, Whole, Finished, Failed };
    struct Segment;

    static void Encode(const Mp3Plan& plan, const std::vector<std::int16_t>& pcm, Segment& segment);
    bool Add(const std::int16_t* samples, std::size_t frames);
    bool StartSegmenting();
    // Hands the next `frames` frames (all the rest when 0) to a task.
    void Dispatch(std::uint64_t frames);
    // Joins the finished segments at the front; waits for (or runs) the
    // oldest while more than `inFlight` remain.
    bool Join(std::size_t inFlight);
    bool WriteJoined(std::span<const std::uint8_t> bytes);
    bool FinishWhole();
    bool FinishSegments();

    File& output_;
    int requestedKbps_;
    bool gapless_;
    WorkShare* share_;
    State state_ = State::Idle;
    Mp3Plan plan_;
    std::optional<Mp3SegmentGrid> grid_;
    Pcm16Blocks blocks_;
    std::unique_ptr<Mp3Sink> whole_;
    WrittenSound written_;

    // The PCM not yet handed to a segment, from input sample pcmStart_.
    std::vector<std::int16_t> pcm_;
    std::uint64_t pcmStart_ = 0;
    std::uint64_t input_ = 0; // input samples per channel so far
    std::uint64_t segments_ = 0; // handed over
    std::uint64_t nextFrame_ = 0; // the first frame of the next segment
    std::vector<std::uint64_t> joins_;
    TasksInOrder<std::shared_ptr<Segment>> inFlight_;
    std::optional<Mp3FramePacker> packer_;
    // The joined stream's Info frame, when gapless.
    std::uint64_t start_ = 0; // where the stream begins in the file
    std::size_t infoSize_ = 0;
    std::uint64_t bytes_ = 0; // of the stream so far, the Info frame included
    std::uint16_t musicCrc_ = 0;
    unsigned delay_ = 0;
    unsigned padding_ = 0;
    int lowpassHz_ = 0;
};

} // namespace wavelory
