#pragma once

#include "app/ListViews.h"
#include "app/UserInterface.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace wavelory::test {

// What the progress windows were told, kept after they are gone.
struct ProgressRecord {
    std::size_t opened = 0;
    std::size_t closed = 0;
    std::size_t batchRange = 0;
    std::size_t steps = 0; // of the adding window
    double batchDone = 0; // the last the batch bar was told
    // What the batch bar and caption showed when the fake pressed Cancel
    // on seeing the bar reach its mark.
    double doneAtCancel = -1;
    std::string captionAtCancel;
    std::vector<std::string> captions; // batch captions, or the adding window's
    std::vector<std::string> stageCaptions;
};

// A front end without a display: it keeps every message and batch summary,
// the wait cursor's depth, the main window's enabled state and the progress
// windows' story, and presses Cancel when told to.
class FakeUi final : public UserInterface {
public:
    struct Message {
        std::string text;
        MessageIcon icon;
    };

    MessageAnswer showMessage(const std::string& text, MessageIcon icon, MessageButtons) override
    {
        messages.push_back({text, icon});
        return answer;
    }
    void setWaitCursor(bool on) override { waitDepth += on ? 1 : -1; }
    void setMainWindowEnabled(bool enabled) override
    {
        mainWindowEnabled = enabled;
        if (!enabled)
            ++disabledCount;
    }
    std::unique_ptr<ConversionProgress> openConversionProgress() override;
    std::unique_ptr<AddingProgress> openAddingProgress(const std::string& caption) override;
    void showInExplorer(const std::string& path) override { shown.push_back(path); }
    void showBatchSummary(const BatchSummary& summary) override { summaries.push_back(summary); }

    std::vector<Message> messages;
    std::vector<BatchSummary> summaries;
    MessageAnswer answer = MessageAnswer::Ok;
    int waitDepth = 0;
    bool mainWindowEnabled = true;
    int disabledCount = 0;
    std::vector<std::string> shown;

    ProgressRecord conversion;
    ProgressRecord adding;
    // Cancel is pressed when the batch caption contains this text.
    std::string cancelAtBatchCaption;
    // Cancel is pressed once the batch bar shows this many sources done.
    double cancelAtBatchDone = 0;
    // Cancel is pressed once the adding bar has made this many steps.
    std::size_t cancelAfterAddingSteps = 0;
};

class FakeConversionProgress final : public ConversionProgress {
public:
    FakeConversionProgress(
        ProgressRecord& record, const std::string& cancelAt, double cancelAtDone = 0)
        : record_(record)
        , cancelAt_(cancelAt)
        , cancelAtDone_(cancelAtDone)
    {
    }
    void setStageCaption(const std::string& caption) override
    {
        record_.stageCaptions.push_back(caption);
    }
    void beginStage(std::uint64_t, const std::string& caption) override
    {
        record_.stageCaptions.push_back(caption);
    }
    void reportPosition(std::uint64_t) override { }
    bool cancelRequested() const override { return cancelled_; }
    void setBatchRange(std::size_t count) override { record_.batchRange = count; }
    void setBatchCaption(const std::string& caption) override
    {
        record_.captions.push_back(caption);
        if (!cancelAt_.empty() && caption.find(cancelAt_) != std::string::npos)
            cancelled_ = true;
    }
    void setBatchDone(double sources) override
    {
        record_.batchDone = sources;
        if (cancelAtDone_ > 0 && sources >= cancelAtDone_ && !cancelled_) {
            cancelled_ = true;
            record_.doneAtCancel = sources;
            record_.captionAtCancel = record_.captions.empty() ? "" : record_.captions.back();
        }
    }
    void close() override { ++record_.closed; }

private:
    ProgressRecord& record_;
    std::string cancelAt_;
    double cancelAtDone_;
    bool cancelled_ = false;
};

