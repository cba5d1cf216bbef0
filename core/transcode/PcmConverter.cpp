#include "core/transcode/PcmConverter.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>

namespace wavelory {

namespace {

bool ValidChannels(int channels)
{
    return channels == 1 || channels == 2;
}

bool ValidBits(int bits)
{
    return bits == 8 || bits == 16;
}

// Brings a value into the range of the sample width the way the sample type itself wraps.
std::int32_t Wrap(std::int64_t value, bool sixteenBit)
{
    return sixteenBit ? static_cast<std::int16_t>(value) : static_cast<std::uint8_t>(value);
}

void Load(const void* in, std::size_t count, bool sixteenBit, std::int32_t* out)
{
    if (sixteenBit) {
        const auto* samples = static_cast<const std::int16_t*>(in);
        std::copy(samples, samples + count, out);
    } else {
        const auto* samples = static_cast<const std::uint8_t*>(in);
        std::copy(samples, samples + count, out);
    }
}

// The values are already within the width, so the narrowing loses nothing.
void Store(const std::int32_t* in, std::size_t count, bool sixteenBit, void* out)
{
    if (sixteenBit) {
        auto* samples = static_cast<std::int16_t*>(out);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(in[i]);
    } else {
        auto* samples = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::uint8_t>(in[i]);
    }
}

// Averages runs of `down` values of the stream that repeats every input sample `up` times,
// continuing and then leaving the unfinished run in `sum` and `taken`. The repeats are added in
// bulk, which gives the sums that adding them one by one would.
std::size_t Average(const std::int32_t* in, std::size_t count, std::int64_t up, std::int64_t down,
    bool sixteenBit, std::int64_t& sum, std::int64_t& taken, std::int32_t* out)
{
    std::size_t produced = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t repeats = up;
        while (repeats > 0) {
            // A run carried from a configuration with a larger down factor is already long
            // enough: it ends with the next value.
            const std::int64_t take = taken >= down ? 1 : std::min(repeats, down - taken);
            sum += in[i] * take;
            taken += take;
            repeats -= take;
            if (taken >= down) {
                out[produced++] = Wrap(sum / down, sixteenBit);
                sum = 0;
                taken = 0;
            }
        }
    }
    return produced;
}

// Steps from each sample toward the next in `up` equal steps of (next - sample) / ratio, each
// added to the value before it. The block's last sample only ends the last step.
std::size_t Interpolate(const std::int32_t* in, std::size_t count, std::int64_t up,
    std::int32_t ratio, bool sixteenBit, std::int32_t* out)
{
    std::size_t produced = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::int32_t step = (in[i + 1] - in[i]) / ratio;
        std::int32_t value = in[i];
        out[produced++] = value;
        for (std::int64_t k = 1; k < up; ++k) {
            value = Wrap(std::int64_t{value} + step, sixteenBit);
            out[produced++] = value;
        }
    }
    return produced;
}

} // namespace

void PcmConverter::Configure(int inputRate, int inputChannels, int inputBits, int outputRate,
    int outputChannels, int outputBits)
{
    outputChannels_ = outputChannels;
    outputRate_ = outputRate;
    outputBits_ = outputBits;
    inputChannels_ = inputChannels;
    inputRate_ = inputRate;
    inputBits_ = inputBits;
    if (!RateStageRuns())
        return;
    const int gcd = std::gcd(inputRate, outputRate);
    upFactor_ = outputRate / gcd;
    downFactor_ = inputRate / gcd;
    ratio_ = outputRate / inputRate;
}

bool PcmConverter::RateStageRuns() const
{
    return inputRate_ > 0 && outputRate_ > 0 && inputRate_ != outputRate_;
}

std::optional<std::size_t> PcmConverter::Room(std::size_t count) const
{
    if (!RateStageRuns())
        return count;
    // Since up / down < ratio + 1, a block of `count` samples with a carried run shorter than
    // `down` completes at most count * (ratio + 1) runs; a run carried from an earlier, longer
    // down factor ends on its first value and costs no more. Rising blocks give (count - 1) * up.
    const std::size_t factor = static_cast<std::size_t>(ratio_) + 1;
    if (count > std::numeric_limits<std::size_t>::max() / factor)
        return std::nullopt;
    return count * factor;
}

