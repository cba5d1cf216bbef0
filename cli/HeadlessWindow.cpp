/*
 * Stands in for the window and source list when there is no screen. Messages go to the note and
 * error printers, and each progress object writes to the stream given at construction. Source rows
 * are kept in memory with an id-to-row map, so a later status update can find its row.
 */
#include "cli/HeadlessWindow.h"

#include "cli/Messages.h"
#include "cli/TerminalProgress.h"

namespace wavelory::cli {

MessageAnswer HeadlessWindow::showMessage(
    const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    // Only the information icon prints as a note; any other icon prints as an error.
    if (icon == MessageIcon::Information)
        PrintNote(text);
    else
        PrintError(text);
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

std::uint64_t HeadlessSourceList::sourceIdAt(std::size_t row) const
{
    // A row past the end gives id 0 instead of throwing.
    return row < rows_.size() ? rows_[row].sourceId : 0;
}

void HeadlessSourceList::appendRow(std::uint64_t sourceId, const SourceRowTexts& cells)
{
    // The index is taken before the push, so it is the new row's position; a repeated id now maps
    // to its latest row.
    rowOfId_[sourceId] = rows_.size();
    rows_.push_back({sourceId, cells});
}

void HeadlessSourceList::setStatus(
    std::uint64_t sourceId, const std::string& status, const std::string&)
{
    const auto found = rowOfId_.find(sourceId);
    // An id that was never appended is ignored, and the tooltip is dropped.
    if (found != rowOfId_.end())
        rows_[found->second].cells[kSourceStatus] = TextCell(status);
}

} // namespace wavelory::cli
