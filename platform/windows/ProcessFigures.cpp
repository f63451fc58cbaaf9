#include "platform/ProcessFigures.h"

#include <windows.h>

// After windows.h, whose types it uses.
#include <psapi.h>

namespace mv::platform {

std::optional<uint64_t> ResidentSetBytes()
{
    // The working set is what Windows calls the pages of the process held in memory.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return std::nullopt;
    return counters.WorkingSetSize;
}

} // namespace mv::platform
