#include "platform/ProcessGuard.h"

#include <windows.h>

namespace mv::platform {

void KeepMemoryOutOfCoreDumps()
{
    // Windows writes a process's memory to the disk when it crashes only through Windows Error
    // Reporting (its dialog, or the dumps an administrator configured): the process asks it to
    // stay away, so a crash ends the process without a report that would carry its memory.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

} // namespace mv::platform
