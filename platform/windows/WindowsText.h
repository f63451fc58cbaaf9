// What the Windows side of the platform shares: the program's paths and texts are UTF-8, the
// system's are UTF-16, and the system's error codes become the errno values the layers above test.
//
// A std::filesystem::path of this program holds the bytes of its UTF-8 spelling, one byte per
// wide unit (what path(std::string) gives on this compiler, which decodes no UTF-8): joining,
// parent_path and filename work on them as on Linux, string() gives the UTF-8 text back, and
// every system call here decodes the path first (Wide). Paths the system gives are turned into
// this form by PathOfWide.
#pragma once

#include <filesystem>
#include <string>

#include <windows.h>

namespace mv::platform::windows {

std::wstring WideOfUtf8(const std::string& text);
std::string Utf8OfWide(const wchar_t* text, size_t length);
inline std::string Utf8OfWide(const std::wstring& text)
{
    return Utf8OfWide(text.data(), text.size());
}

// The UTF-16 spelling of a path of this program (see above).
std::wstring Wide(const std::filesystem::path& path);
std::filesystem::path PathOfWide(const std::wstring& path);

// Sets errno from a Windows error code (EIO for one with no counterpart) and returns it.
int SetErrnoFrom(DWORD error);
// The reason of error as text: the C library's for the errno values, the system's otherwise.
std::string ReasonOf(DWORD error);

} // namespace mv::platform::windows
