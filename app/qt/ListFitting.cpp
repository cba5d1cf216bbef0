/*
 * Measures header titles and row heights as the list's style draws them. ListFitter, a child of
 * the list, widens columns to their titles, and the listed text columns to their contents too. It
 * sets the list's height to a whole number of rows within its area. It fits again when the list's
 * font or style changes and when the viewport is resized.
 */
#include "app/qt/ListFitting.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

namespace wavelory::qt {

int ColumnTitleWidth(const QHeaderView& header, int column)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = header.model()->headerData(column, Qt::Horizontal).toString();
    // Measured without a sort arrow.
    option.sortIndicator = QStyleOptionHeader::None;
    return header.style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header)
        .width();
}

int ListRowHeight(const QTreeView& list)
{
    // A list of one row, as a child of the list so that the list's font
    // and style sheet reach it; never shown.
    QTreeWidget probe(const_cast<QTreeView*>(&list));
    probe.setVisible(false);
    probe.setUniformRowHeights(list.uniformRowHeights());
    probe.setIconSize(list.iconSize());
    probe.setColumnCount(1);
    new QTreeWidgetItem(&probe, {QStringLiteral("Xg")});
    probe.ensurePolished();
    // Called through QAbstractItemView, where sizeHintForRow is public.
    return static_cast<const QAbstractItemView&>(probe).sizeHintForRow(0);
}

ListFitter::ListFitter(QTreeView& list, const QRect& area, std::vector<int> textColumns)
    : QObject(&list)
    , list_(list)
    , area_(area)
    , viewport_(list.viewport())
    , textColumns_(std::move(textColumns))
{
    // The list reports font and style changes; the viewport reports resizes.
    list_.installEventFilter(this);
    viewport_->installEventFilter(this);
    fitColumns();
    fitHeight();
}

void ListFitter::fitColumns()
{
    QHeaderView& header = *list_.header();
    const auto& view = static_cast<const QAbstractItemView&>(list_);
    for (int column = 0; column < header.count(); ++column) {
        int needed = ColumnTitleWidth(header, column);
        if (std::find(textColumns_.begin(), textColumns_.end(), column) != textColumns_.end())
            needed = std::max(needed, view.sizeHintForColumn(column));
        // Columns only grow here; a column already wide enough keeps its width.
        if (header.sectionSize(column) < needed)
            header.resizeSection(column, needed);
    }
}

bool ListFitter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &list_ && (type == QEvent::FontChange || type == QEvent::StyleChange)) {
        fitColumns();
        fitHeight();
    } else if (watched == viewport_ && type == QEvent::Resize) {
        // The horizontal scroll bar came or went.
        fitHeight();
    }
    // Returning false lets every event reach its target as usual.
    return false;
}

void ListFitter::fitHeight()
{
    const QHeaderView& header = *list_.header();
    int chrome = 2 * list_.frameWidth();
    if (!header.isHidden())
        chrome += std::max(header.minimumHeight(), header.sizeHint().height());
    const QScrollBar& bar = *list_.horizontalScrollBar();
    if (bar.isVisibleTo(&list_))
        chrome += bar.sizeHint().height();
    // A row height of at least 1 keeps the division below from dividing by zero.
    const int row = std::max(ListRowHeight(list_), 1);
    // With an area 300 high, 30 of chrome and rows 20 high, 270 / 20 gives 13 rows and a list 290
    // high; at least one row always shows.
    const int rows = std::max((area_.height() - chrome) / row, 1);
    list_.setGeometry(area_.left(), area_.top(), area_.width(), chrome + rows * row);
}

} // namespace wavelory::qt
