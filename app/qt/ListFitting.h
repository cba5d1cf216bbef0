#pragma once

#include <QObject>
#include <QRect>
#include <vector>

class QHeaderView;
class QTreeView;

// Report lists in dialogs laid out by hand, fitted to whatever font and
// style they are drawn with.
namespace wavelory::qt {

// The width a column's title needs: the title and the style's margins
// around it. A SortableListView draws its sort arrow above the title, so
// no room is kept beside it, as the toolkit's own measure would keep.
int ColumnTitleWidth(const QHeaderView& header, int column);

// The height of one row of `list` at its font and style, whether or not it
// has rows yet.
int ListRowHeight(const QTreeView& list);

// Keeps a list fitted, from the start and whenever its font, style or
// scroll bars change:
// - at the top left of its area and as wide, and as tall as its frame, its
//   header, its horizontal scroll bar while that shows and as many whole
//   rows as the area has room for (one at least), so that no row is cut
//   short at the bottom;
// - every column at least as wide as its title needs to stand apart from
//   its neighbours', and the text columns as wide as their texts too.
//   Columns only widen: a width the user gave stays while it is enough.
// Belongs to the list.
class ListFitter final : public QObject {
public:
    ListFitter(QTreeView& list, const QRect& area, std::vector<int> textColumns);

    // Widens the columns for the texts of rows that came since.
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    QTreeView& list_;
    QRect area_;
    // Kept from the start: the viewport is still told of events while the
    // list goes, when the list can no longer be asked for it.
    QWidget* viewport_;
    std::vector<int> textColumns_;
};

} // namespace wavelory::qt
