/*
 * ShowFolder ignores its path and always returns false, so no folder window is ever opened here.
 */
#include "platform/FolderWindow.h"

namespace mv::platform {

bool ShowFolder(const std::filesystem::path&)
{
    return false;
}

} // namespace mv::platform
