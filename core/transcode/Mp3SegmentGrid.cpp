#include "core/transcode/Mp3SegmentGrid.h"

#include <algorithm>
#include <numeric>

namespace wavelory {
namespace {

// About thirty seconds a segment: joins cost their pre-roll (a thirtieth
// of that), and a batch's threads still find enough segments to share.
constexpr std::uint64_t kSegmentSeconds = 30;
// LAME's encoder starts with an empty bit reservoir. Eight frames settle
// its model and filters, but an attack just after the join then gets fewer
// bits than LAME alone would give it (1.8 dB less over 50 ms of music);
// after 32 frames (0.84 s at 44.1 kHz) the reservoir has filled as the
// one encoder's has, and the joins are as good as the frames between them.
constexpr std::uint64_t kMinPreRollFrames = 32;
// LAME looks a little over a frame ahead; four frames leave room.
constexpr std::uint64_t kPostRollFrames = 4;
// Segments made once the sound has ended are a quarter as long.
constexpr std::uint64_t kTailParts = 4;
// Shorter sounds are not worth the joins.
constexpr std::uint64_t kCutSeconds = 30;
// Starting points further apart than this make pre-rolls too costly.
constexpr std::uint64_t kMaxStepSeconds = 3;

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

std::uint64_t Mp3SegmentGrid::CutAbove() const
{
    const std::uint64_t frames =
        kCutSeconds * static_cast<std::uint64_t>(outputRate) / frameSamples;
    return InputSampleOf(std::max(frames, segmentFrames + postRollFrames));
}

std::uint64_t Mp3SegmentGrid::InputSampleOf(std::uint64_t frame) const
{
    const auto output = static_cast<std::uint64_t>(outputRate);
    const std::uint64_t samples = frame * frameSamples * static_cast<std::uint64_t>(inputRate);
    return (samples + output - 1) / output;
}

std::optional<Mp3SegmentGrid> Mp3SegmentGridFor(std::int32_t inputRate, std::int32_t outputRate)
{
    if (inputRate <= 0 || outputRate <= 0)
        return std::nullopt;
    Mp3SegmentGrid grid;
    grid.inputRate = inputRate;
    grid.outputRate = outputRate;
    grid.frameSamples = outputRate >= 32000 ? 1152 : 576;
    const auto output = static_cast<std::uint64_t>(outputRate);
    // Frames whose first sample is a whole input sample come every `step`.
    const std::uint64_t step = output /
        std::gcd(std::uint64_t{grid.frameSamples} * static_cast<std::uint64_t>(inputRate), output);
    if (step * grid.frameSamples > kMaxStepSeconds * output)
        return std::nullopt;
    grid.segmentFrames = RoundUp(kSegmentSeconds * output / grid.frameSamples, step);
    grid.tailFrames = RoundUp(grid.segmentFrames / kTailParts, step);
    grid.preRollFrames = RoundUp(kMinPreRollFrames, step);
    grid.postRollFrames = kPostRollFrames;
    return grid;
}

} // namespace wavelory
