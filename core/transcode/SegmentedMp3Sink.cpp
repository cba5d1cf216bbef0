/*
 * Encodes a sound to MP3, splitting it over helper threads when the rates have a segment grid. PCM
 * arrives through Pcm16Blocks as 16-bit blocks; without a grid, everything goes to a single
 * Mp3Sink. With a grid, PCM is gathered until more than CutAbove frames have come. It is then cut
 * into segments of MP3 frames, each encoded on its own with pre-roll and post-roll PCM and trimmed
 * to its kept frames. Segments are joined in dispatch order through packer_ and written; for
 * gapless output, an Info frame is written over a place reserved at the start.
 */
#include "core/transcode/SegmentedMp3Sink.h"

#include "core/transcode/Mp3Encoder.h"
#include "core/transcode/Mp3InfoFrame.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace wavelory {
namespace {

// PCM is gathered from the decoder in blocks of this many frames.
constexpr std::size_t kGatherFrames = 4096;

} // namespace

// A segment's encoding: what it must give, then what its encoder made, read
// once its task is done.
struct SegmentedMp3Sink::Segment {
    // Index, in the encoded frames, of the first one kept: preRollFrames for every segment but the
    // first, whose 0 keeps from the start.
    std::size_t first = 0; // the first frame kept of those encoded
    std::size_t expected = 0; // frames kept; 0 for all the rest (the last)
    std::optional<Mp3FrameParts> frames;
    unsigned delay = 0;
    unsigned padding = 0;
    int lowpassHz = 0;
};

// Encodes a segment's PCM whole and keeps its frames.
void SegmentedMp3Sink::Encode(
    const Mp3Plan& plan, const std::vector<std::int16_t>& pcm, Segment& segment)
{
    Mp3Encoder encoder;
    std::vector<std::uint8_t> bytes;
    // Any failure returns with `frames` empty, which Join treats as a failed segment.
    if (!encoder.Open(bytes) || !ConfigureMp3Encoder(encoder, plan, false))
        return;
    segment.lowpassHz = encoder.GetLowpassHz();
    const std::size_t frames = pcm.size() / plan.channels;
    for (std::size_t at = 0; at < frames; at += Mp3Sink::kBlockFrames) {
        const std::size_t block = std::min(Mp3Sink::kBlockFrames, frames - at);
        if (!encoder.EncodeInterleaved(pcm.data() + at * plan.channels, block))
            return;
    }
    if (!encoder.Close())
        return;
    segment.delay = encoder.GetDelay();
    segment.padding = encoder.GetPadding();
    // An `expected` of 0 passes half the size_t range as the count, so the last segment keeps
    // every frame after `first`.
    segment.frames = UnpackMp3Frames(bytes, segment.first,
        segment.expected == 0 ? std::numeric_limits<std::size_t>::max() / 2 : segment.expected);
}

SegmentedMp3Sink::SegmentedMp3Sink(File& output, int kbps, bool gapless, WorkShare* share)
    : output_(output)
    , requestedKbps_(kbps)
    , gapless_(gapless)
    , share_(share)
    , inFlight_(share)
{
}

// A segment no thread has taken goes with the sink (the share holds it
// weakly); one a helper is encoding holds all it uses and is dropped there.
SegmentedMp3Sink::~SegmentedMp3Sink() = default;

bool SegmentedMp3Sink::Begin(const PcmFormat& format)
{
    if (state_ != State::Idle)
        return false;
    // Failed is set first, so every return before a state is chosen leaves the sink refusing later
    // calls.
    state_ = State::Failed;
    if (!blocks_.Configure(format, kGatherFrames))
        return false;
    plan_ =
        PlanMp3(static_cast<std::int32_t>(format.sampleRate), blocks_.Channels(), requestedKbps_);
    grid_ = Mp3SegmentGridFor(plan_.inputRate, plan_.settings.rate);
    // Without a grid for these rates, the whole sound goes through one Mp3Sink.
    if (!grid_) {
        whole_ = std::make_unique<Mp3Sink>(output_, requestedKbps_, gapless_);
        if (!whole_->Begin(format))
            return false;
        state_ = State::Whole;
        return true;
    }
    state_ = State::Gathering;
    return true;
}

