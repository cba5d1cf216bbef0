#pragma once

#include "app/RowTexts.h"
#include "core/common/SoundRecords.h"

#include <cstddef>
#include <string>

// The two lists of the main window as the application logic sees them. Rows
// point to their records and never own them.
namespace wavelory {

class SourceListView {
public:
    virtual ~SourceListView() = default;

    virtual std::size_t rowCount() const = 0;
    // The record shown in `row`, counted in display order.
    virtual SourceFile* sourceAt(std::size_t row) const = 0;
    // The first selected row, or -1.
    virtual int selectedRow() const = 0;
    virtual void appendRow(SourceFile* source, const SourceRowTexts& texts) = 0;
    virtual void setStatus(std::size_t row, const std::string& status) = 0;
    // Selects and focuses the row, which shows its outputs.
    virtual void selectRow(std::size_t row) = 0;
    virtual void setFocus() = 0;
};

class OutputListView {
public:
    virtual ~OutputListView() = default;

    virtual std::size_t rowCount() const = 0;
    virtual void appendRow(const ExtractedSound* sound, const OutputRowTexts& texts) = 0;
    virtual void removeAllRows() = 0;
};

// Appends a row for each output, numbered after the rows already there.
void AppendOutputRows(OutputListView& list, const SourceFile& source);

} // namespace wavelory
