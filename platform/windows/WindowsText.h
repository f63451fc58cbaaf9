// What the Windows side of the platform shares: the program's paths and texts are UTF-8, the
// system's are UTF-16, and the system's error codes become the errno values the layers above test.
//
// A std::filesystem::path of this program is UTF-16: made from the system's UTF-16 (PathOfWide) or
// from UTF-8 text (platform::PathOfUtf8), and its string() is UTF-8. A path made from a plain
// std::string instead holds that string's bytes one a wide unit (this compiler decodes no UTF-8
// there), and its string() would read those bytes as Latin-1: Wide, which every system call here
// goes through, still reads such a path right, but text shown to the user must come from a path
// made the first way.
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
