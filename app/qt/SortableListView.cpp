#include "app/qt/SortableListView.h"

#include "app/qt/ListFitting.h"
#include "app/qt/QtText.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace wavelory::qt {

// A row: its texts, the values they sort by and the id of its record. It
// keeps the list's index of ids up to date however it leaves the list.
class SortableListView::Row final : public QTreeWidgetItem {
public:
    Row(SortableListView& list, RowId id, int columns)
        : values(static_cast<std::size_t>(columns))
        , list_(list)
        , id_(id)
    {
        list_.rowsById_[id_] = this;
    }
    ~Row() override { forget(); }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto column = static_cast<std::size_t>(list_.sortColumn_);
        const auto& theirs = static_cast<const Row&>(other).values;
        return column < values.size() && column < theirs.size() && values[column] < theirs[column];
    }

    RowId id() const { return id_; }
    void setId(RowId id)
    {
        forget();
        id_ = id;
        list_.rowsById_[id_] = this;
    }

    std::vector<SortValue> values; // one a column

private:
    void forget()
    {
        const auto found = list_.rowsById_.find(id_);
        if (found != list_.rowsById_.end() && found->second == this)
            list_.rowsById_.erase(found);
    }

    SortableListView& list_;
    RowId id_;
};

std::size_t SortableListView::IdHash::operator()(const RowId& id) const
{
    return std::hash<std::uint64_t>()(id.source * 0x9E3779B97F4A7C15u + id.output);
}

namespace {

// Pixels a fitted column keeps beside its widest text.
constexpr int kTextSlack = 4;
// The texts whose widths a list keeps; past this it starts afresh.
constexpr qsizetype kMostMeasuredTexts = 4096;

Qt::Alignment AlignmentOf(ColumnAlignment alignment)
{
    return Qt::AlignVCenter |
        (alignment == ColumnAlignment::Right ? Qt::AlignRight : Qt::AlignLeft);
}

// A header that draws the sort arrow small, above the sorted column's
// title, as desktop lists do: beside the title it would take the room of a
// narrow column's title. The header is a little taller to hold it.
class Header final : public QHeaderView {
public:
    explicit Header(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

    QSize sizeHint() const override { return QHeaderView::sizeHint() + QSize(0, kArrowRoom); }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->sortIndicator = QStyleOptionHeader::None;
    }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The section leaves the painter clipped to nothing.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        QStyleOptionHeader arrow;
        initStyleOption(&arrow);
        // The toolkit's own choice of arrow for the order.
        QHeaderView::initStyleOptionForIndex(&arrow, logicalIndex);
        if (arrow.sortIndicator == QStyleOptionHeader::None)
            return;
        const int width = std::min(rect.width(), 9);
        arrow.rect = QRect(rect.center().x() - width / 2, rect.top() + 2, width, kArrowRoom + 1);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }

private:
    static constexpr int kArrowRoom = 6;
};

} // namespace

SortableListView::SortableListView(std::span<const ListColumn> columns, QWidget* parent)
    : QTreeWidget(parent)
{
    setHeader(new Header(this));
    setColumnCount(static_cast<int>(columns.size()));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    QStringList titles;
    for (const ListColumn& column : columns)
        titles << FromUtf8(column.title);
    setHeaderLabels(titles);
    QHeaderView* header = this->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The arrow shows the column and direction of the last sort; none
    // before the first.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int section = static_cast<int>(i);
        header->resizeSection(section, columns[i].width);
        headerItem()->setTextAlignment(section, AlignmentOf(columns[i].alignment));
        if (columns[i].stretches)
            stretching_.push_back(section);
    }
    if (!stretching_.empty()) {
        // Every width is ours to set: the fitted ones grow with the texts
        // measured as rows come, never by reading the whole list again.
        for (int section = 0; section < header->count(); ++section)
            header->setSectionResizeMode(section, QHeaderView::Fixed);
        textAdvances_.assign(columns.size(), 0);
        cellWidths_.assign(columns.size(), 0);
        fitting_.setSingleShot(true);
        fitting_.setInterval(0);
        connect(&fitting_, &QTimer::timeout, this, &SortableListView::fitStretchingColumns);
        QAbstractItemModel* rows = model();
        connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { measureRows(first, last); });
        connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                measureRows(from.row(), to.row());
            });
        const auto rowsGone = [this] {
            // Widths stay as wide as the rows that went, until none is left.
            if (rowCount() == 0) {
                std::fill(textAdvances_.begin(), textAdvances_.end(), 0);
                std::fill(cellWidths_.begin(), cellWidths_.end(), 0);
            }
            fitting_.start();
        };
        connect(rows, &QAbstractItemModel::rowsRemoved, this, rowsGone);
        connect(rows, &QAbstractItemModel::modelReset, this, rowsGone);
    }
    // A click on a header puts the list in focus, as a click on its rows
    // does: the window renumbers the list that has the focus after a sort.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        setFocus(Qt::MouseFocusReason);
        sortByColumn(column);
    });

    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateScrollBars();
    QAbstractItemModel* rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &SortableListView::updateScrollBars);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &SortableListView::updateScrollBars);
    connect(rows, &QAbstractItemModel::modelReset, this, &SortableListView::updateScrollBars);
}

