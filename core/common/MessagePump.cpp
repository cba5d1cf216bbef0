/*
 * One global function pointer, set by installMessagePump and called by pumpMessages when it is not
 * null.
 */
#include "core/common/MessagePump.h"

namespace wavelory {
namespace {
MessagePumpHook g_hook = nullptr;
}

void pumpMessages()
{
    if (g_hook != nullptr)
        g_hook();
}

void installMessagePump(MessagePumpHook hook)
{
    g_hook = hook;
}

} // namespace wavelory
