#include "cli/HeadlessWindow.h"

#include "cli/TerminalProgress.h"

namespace wavelory::cli {

MessageAnswer HeadlessWindow::showMessage(
    const std::string& text, MessageIcon, MessageButtons buttons)
{
    std::fprintf(messages_, "%s\n", text.c_str());
    // Nobody is there to say yes.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

std::unique_ptr<ConversionProgress> HeadlessWindow::openConversionProgress()
{
    return std::make_unique<TerminalConversionProgress>(messages_);
}

std::unique_ptr<AddingProgress> HeadlessWindow::openAddingProgress(const std::string& caption)
{
    return std::make_unique<TerminalAddingProgress>(messages_, caption);
}

SourceFile* HeadlessSourceList::sourceAt(std::size_t row) const
{
    return row < sources_.size() ? sources_[row].source : nullptr;
}

void HeadlessSourceList::appendRow(SourceFile* source, const SourceRowTexts& texts)
{
    sources_.push_back({source, texts});
}

void HeadlessSourceList::setStatus(std::size_t row, const std::string& status)
{
    if (row < sources_.size())
        sources_[row].texts[kSourceStatus] = status;
}

} // namespace wavelory::cli
