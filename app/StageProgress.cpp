/*
 * Works out when a stage's caption and bar move. Begin fixes the units per percent and per pixel
 * from the total, and each Report divides the position by them. Report returns only the parts that
 * moved forward.
 */
#include "app/StageProgress.h"

#include <algorithm>
#include <limits>

namespace wavelory {

void StageProgress::Begin(std::uint64_t total, std::string caption, std::int32_t barWidth)
{
    caption_ = std::move(caption);
    lastPercent_ = 0;
    lastBar_ = 0;
    barWidth_ = std::max<std::int32_t>(barWidth, 0);
    // A total under 100 gives a step of 0, and Report then treats every position as 100%.
    percentStep_ = total / 100;
    pixelStep_ = barWidth_ > 0 ? total / static_cast<std::uint64_t>(barWidth_) : 0;
}

StageProgress::Update StageProgress::Report(std::uint64_t position)
{
    Update update;
    const std::uint64_t percent =
        percentStep_ == 0 ? 100 : std::min<std::uint64_t>(position / percentStep_, 100);
    if (percent > lastPercent_) {
        lastPercent_ = static_cast<std::uint32_t>(percent);
        update.caption = caption_ + std::to_string(percent) + "%";
    }
    // For example, a total of 1000 over a bar 200 wide gives a step of 5, so position 503 yields
    // bar 100. A step of 0 jumps straight to the full width.
    const std::uint64_t bar = pixelStep_ == 0
        ? static_cast<std::uint64_t>(barWidth_)
        : std::min<std::uint64_t>(position / pixelStep_, std::numeric_limits<std::int32_t>::max());
    if (static_cast<std::int32_t>(bar) > lastBar_) {
        lastBar_ = static_cast<std::int32_t>(bar);
        update.bar = lastBar_;
    }
    return update;
}

} // namespace wavelory
