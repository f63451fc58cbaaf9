#include "platform/DesktopShell.h"
#include "platform/windows/WindowsText.h"

#include <shellapi.h>

namespace mv::platform {

namespace {

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

} // namespace

std::string FileUrl(const std::filesystem::path& path)
{
    // file:///C:/Program%20Files/Morvane/Help/Morvane.html: the path's UTF-8 bytes with forward
    // slashes, the drive's colon kept.
    static const char Hex[] = "0123456789ABCDEF";
    std::string url = "file:///";
    std::string text = windows::Utf8OfWide(path.wstring());
    if (text.rfind("\\\\", 0) == 0)
        url = "file:"; // a share: file://server/share/...
    for (unsigned char c : text) {
        if (c == '\\')
            c = '/';
        if (Unreserved(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += Hex[c >> 4];
            url += Hex[c & 15];
        }
    }
    return url;
}

bool OpenWithDesktop(const std::string& address)
{
    // The shell's own "open" of the address: the browser for a web address or an HTML page.
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", windows::WideOfUtf8(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool InstalledByPackageManager(const std::filesystem::path& file)
{
    // The installer writes the folder it installed into (HKLM\Software\Morvane, InstallDir; the
    // registry's 64-bit view, this program's own): the program in that folder is its copy, any
    // other a copied folder.
    wchar_t buffer[4096];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Morvane", L"InstallDir", RRF_RT_REG_SZ,
                     nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    std::wstring installed = std::filesystem::path(buffer).lexically_normal().wstring();
    std::wstring folder = file.parent_path().lexically_normal().wstring();
    for (std::wstring* path : {&installed, &folder})
        while (!path->empty() && (path->back() == L'\\' || path->back() == L'/'))
            path->pop_back();
    return !installed.empty() &&
           CompareStringOrdinal(installed.c_str(), static_cast<int>(installed.size()),
                                folder.c_str(), static_cast<int>(folder.size()),
                                TRUE) == CSTR_EQUAL;
}

TProgramSource ProgramSource(const std::filesystem::path& file)
{
    return InstalledByPackageManager(file) ? TProgramSource::WindowsInstaller
                                           : TProgramSource::PortableFolder;
}

} // namespace mv::platform