bool SegmentedMp3Sink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ == State::Whole)
        return whole_->Write(frames) || (state_ = State::Failed, false);
    if (state_ != State::Gathering && state_ != State::Segmenting)
        return false;
    if (!blocks_.Add(frames, [this](const std::int16_t* samples, std::size_t count) {
            return Add(samples, count);
        })) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool SegmentedMp3Sink::Add(const std::int16_t* samples, std::size_t frames)
{
    pcm_.insert(pcm_.end(), samples, samples + frames * plan_.channels);
    input_ += frames;
    // Past CutAbove frames the sound is long enough to split; until then it may still end and be
    // encoded whole at Finish.
    if (state_ == State::Gathering && input_ > grid_->CutAbove() && !StartSegmenting())
        return false;
    if (state_ != State::Segmenting)
        return true;
    // Segments are joined as soon as more than helpers + 2 are outstanding (1 without a share),
    // which limits how many PCM copies are held at once.
    const std::size_t inFlight = share_ ? share_->Helpers() + 2 : 1;
    // A segment is dispatched once the input covers its kept frames and the post-roll after them,
    // with InputSampleOf giving the input position of an MP3 frame index.
    while (
        input_ >= grid_->InputSampleOf(nextFrame_ + grid_->segmentFrames + grid_->postRollFrames)) {
        Dispatch(grid_->segmentFrames);
        if (!Join(inFlight))
            return false;
    }
    return true;
}

bool SegmentedMp3Sink::StartSegmenting()
{
    const std::optional<std::uint64_t> start = output_.Position();
    if (!start)
        return false;
    start_ = *start;
    const bool mpeg1 = grid_->frameSamples == 1152;
    packer_.emplace(mpeg1, static_cast<std::uint32_t>(plan_.settings.rate), plan_.settings.kbps);
    if (gapless_) {
        // The Info frame's place, written over once the stream is complete.
        infoSize_ =
            Mp3InfoFrameSize(static_cast<std::uint32_t>(plan_.settings.rate), plan_.channels == 1);
        const std::vector<std::uint8_t> place(infoSize_, 0);
        if (infoSize_ == 0 || !output_.Write(place.data(), place.size()))
            return false;
        bytes_ = infoSize_;
    }
    state_ = State::Segmenting;
    return true;
}

void SegmentedMp3Sink::Dispatch(std::uint64_t frames)
{
    const Mp3SegmentGrid& grid = *grid_;
    const bool last = frames == 0;
    const std::uint64_t firstKept = nextFrame_;
    // Each segment after the first starts encoding preRollFrames early. With segments of 100
    // frames and a pre-roll of 2, the second segment encodes from frame 98 and drops 2.
    const std::uint64_t firstEncoded = firstKept == 0 ? 0 : firstKept - grid.preRollFrames;
    ++segments_;
    if (firstKept != 0)
        joins_.push_back(firstKept);
    nextFrame_ += frames;
    const std::uint64_t from = grid.InputSampleOf(firstEncoded);
    const std::uint64_t to =
        last ? input_ : grid.InputSampleOf(firstKept + frames + grid.postRollFrames);
    const std::size_t channels = plan_.channels;
    // pcmStart_ is the input position of pcm_'s first sample, so positions are offset by it to
    // index the buffer.
    const auto begin = pcm_.begin() + static_cast<std::ptrdiff_t>((from - pcmStart_) * channels);
    std::vector<std::int16_t> pcm(
        begin, pcm_.begin() + static_cast<std::ptrdiff_t>((to - pcmStart_) * channels));
    if (!last) {
        // What the next segment's pre-roll needs stays.
        const std::uint64_t next = grid.InputSampleOf(nextFrame_ - grid.preRollFrames);
        pcm_.erase(pcm_.begin(),
            pcm_.begin() + static_cast<std::ptrdiff_t>((next - pcmStart_) * channels));
        pcmStart_ = next;
    }

    auto segment = std::make_shared<Segment>();
    segment->first = static_cast<std::size_t>(firstKept - firstEncoded);
    segment->expected = static_cast<std::size_t>(frames);
    // The task captures the plan and the PCM by value, the segment by shared pointer, and no
    // `this`.
    inFlight_.Add(
        [plan = plan_, pcm = std::move(pcm), segment] { Encode(plan, pcm, *segment); }, segment);
}

bool SegmentedMp3Sink::Join(std::size_t inFlight)
{
    // Takes segments oldest first, so frames are written in sound order. It takes the oldest while
    // more than `inFlight` are outstanding or the oldest is done; Join(0) takes them all.
    while (!inFlight_.empty() && (inFlight_.size() > inFlight || inFlight_.OldestDone())) {
        const std::shared_ptr<Segment> segment = inFlight_.TakeOldest();
        const Segment& result = *segment;
        // A segment with no frames, or with a count other than the expected one (checked for all
        // but the last), fails the sink.
        if (!result.frames || result.frames->frames.empty() ||
            (result.expected != 0 && result.frames->frames.size() != result.expected))
            return false;
        // Delay and lowpass come from the first segment, the stream's start. Padding is
        // overwritten by each segment, so it ends as the last segment's.
        if (packer_->Frames() == 0) {
            delay_ = result.delay;
            lowpassHz_ = result.lowpassHz;
        }
        padding_ = result.padding;
        for (const Mp3FramePart& frame : result.frames->frames) {
            if (!packer_->Add(frame, result.frames->DataOf(frame)))
                return false;
        }
        if (!WriteJoined(packer_->Take()))
            return false;
    }
    return true;
}