SortableListView::~SortableListView()
{
    // The rows go while the index they leave is still there, and quietly:
    // whoever hears of a changed selection may be gone already.
    const QSignalBlocker quiet(this);
    // The toolkit's model outlives this part of the object and tells of its
    // reset as it goes: no scroll bar of ours is left to update then.
    disconnect(model(), nullptr, this, nullptr);
    clear();
}

int SortableListView::appendRow(RowId id, std::span<const ListCell> cells)
{
    auto* row = new Row(*this, id, columnCount());
    for (int column = 0; column < columnCount(); ++column) {
        if (static_cast<std::size_t>(column) < cells.size()) {
            const ListCell& cell = cells[static_cast<std::size_t>(column)];
            row->setText(column, FromUtf8(cell.text));
            row->values[static_cast<std::size_t>(column)] = cell.value;
        }
        row->setTextAlignment(
            column, headerItem()->data(column, Qt::TextAlignmentRole).value<Qt::Alignment>());
    }
    addTopLevelItem(row);
    return rowCount() - 1;
}

SortableListView::Row* SortableListView::rowAt(int row) const
{
    return static_cast<Row*>(topLevelItem(row));
}

RowId SortableListView::idAt(int row) const
{
    const Row* item = rowAt(row);
    return item ? item->id() : RowId{};
}

QString SortableListView::textAt(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

const SortValue& SortableListView::valueAt(int row, int column) const
{
    static const SortValue kNone;
    const Row* item = rowAt(row);
    if (!item || column < 0 || static_cast<std::size_t>(column) >= item->values.size())
        return kNone;
    return item->values[static_cast<std::size_t>(column)];
}

bool SortableListView::setCell(RowId id, int column, const ListCell& cell, const QString& tooltip)
{
    const auto found = rowsById_.find(id);
    if (found == rowsById_.end() || column < 0 || column >= columnCount())
        return false;
    Row* row = found->second;
    row->setText(column, FromUtf8(cell.text));
    row->setToolTip(column, tooltip);
    row->values[static_cast<std::size_t>(column)] = cell.value;
    return true;
}

bool SortableListView::setCellData(RowId id, int column, int role, const QVariant& value)
{
    const auto found = rowsById_.find(id);
    if (found == rowsById_.end() || column < 0 || column >= columnCount())
        return false;
    found->second->setData(column, role, value);
    return true;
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
    if (columnCount() == 0)
        return;
    for (int i = std::max(row, 0); i < rowCount(); ++i) {
        Row* item = rowAt(i);
        const int number = i + 1;
        item->setText(0, QString::number(number));
        SortValue& value = item->values[0];
        if (std::holds_alternative<std::string>(value))
            value = std::to_string(number);
        else
            value = std::int64_t{number};
    }
}

void SortableListView::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rowCount() || b >= rowCount())
        return;
    Row* first = rowAt(a);
    Row* second = rowAt(b);
    for (int column = 0; column < columnCount(); ++column) {
        const QString text = first->text(column);
        first->setText(column, second->text(column));
        second->setText(column, text);
        for (const int role : {int(Qt::ToolTipRole), int(Qt::DecorationRole), kCellStateRole}) {
            const QVariant value = first->data(column, role);
            first->setData(column, role, second->data(column, role));
            second->setData(column, role, value);
        }
    }
    std::swap(first->values, second->values);
    const RowId firstId = first->id();
    first->setId(second->id());
    second->setId(firstId);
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
    const Qt::SortOrder order = ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    sortItems(column, order);
    header()->setSortIndicator(column, order);
    emit sorted(column, ascending_);
}

void SortableListView::setEmptyHint(const QString& hint)
{
    emptyHint_ = hint;
    viewport()->update();
}

QPoint SortableListView::keyboardMenuPosition() const
{
    // Under the current row, as desktop lists do, when that row is in
    // sight; the middle of the list otherwise.
    const QModelIndex current = currentIndex();
    const QRect visible = viewport()->rect();
    if (current.isValid()) {
        const QRect row = visualRect(current);
        if (row.intersects(visible)) {
            const QPoint corner(std::clamp(row.left(), visible.left(), visible.right()),
                std::min(row.bottom(), visible.bottom()));
            return viewport()->mapToGlobal(corner);
        }
    }
    return mapToGlobal(rect().center());
}

void SortableListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint where = event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPosition()
                                                                        : event->globalPos();
    emit menuRequested(where);
}

