#pragma once

#include "core/common/ProgressSink.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace wavelory {

// The progress of one source as its worker thread reports it, read by the
// batch controller on its own thread. Positions come after every tag, so
// they cost one relaxed store; captions, which change a few times per
// source, take a lock.
class JobProgress final : public ProgressSink {
public:
    // `cancel` is the batch's: set once, read by every worker.
    explicit JobProgress(const std::atomic<bool>& cancel)
        : cancel_(cancel)
    {
    }

    void setStageCaption(const std::string& caption) override;
    void beginStage(std::uint64_t total, const std::string& caption) override;
    void reportPosition(std::uint64_t position) override;
    bool cancelRequested() const override;

    struct Stage {
        std::string caption;
        std::uint64_t total = 0; // 0: a caption without a bar
        // Counts the stages begun, so that a reader sees a new one even
        // under the same caption.
        std::uint64_t serial = 0;
    };
    Stage stage() const;
    std::uint64_t position() const { return position_.load(std::memory_order_relaxed); }
    // How much of the current stage is done, 0..1.
    double fraction() const;

private:
    const std::atomic<bool>& cancel_;
    mutable std::mutex mutex_;
    Stage stage_; // guarded by mutex_
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> position_{0};
};

} // namespace wavelory
