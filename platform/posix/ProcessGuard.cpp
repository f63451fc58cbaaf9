#include "platform/ProcessGuard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace mv::platform {

void KeepMemoryOutOfCoreDumps()
{
    // Both: the limit alone does not stop a core_pattern that pipes to a handler, and the flag
    // alone may be undone by an exec of a set-user-ID program, which a job never does.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace mv::platform
