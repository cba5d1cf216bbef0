/*
 * Raises the soft limit on open descriptors to the hard limit, and quietly gives up when either
 * call fails.
 */
#include "core/common/OpenFileLimit.h"

#include <sys/resource.h>

namespace wavelory {

void RaiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace wavelory
