#include "app/qt/WindowDragger.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace wavelory::qt {

WindowDragger::WindowDragger(QWidget* window)
    : QObject(window)
    , window_(window)
{
    window->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        // The window manager moves the window best where it can: it knows
        // the screen edges and other windows.
        if (QWindow* handle = window_->windowHandle(); handle && handle->startSystemMove())
            return true;
        dragging_ = true;
        grabOffset_ = press->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            const auto* move = static_cast<QMouseEvent*>(event);
            window_->move(move->globalPosition().toPoint() - grabOffset_);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace wavelory::qt
