#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wavelory {

// The arithmetic of a stage's caption and bar, shared by the progress
// window and the terminal: the caption gains "37%" and the bar moves only
// when they go forward, and a stage too short for whole percents or pixels
// never divides by zero (its reports count as complete).
class StageProgress {
public:
    struct Update {
        std::optional<std::string> caption; // the caption with its percent
        std::optional<std::int32_t> bar; // may lie past the bar's width
    };

    // Starts a stage of `total` units over a bar `barWidth` units wide.
    void Begin(std::uint64_t total, std::string caption, std::int32_t barWidth);
    // What changes for a report at `position`.
    Update Report(std::uint64_t position);

    const std::string& caption() const { return caption_; }

private:
    std::string caption_;
    std::uint32_t lastPercent_ = 0;
    std::uint64_t percentStep_ = 0;
    std::int32_t lastBar_ = 0;
    std::int32_t barWidth_ = 0;
    std::uint64_t pixelStep_ = 0;
};

} // namespace wavelory
