#pragma once

#include "app/StageProgress.h"
#include "app/UserInterface.h"

#include <cstdio>
#include <string>

namespace wavelory::cli {

// How the progress line is drawn.
enum class LineStyle {
    None, // not at all
    Plain, // redrawn after a carriage return, the rest of the old line blanked with spaces
    Escapes, // redrawn after a carriage return, the rest of the old line cleared by ESC [K
};

// The style for a stream that is a terminal or not, under the environment's
// TERM and NO_COLOR (null when unset). No line where the terminal is not
// known to move the cursor back (TERM unset, empty or dumb); no escape codes
// when NO_COLOR is set, whatever its value.
LineStyle ProgressLineStyle(bool terminal, const char* term, const char* noColor);

// One line on standard error, redrawn in place: the batch caption, the stage
// caption with its percent and a bar. Draws nothing when standard error is
// not a terminal, or with -q. Ctrl-C is its Cancel button.
class TerminalLine {
public:
    explicit TerminalLine(std::FILE* stream);
    ~TerminalLine();
    TerminalLine(const TerminalLine&) = delete;
    TerminalLine& operator=(const TerminalLine&) = delete;

    void setBatch(const std::string& text);
    void setStage(const std::string& text);
    // The bar's fill, 0..kBarWidth; larger values fill it.
    void setBar(std::int32_t filled);
    void clear();

    static constexpr std::int32_t kBarWidth = 24;

private:
    void draw();

    std::FILE* stream_;
    LineStyle style_;
    std::string batch_;
    std::string stage_;
    std::int32_t bar_ = 0;
    std::string drawn_;
};

// Takes the progress line off the terminal, as before printing a result;
// the next progress report draws it again.
void ClearProgressLine();

class TerminalConversionProgress final : public ConversionProgress {
public:
    explicit TerminalConversionProgress(std::FILE* stream)
        : line_(stream)
    {
    }

    void setStageCaption(const std::string& caption) override;
    void beginStage(std::uint64_t total, const std::string& caption) override;
    void reportPosition(std::uint64_t position) override;
    bool cancelRequested() const override;

    void setBatchRange(std::size_t) override { }
    void setBatchCaption(const std::string& caption) override { line_.setBatch(caption); }
    void setBatchDone(double) override { }
    void close() override { line_.clear(); }

private:
    TerminalLine line_;
    StageProgress stage_;
};

class TerminalAddingProgress final : public AddingProgress {
public:
    explicit TerminalAddingProgress(std::FILE* stream, const std::string& caption);

    void setCaption(const std::string& caption) override { line_.setBatch(caption); }
    void setRange(std::size_t count) override;
    void step() override;
    bool cancelRequested() const override;
    void close() override { line_.clear(); }

private:
    TerminalLine line_;
    std::size_t count_ = 0;
    std::size_t position_ = 0;
};

} // namespace wavelory::cli
