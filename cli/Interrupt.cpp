#include "cli/Interrupt.h"

#include <csignal>
#include <unistd.h>

namespace wavelory::cli {
namespace {

// A service manager stops with SIGTERM and a closed terminal hangs up with
// SIGHUP: both deserve the same clean stop as Ctrl-C.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int number)
{
    if (g_interrupted != 0)
        ::_exit(128 + number);
    g_interrupted = 1;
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
    for (const int number : kStopSignals)
        ::sigaction(number, &action, nullptr);
}

bool InterruptRequested()
{
    return g_interrupted != 0;
}

} // namespace wavelory::cli
