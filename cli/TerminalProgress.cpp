#include "cli/TerminalProgress.h"

#include "cli/Interrupt.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace wavelory::cli {
namespace {

std::size_t TerminalColumns(std::FILE* stream)
{
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Cuts a UTF-8 text to at most `columns` characters, counting each
// character as one column.
std::string FitColumns(const std::string& text, std::size_t columns)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (++characters > columns)
            return text.substr(0, i);
    }
    return text;
}

} // namespace

TerminalLine::TerminalLine(std::FILE* stream)
    : stream_(stream)
    , enabled_(::isatty(::fileno(stream)) != 0)
{
}

TerminalLine::~TerminalLine()
{
    clear();
}

void TerminalLine::setBatch(const std::string& text)
{
    batch_ = text;
    draw();
}

void TerminalLine::setStage(const std::string& text)
{
    stage_ = text;
    draw();
}

void TerminalLine::setBar(std::int32_t filled)
{
    bar_ = std::clamp(filled, 0, kBarWidth);
    draw();
}

void TerminalLine::draw()
{
    if (!enabled_)
        return;
    std::string line = "[" + std::string(static_cast<std::size_t>(bar_), '#') +
        std::string(static_cast<std::size_t>(kBarWidth - bar_), '.') + "] " + batch_;
    if (!stage_.empty())
        line += "  " + stage_;
    line = FitColumns(line, TerminalColumns(stream_) - 1);
    if (line == drawn_)
        return;
    drawn_ = line;
    std::fprintf(stream_, "\r%s\x1b[K", line.c_str());
    std::fflush(stream_);
}

void TerminalLine::clear()
{
    if (!enabled_ || drawn_.empty())
        return;
    std::fputs("\r\x1b[K", stream_);
    std::fflush(stream_);
    drawn_.clear();
}

void TerminalConversionProgress::setStageCaption(const std::string& caption)
{
    line_.setBar(0);
    line_.setStage(caption);
}

void TerminalConversionProgress::beginStage(std::uint64_t total, const std::string& caption)
{
    stage_.Begin(total, caption, TerminalLine::kBarWidth);
    line_.setBar(0);
    line_.setStage(caption);
}

void TerminalConversionProgress::reportPosition(std::uint64_t position)
{
    const StageProgress::Update update = stage_.Report(position);
    if (update.bar)
        line_.setBar(*update.bar);
    if (update.caption)
        line_.setStage(*update.caption);
}

bool TerminalConversionProgress::cancelRequested() const
{
    return InterruptRequested();
}

TerminalAddingProgress::TerminalAddingProgress(std::FILE* stream, const std::string& caption)
    : line_(stream)
{
    line_.setBatch(caption.empty() ? "Adding files..." : caption);
}

void TerminalAddingProgress::setRange(std::size_t count)
{
    count_ = count;
    position_ = 0;
    line_.setBar(0);
}

void TerminalAddingProgress::step()
{
    ++position_;
    if (count_ > 0)
        line_.setBar(static_cast<std::int32_t>(position_ * TerminalLine::kBarWidth / count_));
}

bool TerminalAddingProgress::cancelRequested() const
{
    return InterruptRequested();
}

} // namespace wavelory::cli
