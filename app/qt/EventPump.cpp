#include "app/qt/EventPump.h"

#include <QCoreApplication>
#include <chrono>

namespace wavelory::qt {

namespace {

// Fast enough for a smooth bar and a prompt Cancel.
constexpr auto kInterval = std::chrono::milliseconds(25);

} // namespace

void PumpWindowEvents()
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    const Clock::time_point now = Clock::now();
    if (now - last < kInterval)
        return;
    QCoreApplication::processEvents();
    last = Clock::now();
}

} // namespace wavelory::qt
