#pragma once

#include "app/ListViews.h"

namespace wavelory::qt {

class SortableListView;

// The main window's lists as the application logic sees them.
class QtSourceList final : public SourceListView {
public:
    explicit QtSourceList(SortableListView& list)
        : list_(list)
    {
    }

    std::size_t rowCount() const override;
    SourceFile* sourceAt(std::size_t row) const override;
    int selectedRow() const override;
    void appendRow(SourceFile* source, const SourceRowTexts& texts) override;
    void setStatus(std::size_t row, const std::string& status) override;
    void selectRow(std::size_t row) override;
    void setFocus() override;

private:
    SortableListView& list_;
};

class QtOutputList final : public OutputListView {
public:
    explicit QtOutputList(SortableListView& list)
        : list_(list)
    {
    }

    std::size_t rowCount() const override;
    void appendRow(const ExtractedSound* sound, const OutputRowTexts& texts) override;
    void removeAllRows() override;

private:
    SortableListView& list_;
};

} // namespace wavelory::qt
