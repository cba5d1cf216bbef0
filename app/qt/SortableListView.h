#pragma once

#include "app/ListColumns.h"

#include <QTreeWidget>
#include <span>
#include <string>
#include <vector>

namespace wavelory::qt {

// A report list whose rows each point to one record they do not own, sorted
// by a click on a column header with the column's own kind of comparison.
// Rows appended after a sort go to the end, as the user expects of a list
// that was sorted once rather than one that keeps itself sorted.
class SortableListView : public QTreeWidget {
    Q_OBJECT

public:
    SortableListView(std::span<const ListColumn> columns, QWidget* parent = nullptr);

    int rowCount() const { return topLevelItemCount(); }
    // Appends a row after the last one; returns its index.
    int appendRow(void* record, std::span<const std::string> texts);
    void* recordAt(int row) const;
    void setRecordAt(int row, void* record);
    template <typename T> T* recordAt(int row) const { return static_cast<T*>(recordAt(row)); }

    QString textAt(int row, int column) const;
    void setTextAt(int row, int column, const QString& text);

    // Selected rows, top to bottom.
    std::vector<int> selectedRows() const;
    // The first selected row, or -1.
    int firstSelectedRow() const;
    void selectOnly(int row);

    void removeRow(int row);
    void removeAllRows();
    // Writes "No." as row + 1 from `row` to the last row.
    void renumberFrom(int row);
    // Exchanges two rows with their texts, records and selection.
    void swapRows(int a, int b);

    // Sorts as a click on the column's header does: ascending for a new
    // column, the other way round for the same column again.
    void sortByColumn(int column);
    int currentSortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }
    SortKind sortKindOf(int column) const;

signals:
    // After every sort by a header click.
    void sorted(int column, bool ascending);
    // The context menu is wanted at `globalPos`: the mouse, or the middle of
    // the list when it was asked for from the keyboard.
    void menuRequested(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<SortKind> kinds_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

} // namespace wavelory::qt
