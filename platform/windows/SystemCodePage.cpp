#include "platform/SystemCodePage.h"

#include <windows.h>

namespace mv::platform {

int SystemCodePage()
{
    // The code page the Windows program itself stores names in on this system.
    const UINT page = GetACP();
    return page == 1250 ? 1250 : 1252;
}

} // namespace mv::platform
