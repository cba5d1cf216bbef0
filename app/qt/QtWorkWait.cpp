#include "app/qt/QtWorkWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace wavelory::qt {

void QtWorkWait::wait(std::chrono::milliseconds timeout)
{
    // Woken meanwhile: the events waiting are handled, nothing more, so that
    // a busy batch still repaints.
    if (pending_.exchange(false)) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void QtWorkWait::wake()
{
    // One posted call per wake that found none pending; a call that finds
    // no loop leaves the wake pending for the next wait.
    if (!pending_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (loop_ != nullptr)
                    loop_->quit();
            },
            Qt::QueuedConnection);
    }
}

} // namespace wavelory::qt
