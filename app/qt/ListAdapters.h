#pragma once

#include "app/ListViews.h"

#include <QIcon>
#include <map>

namespace wavelory::qt {

class SortableListView;

// The main window's lists as the application logic sees them.
// The source list shows each status with the state's icon and colour.
class QtSourceList final : public SourceListView {
public:
    explicit QtSourceList(SortableListView& list);

    std::size_t rowCount() const override;
    std::uint64_t sourceIdAt(std::size_t row) const override;
    int selectedRow() const override;
    void appendRow(std::uint64_t sourceId, const SourceRowTexts& cells) override;
    void setStatus(std::uint64_t sourceId, SourceState state, const std::string& status,
        const std::string& tooltip) override;
    void selectRow(std::size_t row) override;
    void revealRows(std::size_t first, std::size_t last) override;
    void setFocus() override;

private:
    SortableListView& list_;
    // Drawn once: every row of a state shows the same icon.
    std::map<SourceState, QIcon> icons_;
};

class QtOutputList final : public OutputListView {
public:
    explicit QtOutputList(SortableListView& list)
        : list_(list)
    {
    }

    std::size_t rowCount() const override;
    void appendRow(
        std::uint64_t sourceId, std::uint64_t outputId, const OutputRowTexts& cells) override;
    void removeAllRows() override;

private:
    SortableListView& list_;
};

} // namespace wavelory::qt
