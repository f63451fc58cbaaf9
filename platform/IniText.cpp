#include "platform/Ini.h"

namespace mv::platform {

std::string IniText(const std::vector<TIniSection>& sections)
{
    std::string text;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += '[' + sections[i].Name + "]\n";
        for (const auto& [key, value] : sections[i].Keys)
            text += key + '=' + value + '\n';
    }
    return text;
}

} // namespace mv::platform
