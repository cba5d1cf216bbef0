#pragma once

namespace wavelory::cli {

// Ctrl-C asks the running work to stop: the current source is cancelled and
// its partial files removed. A second Ctrl-C ends the program at once.
void InstallInterruptHandler();
bool InterruptRequested();

} // namespace wavelory::cli
