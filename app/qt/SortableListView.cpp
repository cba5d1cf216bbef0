#include "app/qt/SortableListView.h"

#include "app/SortKinds.h"
#include "app/qt/QtText.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <algorithm>

namespace wavelory::qt {

namespace {

// A row: its texts and its record.
class ListRow final : public QTreeWidgetItem {
public:
    explicit ListRow(void* record)
        : record(record)
    {
    }

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* list = static_cast<const SortableListView*>(treeWidget());
        const int column = list->currentSortColumn();
        return CompareTexts(list->sortKindOf(column), sortKey,
                   static_cast<const ListRow&>(other).sortKey) < 0;
    }

    void* record;
    // The sort column's text as the comparison reads it, made once per sort
    // rather than twice per comparison.
    std::string sortKey;
};

Qt::Alignment AlignmentOf(ColumnAlignment alignment)
{
    return Qt::AlignVCenter |
        (alignment == ColumnAlignment::Right ? Qt::AlignRight : Qt::AlignLeft);
}

} // namespace

SortableListView::SortableListView(std::span<const ListColumn> columns, QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(static_cast<int>(columns.size()));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    QStringList titles;
    for (const ListColumn& column : columns) {
        titles << FromUtf8(column.title);
        kinds_.push_back(column.sortKind);
    }
    setHeaderLabels(titles);
    QHeaderView* header = this->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(false);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        header->resizeSection(static_cast<int>(i), columns[i].width);
        headerItem()->setTextAlignment(static_cast<int>(i), AlignmentOf(columns[i].alignment));
    }
    // A click on a header puts the list in focus, as a click on its rows
    // does: the window renumbers the list that has the focus after a sort.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        setFocus(Qt::MouseFocusReason);
        sortByColumn(column);
    });
}

int SortableListView::appendRow(void* record, std::span<const std::string> texts)
{
    auto* row = new ListRow(record);
    for (int column = 0; column < columnCount(); ++column) {
        if (static_cast<std::size_t>(column) < texts.size())
            row->setText(column, FromUtf8(texts[column]));
        row->setTextAlignment(
            column, headerItem()->data(column, Qt::TextAlignmentRole).value<Qt::Alignment>());
    }
    addTopLevelItem(row);
    return rowCount() - 1;
}

void* SortableListView::recordAt(int row) const
{
    const auto* item = static_cast<const ListRow*>(topLevelItem(row));
    return item ? item->record : nullptr;
}

void SortableListView::setRecordAt(int row, void* record)
{
    if (auto* item = static_cast<ListRow*>(topLevelItem(row)))
        item->record = record;
}

QString SortableListView::textAt(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void SortableListView::setTextAt(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

std::vector<int> SortableListView::selectedRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows.push_back(indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

int SortableListView::firstSelectedRow() const
{
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? -1 : rows.front();
}

void SortableListView::selectOnly(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
}

void SortableListView::removeRow(int row)
{
    delete takeTopLevelItem(row);
}

void SortableListView::removeAllRows()
{
    clear();
}

void SortableListView::renumberFrom(int row)
{
    for (int i = std::max(row, 0); i < rowCount(); ++i)
        topLevelItem(i)->setText(0, QString::number(i + 1));
}

void SortableListView::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rowCount() || b >= rowCount())
        return;
    auto* first = static_cast<ListRow*>(topLevelItem(a));
    auto* second = static_cast<ListRow*>(topLevelItem(b));
    for (int column = 0; column < columnCount(); ++column) {
        const QString text = first->text(column);
        first->setText(column, second->text(column));
        second->setText(column, text);
    }
    std::swap(first->record, second->record);
    const bool firstSelected = first->isSelected();
    first->setSelected(second->isSelected());
    second->setSelected(firstSelected);
    if (currentItem() == first)
        setCurrentItem(second, 0, QItemSelectionModel::NoUpdate);
    else if (currentItem() == second)
        setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
}

void SortableListView::sortByColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    for (int row = 0; row < rowCount(); ++row) {
        auto* item = static_cast<ListRow*>(topLevelItem(row));
        item->sortKey = item->text(column).toStdString();
    }
    sortItems(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit sorted(column, ascending_);
}

SortKind SortableListView::sortKindOf(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= kinds_.size())
        return SortKind::Text;
    return kinds_[static_cast<std::size_t>(column)];
}

void SortableListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint where = event->reason() == QContextMenuEvent::Keyboard
        ? mapToGlobal(rect().center())
        : event->globalPos();
    emit menuRequested(where);
}

} // namespace wavelory::qt
