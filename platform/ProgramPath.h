// Where the program and the user live: the running program file (everything "beside the program"
// is in its directory), the user's home directory and the system's temporary directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mv::platform {

// The running program file, from /proc/self/exe; empty when the system does not say.
std::filesystem::path ProgramFile();
// The running program's own file as a path that opens it, for a program that reads itself (a
// self-decrypting file): its name when that still leads to the same file, else a path that opens
// the running file even after a rename (/proc/self/exe).
std::filesystem::path OwnProgramFile();
// The directory of the program file; empty when unknown.
std::filesystem::path ProgramDirectory();
// The user's home directory ending in "/": $HOME, else the password database's entry, else "/".
std::string HomeDirectory();
// The system's directory for temporary files ending in "/".
std::string TempDirectory();

// The user's XDG homes: $XDG_CONFIG_HOME and $XDG_DATA_HOME, or ~/.config and ~/.local/share
// when the variable is unset, empty or not an absolute path (as the XDG base directory rules
// have it: a relative value is invalid and ignored).
std::filesystem::path ConfigHome();
std::filesystem::path DataHome();

#ifdef _WIN32
// The program's arguments (of wmain) as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#endif

} // namespace mv::platform
