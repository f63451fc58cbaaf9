#include "platform/DynamicLibrary.h"
#include "platform/windows/WindowsText.h"

namespace mv::platform {

void TDynamicLibrary::TUnload::operator()(void* handle) const
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

TDynamicLibrary::TDynamicLibrary(const std::filesystem::path& path)
{
    // By its full path, and the libraries it needs looked for beside it first: a plug-in's own
    // DLLs travel in its folder.
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    // No "cannot find the disk" box for a plug-in on a removed drive.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module =
        LoadLibraryExW(windows::Wide(absolute).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    SetErrorMode(previous);
    if (!module)
        throw EDLLLoadError(windows::ReasonOf(error));
    handle_.reset(module);
}

void* TDynamicLibrary::Symbol(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name));
}

} // namespace mv::platform
