#pragma once

#include <cstdint>
#include <string>

namespace wavelory {

// How a long operation reports its progress and learns that the user wants it
// to stop. Implemented by the progress window and the terminal front end.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Shows a caption with no total; the stage bar goes back to 0.
    virtual void setStageCaption(const std::string& caption) = 0;
    // Starts a stage counted in the caller's unit (movie bytes, PCM bytes).
    virtual void beginStage(std::uint64_t total, const std::string& caption) = 0;
    // Position in the unit of the current stage's total.
    virtual void reportPosition(std::uint64_t position) = 0;
    // Set once the user cancels; stays set for the rest of the batch.
    virtual bool cancelRequested() const = 0;
};

// A sink that shows nothing and never cancels.
class NullProgressSink final : public ProgressSink {
public:
    void setStageCaption(const std::string&) override { }
    void beginStage(std::uint64_t, const std::string&) override { }
    void reportPosition(std::uint64_t) override { }
    bool cancelRequested() const override { return false; }
};

// A sink that shows nothing of a part of a job, whose bar counts something
// else, and passes on the cancel of the whole.
class CancelOnlyProgress final : public ProgressSink {
public:
    explicit CancelOnlyProgress(const ProgressSink& whole)
        : whole_(whole)
    {
    }
    void setStageCaption(const std::string&) override { }
    void beginStage(std::uint64_t, const std::string&) override { }
    void reportPosition(std::uint64_t) override { }
    bool cancelRequested() const override { return whole_.cancelRequested(); }

private:
    const ProgressSink& whole_;
};

} // namespace wavelory
