/*
 * Draws one progress line on a stream, rewritten in place, and adapts it to the conversion and
 * adding progress interfaces. Each setter stores its part and calls draw. draw puts together the
 * bar, the batch caption and the stage caption, fits them to the terminal's width and rewrites the
 * line only when its text has changed. The line drawn last is remembered in a file-wide pointer,
 * so ClearProgressLine can wipe it before other output. Cancelling means the interrupt flag has
 * been set.
 */
#include "cli/TerminalProgress.h"

#include "cli/Interrupt.h"
#include "cli/Messages.h"
#include "core/common/Concat.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace wavelory::cli {
namespace {

std::size_t TerminalColumns(std::FILE* stream)
{
    winsize size{};
    // When the window size cannot be read, or it reports zero columns, 80 columns are assumed.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Characters of a UTF-8 text, each counted as one column.
std::size_t Columns(const std::string& text)
{
    // Counts the bytes that are not UTF-8 continuation bytes, so "né" is 2 columns though 3 bytes;
    // a wide character also counts as one.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `columns` characters of a UTF-8 text.
std::string FitColumns(const std::string& text, std::size_t columns)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes are stepped over, so a cut always falls at the start of a character
        // and never inside one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (++characters > columns)
            return text.substr(0, i);
    }
    return text;
}

// The last `columns` characters of a UTF-8 text.
std::string LastColumns(const std::string& text, std::size_t columns)
{
    const std::size_t total = Columns(text);
    if (total <= columns)
        return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Cuts at the character numbered total minus columns: for 10 characters and 4 columns, the
        // text from the seventh character on.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == total - columns)
            return text.substr(i);
    }
    return {};
}

// The line on the terminal now, if any.
TerminalLine* g_shownLine = nullptr;

} // namespace

void ClearProgressLine()
{
    // Does nothing when no line is shown; clear also resets the pointer.
    if (g_shownLine != nullptr)
        g_shownLine->clear();
}

LineStyle ProgressLineStyle(bool terminal, const char* term, const char* noColor)
{
    if (!terminal || term == nullptr || *term == '\0' || std::string_view(term) == "dumb")
        return LineStyle::None;
    return noColor != nullptr ? LineStyle::Plain : LineStyle::Escapes;
}

// Verbosity is read only here, so it must be set before the line is made; under Quiet the style is
// None, and no setter ever writes.
TerminalLine::TerminalLine(std::FILE* stream)
    : stream_(stream)
    , style_(CurrentVerbosity() == Verbosity::Quiet
              ? LineStyle::None
              : ProgressLineStyle(
                    ::isatty(::fileno(stream)) != 0, std::getenv("TERM"), std::getenv("NO_COLOR")))
{
}

TerminalLine::~TerminalLine()
{
    // Wiping on destruction also releases the shared pointer, which would otherwise point at a
    // destroyed line.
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
    // Fills out of range are clamped, so 30 draws a full bar of 24 cells and -1 draws an empty
    // bar.
    bar_ = std::clamp(filled, 0, kBarWidth);
    draw();
}

void TerminalLine::draw()
{
    if (style_ == LineStyle::None)
        return;
    const std::string bar = Concat("[", std::string(static_cast<std::size_t>(bar_), '#'),
        std::string(static_cast<std::size_t>(kBarWidth - bar_), '.'), "] ");
    const std::string stage = stage_.empty() ? std::string() : Concat("  ", stage_);
    // A long file name gives way in the middle, so that the stage and its
    // percent stay in sight.
    const std::size_t width = TerminalColumns(stream_) - 1;
    std::string batch = batch_;
    const std::size_t fixed = Columns(bar) + Columns(stage);
    // The middle is cut only when more than 12 columns are left for the name. For example, at a
    // width of 79 with a 27-column bar and a 16-column stage, keep is 33, so a 60-column name
    // becomes its first 16 columns, "...", and its last 17, exactly 79 in all.
    if (fixed + Columns(batch) > width && width > fixed + 12) {
        const std::size_t keep = width - fixed - 3;
        batch = FitColumns(batch, keep / 2) + "..." + LastColumns(batch, keep - keep / 2);
    }
    // The whole line is still cut to width, which handles a stage caption longer than the
    // terminal.
    const std::string line = FitColumns(bar + batch + stage, width);
    // Skipping an unchanged line means frequent reports with the same text write nothing.
    if (line == drawn_)
        return;
    // Plain style has to overwrite what is left of the old line: a 50-column old line under a
    // 40-column new one needs 10 spaces.
    const std::size_t blanks =
        style_ == LineStyle::Plain ? Columns(drawn_) - std::min(Columns(drawn_), Columns(line)) : 0;
    drawn_ = line;
    // The line just drawn becomes the one that ClearProgressLine wipes.
    g_shownLine = this;
    if (style_ == LineStyle::Escapes)
        std::fprintf(stream_, "\r%s\x1b[K", line.c_str());
    else
        std::fprintf(stream_, "\r%s%s", line.c_str(), std::string(blanks, ' ').c_str());
    std::fflush(stream_);
}

void TerminalLine::clear()
{
    if (g_shownLine == this)
        g_shownLine = nullptr;
    // The pointer is released first; only a line actually drawn is then wiped.
    if (style_ == LineStyle::None || drawn_.empty())
        return;
    // Without escape codes, the old text is covered with as many spaces and the cursor is sent
    // back to the start.
    if (style_ == LineStyle::Escapes)
        std::fputs("\r\x1b[K", stream_);
    else
        std::fprintf(stream_, "\r%s\r", std::string(Columns(drawn_), ' ').c_str());
    std::fflush(stream_);
    drawn_.clear();
}

void TerminalConversionProgress::setStageCaption(const std::string& caption)
{
    // A caption with no counted stage empties the bar before the caption is shown.
    line_.setBar(0);
    line_.setStage(caption);
}

void TerminalConversionProgress::beginStage(std::uint64_t total, const std::string& caption)
{
    // StageProgress is given the bar width, so its updates come in the line's cells.
    stage_.Begin(total, caption, TerminalLine::kBarWidth);
    line_.setBar(0);
    line_.setStage(caption);
}

void TerminalConversionProgress::reportPosition(std::uint64_t position)
{
    // Only the parts that changed are set, and each set redraws on its own.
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
    // An empty caption is replaced by a generic one, so the line never shows a bare bar.
    line_.setBatch(caption.empty() ? "Adding files..." : caption);
}

void TerminalAddingProgress::setRange(std::size_t count)
{
    // A new range starts the count again from an empty bar.
    count_ = count;
    position_ = 0;
    line_.setBar(0);
}

void TerminalAddingProgress::step()
{
    ++position_;
    // A zero count leaves the bar as it is rather than dividing by zero; 3 steps of 8 fill 3*24/8
    // = 9 cells.
    if (count_ > 0)
        line_.setBar(static_cast<std::int32_t>(position_ * TerminalLine::kBarWidth / count_));
}

bool TerminalAddingProgress::cancelRequested() const
{
    return InterruptRequested();
}

} // namespace wavelory::cli
