#include "platform/SystemCodePage.h"

#include <cstdlib>
#include <initializer_list>

namespace mv::platform {

int SystemCodePage()
{
    // The order in which the C library itself decides the character type.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return CodePageOfLocale(value);
    return 1252;
}

} // namespace mv::platform
