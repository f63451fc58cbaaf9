#include "platform/SystemCodePage.h"

#include <initializer_list>
#include <string_view>

namespace mv::platform {

int CodePageOfLocale(const char* locale)
{
    if (!locale)
        return 1252;
    const std::string_view name(locale);
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    for (const std::string_view central : {"ro", "pl", "cs", "sk", "hu", "sl", "hr", "sq", "bs"})
        if (language == central)
            return 1250;
    // Serbian is written in Cyrillic (1251) unless the locale says Latin.
    if (language == "sr" && name.find("@latin") != std::string_view::npos)
        return 1250;
    return 1252;
}

} // namespace mv::platform
