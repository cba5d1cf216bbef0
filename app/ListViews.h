#pragma once

#include "app/RowTexts.h"
#include "app/SourceOutcome.h"
#include "core/common/SoundRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The two lists of the main window as the application logic sees them. Rows
// name their records by id and never point into them, so a record may move,
// or go, without a row's noticing.
namespace wavelory {

class SourceListView {
public:
    virtual ~SourceListView() = default;

    virtual std::size_t rowCount() const = 0;
    // The id of the source shown in `row`, counted in display order; 0 past
    // the last row.
    virtual std::uint64_t sourceIdAt(std::size_t row) const = 0;
    // The first selected row, or -1.
    virtual int selectedRow() const = 0;
    virtual void appendRow(std::uint64_t sourceId, const SourceRowTexts& cells) = 0;
    // Shows `status` in the row of the source, wherever sorting has put it,
    // marked as `state` is, with `tooltip` over that cell (empty: none). A
    // source without a row is passed over.
    virtual void setStatus(std::uint64_t sourceId, SourceState state, const std::string& status,
        const std::string& tooltip) = 0;
    // Selects and focuses the row, which shows its outputs.
    virtual void selectRow(std::size_t row) = 0;
    // Rows just added, `first` to `last`: selects the first and scrolls so
    // that as many of them show as fit.
    virtual void revealRows(std::size_t first, std::size_t last) = 0;
    virtual void setFocus() = 0;
};

class OutputListView {
public:
    virtual ~OutputListView() = default;

    virtual std::size_t rowCount() const = 0;
    // A row for the output `outputId` of the source `sourceId`.
    virtual void appendRow(
        std::uint64_t sourceId, std::uint64_t outputId, const OutputRowTexts& cells) = 0;
    virtual void removeAllRows() = 0;
};

// Appends a row for each output, numbered after the rows already there.
void AppendOutputRows(OutputListView& list, const SourceFile& source);

} // namespace wavelory
