#include "app/qt/WindowDragger.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace wavelory::qt {

namespace {

Qt::CursorShape CursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

WindowDragger::WindowDragger(QWidget* window)
    : QObject(window)
    , window_(window)
{
    window->installEventFilter(this);
}

Qt::Edges WindowDragger::edgesAt(const QPoint& pos) const
{
    const QRect area = window_->rect();
    const bool fixed = window_->minimumSize() == window_->maximumSize();
    if (fixed || !window_->isEnabled() || !area.contains(pos) ||
        (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return {};
    const int left = pos.x() - area.left();
    const int right = area.right() - pos.x();
    const int top = pos.y() - area.top();
    const int bottom = area.bottom() - pos.y();
    if (std::min({left, right, top, bottom}) >= kEdgeBand)
        return {};
    // An edge is taken in its band, and near a corner a press in the band of
    // the edge beside it takes it too.
    const auto takes = [](int distance, int acrossA, int acrossB) {
        return distance < kEdgeBand ||
            (distance < kCornerLength && std::min(acrossA, acrossB) < kEdgeBand);
    };
    Qt::Edges edges;
    if (takes(left, top, bottom))
        edges |= Qt::LeftEdge;
    if (takes(right, top, bottom))
        edges |= Qt::RightEdge;
    if (takes(top, left, right))
        edges |= Qt::TopEdge;
    if (takes(bottom, left, right))
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        // The native window exists once the window is shown; from then on
        // its events come here first.
        if (!handle_ && window_->windowHandle()) {
            handle_ = window_->windowHandle();
            handle_->installEventFilter(this);
        }
        return moveEvent(event);
    }
    if (watched == handle_)
        return resizeEvent(event);
    return false;
}

bool WindowDragger::moveEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        // The move waits for the mouse to move: a click stays a click, and
        // two make the double click that maximises.
        pressed_ = true;
        pressAt_ = press->globalPosition().toPoint();
        grabOffset_ = pressAt_ - window_->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint at = move->globalPosition().toPoint();
        if (pressed_ && !dragging_ &&
            (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            // The window manager moves the window best where it can: it
            // knows the screen edges and other windows. It keeps the mouse
            // until the button is let go, and takes the window where the
            // mouse has taken it so far.
            pressed_ = false;
            window_->move(at - grabOffset_);
            if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove())
                return true;
            dragging_ = true;
        }
        if (dragging_) {
            window_->move(at - grabOffset_);
            return true;
        }
        return pressed_;
    }
    case QEvent::MouseButtonRelease:
        if (pressed_ || dragging_) {
            pressed_ = false;
            dragging_ = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool WindowDragger::resizeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(press->position().toPoint());
        if (press->button() != Qt::LeftButton || !edges)
            return false;
        if (!handle_->startSystemResize(edges)) {
            resizing_ = edges;
            resizeStart_ = window_->geometry();
            resizeGrab_ = press->globalPosition().toPoint();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (resizing_) {
            followResize(*move);
            return true;
        }
        if (move->buttons() == Qt::NoButton)
            showEdgeCursor(edgesAt(move->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (resizing_) {
            resizing_ = {};
            return true;
        }
        return false;
    case QEvent::Leave:
        showEdgeCursor({});
        return false;
    default:
        return false;
    }
}

void WindowDragger::followResize(const QMouseEvent& move)
{
    const QPoint shift = move.globalPosition().toPoint() - resizeGrab_;
    const QSize least = window_->minimumSize();
    const QSize most = window_->maximumSize();
    QRect geometry = resizeStart_;
    // Each edge moves with the mouse as far as the window's limits allow;
    // the opposite edge stays.
    if (resizing_ & Qt::LeftEdge) {
        const int width = std::clamp(resizeStart_.width() - shift.x(), least.width(), most.width());
        geometry.setLeft(resizeStart_.right() + 1 - width);
    }
    if (resizing_ & Qt::RightEdge) {
        geometry.setWidth(
            std::clamp(resizeStart_.width() + shift.x(), least.width(), most.width()));
    }
    if (resizing_ & Qt::TopEdge) {
        const int height =
            std::clamp(resizeStart_.height() - shift.y(), least.height(), most.height());
        geometry.setTop(resizeStart_.bottom() + 1 - height);
    }
    if (resizing_ & Qt::BottomEdge) {
        geometry.setHeight(
            std::clamp(resizeStart_.height() + shift.y(), least.height(), most.height()));
    }
    window_->setGeometry(geometry);
}

void WindowDragger::showEdgeCursor(Qt::Edges edges)
{
    // The window's own cursor shows over its free area and over controls
    // that have none of their own, so it is set only while over an edge.
    if (edges) {
        window_->setCursor(CursorFor(edges));
        edgeCursor_ = true;
    } else if (edgeCursor_) {
        window_->unsetCursor();
        edgeCursor_ = false;
    }
}

} // namespace wavelory::qt
