#include "platform/FolderWindow.h"

#include "platform/windows/WindowsText.h"

#include <string>

namespace mv::platform {

bool ShowFolder(const std::filesystem::path& folder)
{
    // Explorer by its own process, as a double click on the folder would start it: the module
    // needs nothing beyond KERNEL32 for it.
    std::wstring command = L"explorer.exe \"" + windows::Wide(folder) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace mv::platform
