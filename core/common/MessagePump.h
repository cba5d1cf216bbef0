#pragma once

namespace wavelory {

using MessagePumpHook = void (*)();

// Lets the front end handle pending user-interface events (repaints, the
// Cancel button) during long work on its single thread. Does nothing until a
// front end installs a hook.
void pumpMessages();

// Installs the hook that pumpMessages calls; nullptr restores the no-op.
void installMessagePump(MessagePumpHook hook);

} // namespace wavelory
