/*
 * Adapts SortableListView to the application's source and output list interfaces. Rows are keyed
 * by a RowId pair of source and output id, and source rows use 0 as the output id. A status update
 * sets the text, tooltip, a cached state icon and the state number on the status cell, always in
 * that one cell.
 */
#include "app/qt/ListAdapters.h"

#include "app/qt/QtText.h"
#include "app/qt/Skin.h"
#include "app/qt/SortableListView.h"
#include "app/qt/StatusLook.h"

namespace wavelory::qt {

QtSourceList::QtSourceList(SortableListView& list)
    : list_(list)
{
    // The delegate is parented to the list, which owns it.
    list_.setItemDelegateForColumn(kSourceStatus, new StatusCellDelegate(&list_));
}

std::size_t QtSourceList::rowCount() const
{
    return static_cast<std::size_t>(list_.rowCount());
}

std::uint64_t QtSourceList::sourceIdAt(std::size_t row) const
{
    return list_.idAt(static_cast<int>(row)).source;
}

int QtSourceList::selectedRow() const
{
    return list_.firstSelectedRow();
}

void QtSourceList::appendRow(std::uint64_t sourceId, const SourceRowTexts& cells)
{
    list_.appendRow({sourceId, 0}, cells);
}

void QtSourceList::setStatus(std::uint64_t sourceId, SourceState state, const std::string& status,
    const std::string& tooltip)
{
    const RowId id{sourceId, 0};
    // setCell returns false when no row has this id; then neither the icon nor the state is set.
    if (!list_.setCell(id, kSourceStatus, TextCell(status), FromUtf8(tooltip)))
        return;
    // An icon is made the first time its state is seen and reused for every later row in that
    // state.
    auto icon = icons_.find(state);
    if (icon == icons_.end())
        icon = icons_.emplace(state, SvgIcon(StatusIconName(state))).first;
    list_.setCellData(id, kSourceStatus, Qt::DecorationRole, icon->second);
    // The state is stored as a number under kCellStateRole, beside the icon.
    list_.setCellData(id, kSourceStatus, kCellStateRole, static_cast<int>(state));
}

void QtSourceList::selectRow(std::size_t row)
{
    list_.selectOnly(static_cast<int>(row));
}

void QtSourceList::revealRows(std::size_t first, std::size_t last)
{
    // The last row is scrolled into view before only the first row is selected.
    list_.scrollToItem(list_.topLevelItem(static_cast<int>(last)));
    list_.selectOnly(static_cast<int>(first));
}

void QtSourceList::setFocus()
{
    list_.setFocus();
}

std::size_t QtOutputList::rowCount() const
{
    return static_cast<std::size_t>(list_.rowCount());
}

void QtOutputList::appendRow(
    std::uint64_t sourceId, std::uint64_t outputId, const OutputRowTexts& cells)
{
    list_.appendRow({sourceId, outputId}, cells);
}

void QtOutputList::removeAllRows()
{
    list_.removeAllRows();
}

} // namespace wavelory::qt
