#pragma once

namespace wavelory::cli {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the running work to stop: the
// current source is cancelled and its partial files removed. Once that is
// done, RaiseInterruptAgain ends the program by the same signal, so that
// the shell sees it (130 for Ctrl-C) and a loop around it stops. A second
// signal while cleaning up ends the program by it at once.
// A signal ignored when the program starts (nohup, a background job)
// stays ignored.
void InstallInterruptHandler();
bool InterruptRequested();
// The signal that asked to stop; 0 when none did.
int InterruptSignal();
// Ends the program by InterruptSignal() with its default action, after
// flushing standard output and error.
[[noreturn]] void RaiseInterruptAgain();

} // namespace wavelory::cli
