/*
 * Finds the running program's file and the user's home, temporary, configuration and data folders
 * on POSIX. The program file comes from the /proc/self/exe link. HomeDirectory prefers HOME and
 * falls back to the password database, and the two XDG folders fall back to fixed places below
 * home. The home and temp strings always end in a slash.
 */
#include "platform/ProgramPath.h"

#include "platform/FileSystem.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace mv::platform {

namespace {

std::string WithClosingSeparator(std::string path)
{
    // An empty string becomes "/", the same answer as the final fallback in HomeDirectory.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::filesystem::path XdgHome(const char* variable, const char* belowHome)
{
    // Only a nonempty, absolute value counts; a relative value is ignored, so an unset or relative
    // XDG_CONFIG_HOME gives the home directory joined with ".config".
    if (const char* value = std::getenv(variable);
        value && *value && std::filesystem::path(value).is_absolute())
        return value;
    return std::filesystem::path(HomeDirectory()) / belowHome;
}

} // namespace

std::filesystem::path ProgramFile()
{
    std::error_code error;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty path means the link could not be read; ProgramDirectory then returns an empty path
    // as well.
    return error ? std::filesystem::path() : file;
}

std::filesystem::path OwnProgramFile()
{
    const std::filesystem::path self = "/proc/self/exe";
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(self, error);
    if (error)
        return self;
    const auto named = IdentityOfPath(target);
    // The target is used only when IdentityOfPath gives it a value equal to that of
    // /proc/self/exe; otherwise the /proc path itself is returned.
    return named && named == IdentityOfPath(self) ? target : self;
}

std::filesystem::path ProgramDirectory()
{
    return ProgramFile().parent_path();
}

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return WithClosingSeparator(home);
    // The entry's strings are stored in this 16384-byte buffer; if getpwuid_r fails or finds no
    // entry, the root directory "/" is returned.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return WithClosingSeparator(found->pw_dir);
    return "/";
}

std::string TempDirectory()
{
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    // /tmp is used when the standard lookup fails, and a closing slash is added in either case.
    return WithClosingSeparator(error ? std::string("/tmp") : temp.string());
}

std::filesystem::path ConfigHome()
{
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path DataHome()
{
    return XdgHome("XDG_DATA_HOME", ".local/share");
}

} // namespace mv::platform
