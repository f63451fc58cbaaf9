#include "platform/windows/WindowsText.h"

#include <cerrno>
#include <cstring>

namespace mv::platform::windows {

std::wstring WideOfUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (count <= 0) {
        // Not UTF-8 (an 8-bit name given by another program): read in the ANSI code page.
        const int ansi =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(ansi), L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            ansi);
        return wide;
    }
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}

std::string Utf8OfWide(const wchar_t* text, size_t length)
{
    if (length == 0)
        return {};
    const int count = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    std::string narrow(static_cast<size_t>(count > 0 ? count : 0), '\0');
    if (count > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), count,
                            nullptr, nullptr);
    return narrow;
}

std::wstring Wide(const std::filesystem::path& path)
{
    // Paths are made from UTF-16 (PathOfWide) or from UTF-8 (PathOfUtf8). One made from a plain
    // string holds its UTF-8 bytes one a unit: such units that form UTF-8 beyond ASCII are read
    // as that UTF-8; anything else is UTF-16 already ("café" made from UTF-16 stays itself).
    const std::wstring& units = path.native();
    std::string bytes;
    bytes.reserve(units.size());
    bool utf8Bytes = true;
    bool beyondAscii = false;
    for (const wchar_t unit : units) {
        if (unit > 0xFF) {
            utf8Bytes = false;
            break;
        }
        beyondAscii = beyondAscii || unit >= 0x80;
        bytes += static_cast<char>(unit);
    }
    std::wstring wide = units;
    if (utf8Bytes && beyondAscii) {
        const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0);
        if (count > 0) {
            wide.assign(static_cast<size_t>(count), L'\0');
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                static_cast<int>(bytes.size()), wide.data(), count);
        }
    }
    for (wchar_t& unit : wide) {
        if (unit == L'/')
            unit = L'\\';
    }
    return wide;
}

std::filesystem::path PathOfWide(const std::wstring& path)
{
    return std::filesystem::path(path);
}

int SetErrnoFrom(DWORD error)
{
    int value = EIO;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        value = ENOENT;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        value = EEXIST;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        value = EACCES;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        value = ENOSPC;
        break;
    case ERROR_NOT_SAME_DEVICE:
        value = EXDEV;
        break;
    case ERROR_DIRECTORY:
        value = ENOTDIR;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        value = ENAMETOOLONG;
        break;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        value = EINVAL;
        break;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        value = ENOSYS;
        break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        value = EPIPE;
        break;
    case ERROR_OPERATION_ABORTED:
        value = EINTR;
        break;
    default:
        break;
    }
    errno = value;
    return value;
}

std::string ReasonOf(DWORD error)
{
    const int value = SetErrnoFrom(error);
    if (value != EIO || error == ERROR_IO_DEVICE || error == ERROR_CRC)
        return std::strerror(value);
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length ? Utf8OfWide(text, length) : "";
    if (text)
        LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    errno = value;
    return reason.empty() ? "system error " + std::to_string(error) : reason;
}

} // namespace mv::platform::windows
