#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace wavelory {

// Converts blocks of planar PCM (one buffer per channel) between sample rates, mono and stereo,
// and sample widths: std::uint8_t samples centred at 128 at 8 bits, std::int16_t at 16 bits.
//
// Rates change by whole factors from the two rates' greatest common divisor (up = output / gcd,
// down = input / gcd), without filtering:
// - up 1 (falling): runs of `down` samples are averaged, truncating toward zero;
// - down 1 (rising): each sample is followed by up - 1 samples stepping toward the next one. A
//   block's last sample only ends the last step and nothing is carried, so a block of n samples
//   gives (n - 1) * up samples;
// - otherwise each sample is repeated `up` times and runs of `down` of that are averaged.
// An average left unfinished at the end of a block is carried per channel into the next block, so
// a falling stream converts the same however it is cut. The carried runs are cleared only on
// construction, not by Configure: a new stream wants a new converter.
class PcmConverter {
public:
    // Stores the formats of the blocks that follow. When both rates are positive and differ it
    // also derives the rate factors; equal rates, or a rate of 0 or less, leave the factors as
    // they were and turn the rate stage off. Convert refuses channel counts other than 1 and 2 and
    // widths other than 8 and 16 bits, so an unconfigured converter converts nothing.
    void Configure(int inputRate, int inputChannels, int inputBits, int outputRate,
        int outputChannels, int outputBits);

    // Converts `count` samples per channel: rate first, then channels (mono to stereo copies left
    // to right, stereo to mono averages the two), then width. `rightIn` is read only for stereo
    // input and `rightOut` written only for stereo output; otherwise they may be null. Each output
    // buffer needs room for MaxOutputCount(count) samples; `outCount` receives the number written
    // per channel, and may be the variable that `count` came from. False, with nothing written,
    // `outCount` 0 and the carried runs unchanged, when the configuration is refused, a buffer it
    // needs is null while `count` is not 0, or the working buffers cannot be had.
    bool Convert(const void* leftIn, const void* rightIn, std::size_t count, void* leftOut,
        void* rightOut, std::size_t& outCount);

    // Room each output buffer needs for a block of `count` samples: count * (ratio + 1) while the
    // rate stage runs, else `count`; SIZE_MAX when that does not fit in std::size_t.
    std::size_t MaxOutputCount(std::size_t count) const;

    // Output rate / input rate (integer division) and the factors, as last derived; -1 before.
    int Ratio() const { return ratio_; }
    int UpFactor() const { return upFactor_; }
    int DownFactor() const { return downFactor_; }

private:
    // A channel's unfinished average. 64 bits so that no run of down factor samples overflows.
    struct Carry {
        std::int64_t sum = 0;
        std::int64_t count = 0;
    };

    bool RateStageRuns() const;
    std::optional<std::size_t> Room(std::size_t count) const;
    // Runs the rate stage on `samples` (count values), leaving the result in `samples`.
    std::size_t ConvertRate(std::vector<std::int32_t>& samples, std::size_t count, Carry& carry);

    int outputChannels_ = -1;
    int outputRate_ = -1;
    int outputBits_ = -1;
    int inputChannels_ = -1;
    int inputRate_ = -1;
    int inputBits_ = -1;
    int ratio_ = -1;
    int upFactor_ = -1;
    int downFactor_ = -1;
    Carry leftCarry_;
    Carry rightCarry_;

    // The block in the width of the stage at hand, one value per sample; kept between calls so
    // that a stream of blocks allocates only once.
    std::vector<std::int32_t> left_;
    std::vector<std::int32_t> right_;
    std::vector<std::int32_t> scratch_;
};

} // namespace wavelory
