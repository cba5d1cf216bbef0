#pragma once

namespace wavelory::cli {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the running work to stop: the
// current source is cancelled and its partial files removed. A second one
// ends the program at once, with the status 128 + that signal.
void InstallInterruptHandler();
bool InterruptRequested();

} // namespace wavelory::cli
