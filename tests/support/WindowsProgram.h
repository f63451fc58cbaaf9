// What a Windows program file says of itself in its headers: the subsystem it runs in and the
// DLLs it imports, read from the file's bytes (header-only: the Wine tests need nothing else).
#pragma once

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace mv::test {

// The PE file's subsystem (2: a window, 3: the console); -1 when bytes are no PE32+ program for
// x86-64.
inline int WindowsSubsystem(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return -1;
    const uint32_t pe = bytes[0x3C] | bytes[0x3D] << 8 | bytes[0x3E] << 16 | bytes[0x3F] << 24;
    if (pe + 0x60u >= bytes.size() ||
        std::string(bytes.begin() + pe, bytes.begin() + pe + 4) != std::string("PE\0\0", 4))
        return -1;
    // Machine x86-64; optional header PE32+.
    if ((bytes[pe + 4] | bytes[pe + 5] << 8) != 0x8664 ||
        (bytes[pe + 24] | bytes[pe + 25] << 8) != 0x20B)
        return -1;
    return bytes[pe + 24 + 68] | bytes[pe + 24 + 69] << 8;
}

// The DLLs a static program names (its import table holds their names), lower case and sorted.
inline std::vector<std::string> ImportedDlls(const std::vector<uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> dlls;
    static const std::regex dll("[A-Za-z0-9_\\-]+\\.(dll|DLL)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), dll);
         it != std::sregex_iterator(); ++it) {
        std::string name = it->str();
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        if (std::find(dlls.begin(), dlls.end(), name) == dlls.end())
            dlls.push_back(name);
    }
    std::sort(dlls.begin(), dlls.end());
    return dlls;
}

} // namespace mv::test
