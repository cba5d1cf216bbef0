#pragma once

#include "app/ListViews.h"
#include "app/UserInterface.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace wavelory::cli {

// The window as the command line plays it: messages and the progress line
// go to standard error.
class HeadlessWindow final : public UserInterface {
public:
    explicit HeadlessWindow(std::FILE* messages)
        : messages_(messages)
    {
    }

    MessageAnswer showMessage(const std::string& text, MessageIcon icon,
        MessageButtons buttons = MessageButtons::Ok) override;
    void setWaitCursor(bool) override { }
    void setMainWindowEnabled(bool) override { }
    std::unique_ptr<ConversionProgress> openConversionProgress() override;
    std::unique_ptr<AddingProgress> openAddingProgress(const std::string& caption) override;
    // A command line opens no file manager.
    void showInExplorer(const std::string&) override { }

private:
    std::FILE* messages_;
};

// The source list keeps its rows and their statuses; nothing shows them.
class HeadlessSourceList final : public SourceListView {
public:
    std::size_t rowCount() const override { return rows_.size(); }
    std::uint64_t sourceIdAt(std::size_t row) const override;
    int selectedRow() const override { return -1; }
    void appendRow(std::uint64_t sourceId, const SourceRowTexts& cells) override;
    void setStatus(
        std::uint64_t sourceId, const std::string& status, const std::string& tooltip) override;
    void selectRow(std::size_t) override { }
    void setFocus() override { }

    const SourceRowTexts& sourceRow(std::size_t row) const { return rows_.at(row).cells; }

private:
    struct Row {
        std::uint64_t sourceId = 0;
        SourceRowTexts cells;
    };

    std::vector<Row> rows_;
    // Rows never move here, so each id's row is known once it is added.
    std::unordered_map<std::uint64_t, std::size_t> rowOfId_;
};

// Outputs are printed by the command itself; this list only counts rows.
class HeadlessOutputList final : public OutputListView {
public:
    std::size_t rowCount() const override { return rows_; }
    void appendRow(std::uint64_t, std::uint64_t, const OutputRowTexts&) override { ++rows_; }
    void removeAllRows() override { rows_ = 0; }

private:
    std::size_t rows_ = 0;
};

} // namespace wavelory::cli