std::size_t PcmConverter::MaxOutputCount(std::size_t count) const
{
    return Room(count).value_or(std::numeric_limits<std::size_t>::max());
}

std::size_t PcmConverter::ConvertRate(
    std::vector<std::int32_t>& samples, std::size_t count, Carry& carry)
{
    const bool sixteenBit = inputBits_ == 16;
    std::size_t produced;
    if (downFactor_ == 1) {
        produced =
            Interpolate(samples.data(), count, upFactor_, ratio_, sixteenBit, scratch_.data());
    } else {
        std::int64_t sum = carry.count > 0 ? carry.sum : 0;
        std::int64_t taken = carry.count > 0 ? carry.count : 0;
        produced = Average(
            samples.data(), count, upFactor_, downFactor_, sixteenBit, sum, taken, scratch_.data());
        carry = {sum, taken};
    }
    samples.swap(scratch_);
    return produced;
}

bool PcmConverter::Convert(const void* leftIn, const void* rightIn, std::size_t count,
    void* leftOut, void* rightOut, std::size_t& outCount)
{
    outCount = 0;
    if (!ValidChannels(inputChannels_) || !ValidChannels(outputChannels_) ||
        !ValidBits(inputBits_) || !ValidBits(outputBits_))
        return false;
    const bool stereoIn = inputChannels_ == 2;
    const bool stereoOut = outputChannels_ == 2;
    const bool sixteenIn = inputBits_ == 16;
    const bool sixteenOut = outputBits_ == 16;
    if (count > 0 && (!leftIn || !leftOut || (stereoIn && !rightIn) || (stereoOut && !rightOut)))
        return false;

    // Every working buffer is sized for the largest block any stage can hold, before anything
    // changes, so that a failure leaves the converter as it was.
    const std::optional<std::size_t> room = Room(count);
    if (!room)
        return false;
    const bool rateStage = RateStageRuns();
    try {
        left_.resize(*room);
        if (stereoIn || stereoOut)
            right_.resize(*room);
        if (rateStage)
            scratch_.resize(*room);
    } catch (const std::exception&) {
        return false;
    }

    Load(leftIn, count, sixteenIn, left_.data());
    if (stereoIn)
        Load(rightIn, count, sixteenIn, right_.data());

    if (rateStage) {
        const std::size_t leftCount = ConvertRate(left_, count, leftCarry_);
        if (stereoIn) {
            const std::size_t rightCount = ConvertRate(right_, count, rightCarry_);
            // The carried runs of the two channels differ only when an earlier configuration was
            // mono; the right channel's missing samples are then made silent.
            if (rightCount < leftCount)
                std::fill(right_.begin() + static_cast<std::ptrdiff_t>(rightCount),
                    right_.begin() + static_cast<std::ptrdiff_t>(leftCount), sixteenIn ? 0 : 128);
        }
        count = leftCount;
    }

    if (stereoIn != stereoOut) {
        if (stereoOut) {
            std::copy_n(left_.begin(), count, right_.begin());
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const std::int32_t both = left_[i] + right_[i];
                left_[i] = sixteenIn ? both / 2 : both >> 1;
            }
        }
    }

    if (sixteenIn != sixteenOut) {
        const auto changeWidth = [&](std::vector<std::int32_t>& samples) {
            for (std::size_t i = 0; i < count; ++i)
                samples[i] = sixteenOut ? (samples[i] - 128) * 256 : 128 + samples[i] / 256;
        };
        changeWidth(left_);
        if (stereoOut)
            changeWidth(right_);
    }

    Store(left_.data(), count, sixteenOut, leftOut);
    if (stereoOut)
        Store(right_.data(), count, sixteenOut, rightOut);
    outCount = count;
    return true;
}

} // namespace wavelory
