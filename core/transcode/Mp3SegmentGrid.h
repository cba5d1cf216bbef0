#pragma once

#include <cstdint>
#include <optional>

namespace wavelory {

// Where the MP3 of a long sound is cut so that its segments can be encoded
// side by side and joined. The cuts depend on the sound's rates and length
// alone, never on how many threads encode, so the file is the same however
// it was made.
//
// Segments keep segmentFrames MPEG frames each, in order, but for those
// made once the sound has ended: tailFrames each, then the rest, so that
// the threads run out of work at much the same time. A segment's encoder
// starts preRollFrames earlier, so that its psychoacoustic model, filters,
// resampler and bit reservoir have settled on the sound before the first
// frame kept (and the kept frames overlap the frame
// before them as the one encoder would have made them), and runs on
// postRollFrames later, so that the last kept frames are made of the sound
// rather than of the zeros a flush adds. The frames of both are dropped.
struct Mp3SegmentGrid {
    std::int32_t inputRate = 0;
    std::int32_t outputRate = 0;
    std::uint32_t frameSamples = 0; // per MPEG frame at the output rate
    std::uint64_t segmentFrames = 0;
    std::uint64_t tailFrames = 0;
    std::uint64_t preRollFrames = 0;
    std::uint64_t postRollFrames = 0;

    // The first input sample that output frame `frame` is made from (at
    // the output rate, frame * frameSamples), rounded up; exact for the
    // frames where an encoder starts.
    std::uint64_t InputSampleOf(std::uint64_t frame) const;
    // Sounds of more input samples than this are cut: half a minute, and
    // at least one whole segment and its post-roll.
    std::uint64_t CutAbove() const;
};

// The grid for a sound at `inputRate` encoded at `outputRate`. An encoder
// must start on an input sample that falls on a frame's first output sample
// exactly; nothing when such starting points are so far apart (5512 Hz to
// 11025 Hz: a minute) that the sound is better encoded whole.
std::optional<Mp3SegmentGrid> Mp3SegmentGridFor(std::int32_t inputRate, std::int32_t outputRate);

} // namespace wavelory