class FakeAddingProgress final : public AddingProgress {
public:
    FakeAddingProgress(ProgressRecord& record, std::size_t cancelAfter)
        : record_(record)
        , cancelAfter_(cancelAfter)
    {
    }
    void setCaption(const std::string& caption) override { record_.captions.push_back(caption); }
    void setRange(std::size_t count) override { record_.batchRange = count; }
    void step() override { ++record_.steps; }
    bool cancelRequested() const override
    {
        return cancelAfter_ != 0 && record_.steps >= cancelAfter_;
    }
    void close() override { ++record_.closed; }

private:
    ProgressRecord& record_;
    std::size_t cancelAfter_;
};

inline std::unique_ptr<ConversionProgress> FakeUi::openConversionProgress()
{
    ++conversion.opened;
    return std::make_unique<FakeConversionProgress>(
        conversion, cancelAtBatchCaption, cancelAtBatchDone);
}

inline std::unique_ptr<AddingProgress> FakeUi::openAddingProgress(const std::string& caption)
{
    ++adding.opened;
    if (!caption.empty())
        adding.captions.push_back(caption);
    return std::make_unique<FakeAddingProgress>(adding, cancelAfterAddingSteps);
}

// The source list: rows in display order, one selected row or none, and a
// sort by a column's values as a header click would do it.
class FakeSourceList final : public SourceListView {
public:
    struct Row {
        std::uint64_t sourceId = 0;
        SourceRowTexts cells;
        std::string statusTip;
        std::optional<SourceState> state;
    };

    std::size_t rowCount() const override { return rows.size(); }
    std::uint64_t sourceIdAt(std::size_t row) const override
    {
        return row < rows.size() ? rows[row].sourceId : 0;
    }
    int selectedRow() const override { return selected; }
    void appendRow(std::uint64_t sourceId, const SourceRowTexts& cells) override
    {
        rows.push_back({sourceId, cells, {}, {}});
    }
    void setStatus(std::uint64_t sourceId, SourceState state, const std::string& status,
        const std::string& tooltip) override
    {
        for (Row& row : rows) {
            if (row.sourceId == sourceId) {
                row.cells[kSourceStatus] = TextCell(status);
                row.statusTip = tooltip;
                row.state = state;
            }
        }
    }
    void selectRow(std::size_t row) override { selected = static_cast<int>(row); }
    void revealRows(std::size_t first, std::size_t last) override
    {
        selected = static_cast<int>(first);
        revealed = {first, last};
    }
    void setFocus() override { ++focused; }

    void SortBy(std::size_t column, bool descending)
    {
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const SortValue& left = a.cells[column].value;
            const SortValue& right = b.cells[column].value;
            return descending ? right < left : left < right;
        });
    }
    // The row showing `path`, or -1.
    int RowOf(const std::string& path) const
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].cells[kSourcePath].text == path)
                return static_cast<int>(i);
        }
        return -1;
    }
    std::string StatusOf(const std::string& path) const
    {
        return rows.at(static_cast<std::size_t>(RowOf(path))).cells[kSourceStatus].text;
    }
    std::string StatusTipOf(const std::string& path) const
    {
        return rows.at(static_cast<std::size_t>(RowOf(path))).statusTip;
    }
    std::optional<SourceState> StateOf(const std::string& path) const
    {
        return rows.at(static_cast<std::size_t>(RowOf(path))).state;
    }

    std::vector<Row> rows;
    int selected = -1;
    int focused = 0;
    std::pair<std::size_t, std::size_t> revealed{};
};

class FakeOutputList final : public OutputListView {
public:
    struct Row {
        RowId id;
        OutputRowTexts cells;
    };

    std::size_t rowCount() const override { return rows.size(); }
    void appendRow(
        std::uint64_t sourceId, std::uint64_t outputId, const OutputRowTexts& cells) override
    {
        rows.push_back({{sourceId, outputId}, cells});
    }
    void removeAllRows() override
    {
        rows.clear();
        ++cleared;
    }

    std::vector<Row> rows;
    int cleared = 0;
};

} // namespace wavelory::test
