/*
 * Turns a left-button drag on the gap into `dragged` signals, each giving where the gap's middle
 * should go in the parent's coordinates, and then one `released` signal. The press stores `grip_`,
 * the offset within the gap. Moves use `grip_` until the release sets it back to -1.
 */
#include "app/qt/ListSplitter.h"

#include <QMouseEvent>

namespace wavelory::qt {

ListSplitter::ListSplitter(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listSplitter"));
    setCursor(Qt::SplitVCursor);
    // The window paints the gap; the splitter only takes the mouse.
    setAttribute(Qt::WA_NoSystemBackground);
}

void ListSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    grip_ = static_cast<int>(event->position().y());
    event->accept();
}

void ListSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (grip_ < 0)
        return QWidget::mouseMoveEvent(event);
    // Taking off the grip keeps the point that was grabbed under the mouse. Gripped at 3 with the
    // mouse at parent y 200, the top becomes 197.
    const int top = mapToParent(event->position().toPoint()).y() - grip_;
    emit dragged(top + height() / 2);
    event->accept();
}

void ListSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (grip_ < 0 || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    grip_ = -1;
    emit released();
    event->accept();
}

} // namespace wavelory::qt
