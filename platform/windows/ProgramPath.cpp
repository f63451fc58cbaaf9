#include "platform/ProgramPath.h"

#include "platform/FileSystem.h"
#include "platform/windows/WindowsText.h"

#include <cstdlib>
#include <vector>

namespace mv::platform {

using windows::PathOfWide;

namespace {

std::string WithClosingSeparator(std::string path)
{
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    return path;
}

std::filesystem::path Variable(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value && *value ? PathOfWide(value) : std::filesystem::path();
}

} // namespace

std::filesystem::path ProgramFile()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return {};
    return PathOfWide(std::wstring(buffer.data(), length));
}

std::filesystem::path OwnProgramFile()
{
    // A running program's file cannot be renamed or deleted on Windows: its name stays true.
    return ProgramFile();
}

std::filesystem::path ProgramDirectory()
{
    return ProgramFile().parent_path();
}

std::string HomeDirectory()
{
    const std::filesystem::path home = Variable(L"USERPROFILE");
    return WithClosingSeparator(home.empty() ? "C:\\" : home.string());
}

std::string TempDirectory()
{
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    if (length == 0 || length > MAX_PATH + 1)
        return "C:\\Windows\\Temp\\";
    return WithClosingSeparator(PathOfWide(std::wstring(buffer, length)).string());
}

std::filesystem::path ConfigHome()
{
    const std::filesystem::path roaming = Variable(L"APPDATA");
    return roaming.empty() ? PathOfUtf8(HomeDirectory()) : roaming;
}

std::filesystem::path DataHome()
{
    const std::filesystem::path local = Variable(L"LOCALAPPDATA");
    return local.empty() ? ConfigHome() : local;
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(windows::Utf8OfWide(argv[i], wcslen(argv[i])));
    return arguments;
}

} // namespace mv::platform
