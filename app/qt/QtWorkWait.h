#pragma once

#include "app/WorkWait.h"

#include <QObject>
#include <atomic>

class QEventLoop;

namespace wavelory::qt {

// Waits for the batch's workers in an event loop of its own, so the window
// repaints and its Cancel answers while the workers convert. A wake from a
// worker is posted to the window's thread and ends the loop there.
class QtWorkWait final : public QObject, public WorkWait {
public:
    void wait(std::chrono::milliseconds timeout) override;
    void wake() override;

private:
    std::atomic<bool> pending_{false};
    QEventLoop* loop_ = nullptr; // while waiting
};

} // namespace wavelory::qt
