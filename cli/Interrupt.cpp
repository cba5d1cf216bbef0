#include "cli/Interrupt.h"

#include <csignal>
#include <unistd.h>

namespace wavelory::cli {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int)
{
    if (g_interrupted != 0)
        ::_exit(130);
    g_interrupted = 1;
}

} // namespace

void InstallInterruptHandler()
{
    struct sigaction action { };
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested()
{
    return g_interrupted != 0;
}

} // namespace wavelory::cli