bool SegmentedMp3Sink::WriteJoined(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return true;
    // The CRC covers only the music bytes, while bytes_ began at the Info frame's size.
    if (gapless_)
        musicCrc_ = LameCrc16(musicCrc_, bytes);
    bytes_ += bytes.size();
    return output_.Write(bytes.data(), bytes.size());
}

bool SegmentedMp3Sink::Finish()
{
    bool ok = false;
    switch (state_) {
    case State::Whole:
        ok = whole_->Finish();
        if (ok)
            written_ = whole_->Written();
        break;
    case State::Gathering:
    case State::Segmenting:
        // Flushing may itself start segmenting or dispatch a segment, so the state is read only
        // after it.
        ok = blocks_.Flush([this](const std::int16_t* samples, std::size_t count) {
            return Add(samples, count);
        }) &&
            (state_ == State::Gathering ? FinishWhole() : FinishSegments());
        break;
    default:
        break;
    }
    state_ = ok ? State::Finished : State::Failed;
    return ok;
}

bool SegmentedMp3Sink::FinishWhole()
{
    whole_ = std::make_unique<Mp3Sink>(output_, requestedKbps_, gapless_);
    // pcm_ holds 16-bit interleaved frames of plan_.channels at the input rate, which is the
    // format given to the new sink.
    const PcmFormat format{static_cast<std::uint32_t>(plan_.inputRate), plan_.channels, 16};
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(pcm_.data()), pcm_.size() * sizeof(std::int16_t));
    if (!whole_->Begin(format) || !whole_->Write(bytes) || !whole_->Finish())
        return false;
    written_ = whole_->Written();
    pcm_ = {};
    return true;
}

bool SegmentedMp3Sink::FinishSegments()
{
    // The sound's end is known now: what remains goes in shorter segments,
    // so that the threads run out of work at much the same time.
    const Mp3SegmentGrid& grid = *grid_;
    // Tail segments are cut while the input still covers two of them plus the post-roll, so the
    // final segment is left with less than that.
    while (input_ >= grid.InputSampleOf(nextFrame_ + 2 * grid.tailFrames + grid.postRollFrames))
        Dispatch(grid.tailFrames);
    Dispatch(0);
    // The PCM is released before waiting on every segment, as each task holds its own copy.
    pcm_ = {};
    if (!Join(0))
        return false;
    packer_->Finish();
    if (!WriteJoined(packer_->Take()))
        return false;
    // For example, 1000 MP3 frames of 1152 samples are 1152000 encoded samples; gapless output
    // subtracts delay and padding from this, never going below 0.
    const std::uint64_t encoded = packer_->Frames() * grid_->frameSamples;
    if (gapless_) {
        Mp3InfoFacts facts;
        facts.sampleRate = static_cast<std::uint32_t>(plan_.settings.rate);
        facts.mono = plan_.channels == 1;
        facts.kbps = plan_.settings.kbps;
        facts.lowpassHz = lowpassHz_;
        facts.frames = static_cast<std::uint32_t>(packer_->Frames());
        facts.bytes = bytes_;
        facts.delay = delay_;
        facts.padding = padding_;
        facts.musicCrc = musicCrc_;
        const std::vector<std::uint8_t> frame = MakeMp3InfoFrame(facts);
        // The Info frame must have the reserved size to fit exactly over the place written at
        // start_.
        if (frame.size() != infoSize_ || !output_.WriteAt(start_, frame.data(), frame.size()))
            return false;
    }
    written_.format = OutputFormat::Mp3;
    written_.sampleRate = static_cast<std::uint32_t>(plan_.settings.rate);
    written_.channels = static_cast<std::uint16_t>(plan_.channels);
    written_.bitsPerSample = 16;
    written_.frames =
        gapless_ ? encoded - std::min<std::uint64_t>(encoded, delay_ + padding_) : encoded;
    written_.warning = Mp3BitrateWarning(requestedKbps_, plan_.settings.kbps, plan_.settings.rate);
    return true;
}

WrittenSound SegmentedMp3Sink::Written() const
{
    return written_;
}

} // namespace wavelory
