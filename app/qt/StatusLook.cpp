/*
 * Gives each SourceState an icon name and a text colour, and StatusCellDelegate applies that
 * colour to cells that carry a state in kCellStateRole. StatusColor chooses between a light-list
 * and a dark-list shade from the palette's Base lightness at the time of the call. The delegate
 * passes the palette of the cell being drawn, so the colours follow palette changes.
 */
#include "app/qt/StatusLook.h"

#include "app/qt/SortableListView.h"

#include <QPalette>

namespace wavelory::qt {

// Failed, and any value outside the listed ones, reaches the shared fallback "status-failed".
QString StatusIconName(SourceState state)
{
    switch (state) {
    case SourceState::Converting:
        return QStringLiteral("status-converting");
    case SourceState::Converted:
        return QStringLiteral("status-converted");
    case SourceState::Partial:
        return QStringLiteral("status-partial");
    case SourceState::Failed:
        break;
    case SourceState::Cancelled:
        return QStringLiteral("status-cancelled");
    }
    return QStringLiteral("status-failed");
}

QColor StatusColor(SourceState state, const QPalette& palette)
{
    // The skin's teal for work in flight, and the usual green, amber, red
    // and grey; each pair keeps a contrast of 4.5 or more on white and on a
    // near-black list.
    struct Shades {
        QColor onLight;
        QColor onDark;
    };
    // Same fallback as the icon: Failed and unlisted values take the pair after the switch.
    const auto shades = [state]() -> Shades {
        switch (state) {
        case SourceState::Converting:
            return {QColor(0x1C, 0x75, 0x90), QColor(0x6C, 0xC4, 0xDD)};
        case SourceState::Converted:
            return {QColor(0x1E, 0x7A, 0x34), QColor(0x7F, 0xD4, 0x8F)};
        case SourceState::Partial:
            return {QColor(0x8A, 0x53, 0x00), QColor(0xF0, 0xB4, 0x4A)};
        case SourceState::Failed:
            break;
        case SourceState::Cancelled:
            return {QColor(0x5E, 0x6B, 0x71), QColor(0xA3, 0xB1, 0xB8)};
        }
        return {QColor(0xB3, 0x26, 0x1E), QColor(0xFF, 0x8A, 0x80)};
    }();
    // Lightness runs 0 to 255; a Base below 128 counts as a dark list, so a Base of lightness 30
    // picks onDark.
    return palette.color(QPalette::Base).lightness() < 128 ? shades.onDark : shades.onLight;
}

void StatusCellDelegate::initStyleOption(
    QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant state = index.data(kCellStateRole);
    // Cells without a state keep the default look; only QPalette::Text changes, so the selection's
    // text role is left alone.
    if (!state.isValid())
        return;
    const QColor color = StatusColor(static_cast<SourceState>(state.toInt()), option->palette);
    option->palette.setColor(QPalette::Text, color);
}

} // namespace wavelory::qt