void SortableListView::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 and the menu key ask for the context menu, as on every
    // desktop; not every platform makes a context menu event of them.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
        event->accept();
        emit menuRequested(keyboardMenuPosition());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void SortableListView::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    if (rowCount() > 0 || emptyHint_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().averageCharWidth() * 2;
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
        Qt::AlignCenter | Qt::TextWordWrap, emptyHint_);
}

void SortableListView::measureRows(int first, int last)
{
    if (textAdvances_.empty())
        return;
    // A plain text is measured as a text, and the delegate's margins are
    // added when the columns are fitted: they are known only once the
    // style sheet has reached the list. The texts of most columns repeat
    // ("00:04", "15 Hz"), so each is measured once. The last stretching
    // column takes what is left whatever its texts: it is not measured.
    const QFontMetrics metrics = fontMetrics();
    const int unmeasured = stretching_.back();
    for (int row = std::max(first, 0); row <= last && row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (column == unmeasured)
                continue;
            const auto at = static_cast<std::size_t>(column);
            const QModelIndex index = model()->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (index.data(Qt::DecorationRole).isValid()) {
                cellWidths_[at] = std::max(cellWidths_[at], sizeHintForIndex(index).width());
                continue;
            }
            if (textWidths_.size() >= kMostMeasuredTexts)
                textWidths_.clear();
            auto known = textWidths_.constFind(text);
            if (known == textWidths_.cend())
                known = textWidths_.insert(text, metrics.horizontalAdvance(text));
            textAdvances_[at] = std::max(textAdvances_[at], *known);
        }
    }
    fitting_.start();
}

int SortableListView::textMargins() const
{
    // What the delegate adds around a text, measured on the first row.
    for (int column = 0; rowCount() > 0 && column < columnCount(); ++column) {
        const QModelIndex index = model()->index(0, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty() && !index.data(Qt::DecorationRole).isValid())
            return sizeHintForIndex(index).width() - fontMetrics().horizontalAdvance(text);
    }
    return 0;
}

void SortableListView::fitStretchingColumns()
{
    if (stretching_.empty())
        return;
    QHeaderView* header = this->header();
    // A few pixels more than the delegate asks: texts laid out at
    // fractional widths would otherwise lose their last letter.
    const int margins = textMargins() + kTextSlack;
    const auto wanted = [&](int section) {
        const auto at = static_cast<std::size_t>(section);
        const int text = textAdvances_[at] > 0 ? textAdvances_[at] + margins : 0;
        return std::max({ColumnTitleWidth(*header, section), text, cellWidths_[at]});
    };
    const auto stretches = [&](int section) {
        return std::find(stretching_.begin(), stretching_.end(), section) != stretching_.end();
    };
    int room = viewport()->width();
    for (int section = 0; section < header->count(); ++section) {
        if (!stretches(section)) {
            header->resizeSection(section, wanted(section));
            room -= header->sectionSize(section);
        }
    }
    // Each in turn shows its texts whole where the room allows, leaving the
    // ones after it their titles; the last takes what is left. A name
    // stays whole before a long path does.
    int titles = 0;
    for (const int section : stretching_)
        titles += ColumnTitleWidth(*header, section);
    int left = room;
    for (std::size_t i = 0; i < stretching_.size(); ++i) {
        const int section = stretching_[i];
        const int title = ColumnTitleWidth(*header, section);
        titles -= title;
        int width = left;
        if (i + 1 < stretching_.size())
            width = std::min(wanted(section), left - titles);
        header->resizeSection(section, std::max(width, title));
        // The header keeps a least width of its own.
        left -= header->sectionSize(section);
    }
}

void SortableListView::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // Texts of another size: every row is measured again.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
        !textAdvances_.empty()) {
        std::fill(textAdvances_.begin(), textAdvances_.end(), 0);
        std::fill(cellWidths_.begin(), cellWidths_.end(), 0);
        textWidths_.clear();
        measureRows(0, rowCount() - 1);
    }
}

bool SortableListView::viewportEvent(QEvent* event)
{
    // A scroll bar that comes or goes resizes the viewport, not the list.
    if (event->type() == QEvent::Resize)
        fitStretchingColumns();
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // A tooltip of the cell's own, such as a failure's reason, comes
        // first.
        if (index.isValid() && index.data(Qt::ToolTipRole).toString().isEmpty()) {
            const QString text = cutOffText(index);
            if (!text.isEmpty()) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                return true;
            }
        }
    }
    return QTreeWidget::viewportEvent(event);
}

QString SortableListView::cutOffText(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    // What the cell would need to show the text whole, measured as the
    // cell is drawn.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed > option.rect.width() ? text : QString();
}

void SortableListView::updateScrollBars()
{
    const Qt::ScrollBarPolicy policy =
        rowCount() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() == policy)
        return;
    setHorizontalScrollBarPolicy(policy);
    if (policy == Qt::ScrollBarAlwaysOff)
        horizontalScrollBar()->setValue(0);
}

} // namespace wavelory::qt
