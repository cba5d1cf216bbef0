#pragma once

#include "app/ListCells.h"
#include "app/ListColumns.h"

#include <QHash>
#include <QTimer>
#include <QTreeWidget>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace wavelory::qt {

// A cell's state, an int its column's delegate draws by (StatusCellDelegate);
// none by default.
inline constexpr int kCellStateRole = Qt::UserRole + 1;

// A report list whose rows each name one record by its id and sort, at a
// click on a column header, by their cells' values. Rows appended after a
// sort go to the end, as the user expects of a list that was sorted once
// rather than one that keeps itself sorted. A cell too narrow for its text
// shows the whole text as its tooltip.
class SortableListView : public QTreeWidget {
    Q_OBJECT

public:
    SortableListView(std::span<const ListColumn> columns, QWidget* parent = nullptr);
    ~SortableListView() override;

    int rowCount() const { return topLevelItemCount(); }
    // Appends a row after the last one; returns its index. A list whose
    // rows are written by id (setCell) holds each id once.
    int appendRow(RowId id, std::span<const ListCell> cells);
    // The id `row` shows; a default one past the last row.
    RowId idAt(int row) const;

    QString textAt(int row, int column) const;
    const SortValue& valueAt(int row, int column) const;
    // Writes a cell of the row that shows `id`, wherever sorting has put it,
    // with its tooltip (empty: none). False when no row shows `id`.
    bool setCell(RowId id, int column, const ListCell& cell, const QString& tooltip = {});
    // Sets what a cell of the row that shows `id` holds beside its text: its
    // icon (Qt::DecorationRole), its state (kCellStateRole). False when no
    // row shows `id`.
    bool setCellData(RowId id, int column, int role, const QVariant& value);

    // Selected rows, top to bottom.
    std::vector<int> selectedRows() const;
    // The first selected row, or -1.
    int firstSelectedRow() const;
    void selectOnly(int row);

    void removeRow(int row);
    void removeAllRows();
    // Writes "No." as row + 1 from `row` to the last row, as a number or as
    // a text as the row had it.
    void renumberFrom(int row);
    // Exchanges two rows with their cells, icons and states, ids and
    // selection.
    void swapRows(int a, int b);

    // Sorts as a click on the column's header does: ascending for a new
    // column, the other way round for the same column again. Rows of equal
    // values keep their order.
    void sortByColumn(int column);
    int currentSortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }

    // A line drawn in the middle of the list while it has no rows, telling
    // the user what goes there; empty for none.
    void setEmptyHint(const QString& hint);

signals:
    // After every sort by a header click.
    void sorted(int column, bool ascending);
    // The context menu is wanted at `globalPos`: the mouse, or, when it was
    // asked for from the keyboard, the current row or else the middle of the
    // list.
    void menuRequested(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Row;
    struct IdHash {
        std::size_t operator()(const RowId& id) const;
    };

    Row* rowAt(int row) const;
    QPoint keyboardMenuPosition() const;
    // The cell's text when its column is too narrow to show it whole, else
    // empty.
    QString cutOffText(const QModelIndex& index) const;
    // Widens the columns' fitted widths to the cells of these rows.
    void measureRows(int first, int last);
    int textMargins() const;
    // The fitted columns take their texts' width; the stretching ones
    // share what they leave.
    void fitStretchingColumns();
    // Scroll bars only where there is something to scroll to: an empty
    // list's header alone does not make a horizontal bar.
    void updateScrollBars();

    // The row that shows each id, so that writing by id reads no other row.
    // Rows keep it up to date as they come and go.
    std::unordered_map<RowId, Row*, IdHash> rowsById_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    QString emptyHint_;
    std::vector<int> stretching_;
    // Per column, since the list was last empty: the widest plain text, and
    // the widest cell with an icon.
    std::vector<int> textAdvances_;
    std::vector<int> cellWidths_;
    QHash<QString, int> textWidths_;
    // Fits the columns once after a burst of changes.
    QTimer fitting_;
};

} // namespace wavelory::qt
