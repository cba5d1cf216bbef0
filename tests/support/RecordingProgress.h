#pragma once

#include "core/common/ProgressSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wavelory::test {

// A progress sink that keeps everything it is told and can ask to cancel
// after a given number of position reports.
class RecordingProgress final : public ProgressSink {
public:
    struct Stage {
        std::uint64_t total = 0;
        std::string caption;
        std::vector<std::uint64_t> positions;
    };

    // Cancels once `reports` positions have been reported in all; at once
    // when 0. Never, by default.
    void CancelAfter(std::size_t reports)
    {
        cancelAfter_ = reports;
        cancelling_ = true;
    }

    void setStageCaption(const std::string& caption) override { captions.push_back(caption); }
    void beginStage(std::uint64_t total, const std::string& caption) override
    {
        stages.push_back({total, caption, {}});
    }
    void reportPosition(std::uint64_t position) override
    {
        if (stages.empty())
            stages.emplace_back();
        stages.back().positions.push_back(position);
        ++reports_;
    }
    bool cancelRequested() const override { return cancelling_ && reports_ >= cancelAfter_; }

    std::vector<std::string> captions;
    std::vector<Stage> stages;

private:
    std::size_t reports_ = 0;
    std::size_t cancelAfter_ = 0;
    bool cancelling_ = false;
};

} // namespace wavelory::test
