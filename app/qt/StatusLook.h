#pragma once

#include "app/SourceOutcome.h"

#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>

class QPalette;

// How a source's status looks in the window: an icon and a text colour for
// each state, beside the text that says it.
namespace wavelory::qt {

// The icon's name among the program's icons: "status-failed" and so on.
QString StatusIconName(SourceState state);
// The state's text colour on the base of `palette`: dark shades on a light
// list, light ones on a dark list, each readable on it.
QColor StatusColor(SourceState state, const QPalette& palette);

// Draws the cells whose kCellStateRole holds a SourceState in the state's
// colour, taken from the list's palette as it is drawn: a palette that turns
// dark turns the colours with it. Selected cells keep the selection's own
// text colour, which the highlight was chosen for.
class StatusCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace wavelory::qt
