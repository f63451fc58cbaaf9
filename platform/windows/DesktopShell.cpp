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
    // No installer of this program for Windows exists yet: every copy here is a copied folder,
    // updated by replacing it.
    (void)file;
    return false;
}

} // namespace mv::platform
