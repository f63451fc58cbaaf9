#include "platform/DesktopShell.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace mv::platform {

namespace {

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::string FileUrl(const std::filesystem::path& path)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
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
    // A shell that starts xdg-open in the background and ends at once: it is reaped here, and
    // xdg-open (which may wait for the browser) belongs to nobody's wait. Its status says
    // whether there was an xdg-open to start.
    const char* script = "command -v xdg-open >/dev/null 2>&1 || exit 127; xdg-open \"$1\" "
                         ">/dev/null 2>&1 </dev/null &";
    const char* argv[] = {"sh", "-c", script, "sh", address.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TProgramSource ProgramSource(const std::filesystem::path& file)
{
    return InstalledByPackageManager(file) ? TProgramSource::SystemPackage
                                           : TProgramSource::OwnBuild;
}

bool InstalledByPackageManager(const std::filesystem::path& file)
{
    // Asked of dpkg itself: its database is dpkg's own business. dpkg-query takes a pattern, and
    // only an absolute path without wildcards is matched as exactly that file.
    const std::string text = file.string();
    if (!file.is_absolute() || text.find_first_of("*?[]\\") != std::string::npos)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"dpkg-query", "--search", "--", text.c_str(), nullptr};
    pid_t child = 0;
    const int started =
        posix_spawnp(&child, "dpkg-query", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace mv::platform
