#include "cli/Interrupt.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace wavelory::cli {
namespace {

// A service manager stops with SIGTERM and a closed terminal hangs up with
// SIGHUP: both deserve the same clean stop as Ctrl-C.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;

// Ends the program by `number` as if it had never been caught. Safe in a
// signal handler.
[[noreturn]] void DieBy(int number)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, number);
    ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
    ::raise(number);
    // Only a signal whose default is to go on could come back here.
    ::_exit(128 + number);
}

void OnInterrupt(int number)
{
    if (g_signal != 0)
        DieBy(number);
    g_signal = number;
}

} // namespace

void InstallInterruptHandler()
{
    struct sigaction action { };
    action.sa_handler = OnInterrupt;
    // Each handler runs alone, so that two signals arriving together count
    // as two.
    sigemptyset(&action.sa_mask);
    for (const int number : kStopSignals)
        sigaddset(&action.sa_mask, number);
    for (const int number : kStopSignals) {
        struct sigaction previous { };
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

bool InterruptRequested()
{
    return g_signal != 0;
}

int InterruptSignal()
{
    return g_signal;
}

void RaiseInterruptAgain()
{
    // Dying by a signal flushes nothing: the results already printed must
    // reach their files first.
    std::fflush(nullptr);
    DieBy(g_signal != 0 ? g_signal : SIGTERM);
}

} // namespace wavelory::cli
