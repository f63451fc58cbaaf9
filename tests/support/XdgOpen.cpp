#include "tests/support/XdgOpen.h"

#include <fstream>

namespace mv::test {

namespace fs = std::filesystem;

std::string XdgOpenMissing()
{
    for (const char* tool : {"xdg-open", "mimetype"})
        if (RunCommand({"sh", "-c", std::string("command -v ") + tool}).Status != 0)
            return std::string(tool) +
                   " is not installed (Debian packages xdg-utils and libfile-mimeinfo-perl)";
    return {};
}

TCommandResult XdgOpenWithoutDesktop(const fs::path& file, const TXdgHomes& homes)
{
    fs::create_directories(homes.ConfigHome);
    fs::create_directories(homes.Home);
    // env -u: RunCommand only adds variables, and any of these would send xdg-open to a
    // desktop's own opener instead of its generic path.
    return RunCommand({"env", "-u", "XDG_CURRENT_DESKTOP", "-u", "XDG_SESSION_DESKTOP", "-u",
                       "DESKTOP_SESSION", "-u", "KDE_FULL_SESSION", "-u",
                       "GNOME_DESKTOP_SESSION_ID", "-u", "MATE_DESKTOP_SESSION_ID", "-u",
                       "WAYLAND_DISPLAY", "-u", "BROWSER", "xdg-open", file.string()},
                      {{"DISPLAY", ":99"},
                       {"XDG_DATA_HOME", homes.DataHome.string()},
                       {"XDG_DATA_DIRS", "/usr/share"},
                       {"XDG_CONFIG_HOME", homes.ConfigHome.string()},
                       {"XDG_CONFIG_DIRS", (homes.ConfigHome / "none").string()},
                       {"HOME", homes.Home.string()}});
}

void WriteArgumentRecorder(const fs::path& program, const fs::path& record)
{
    fs::create_directories(program.parent_path());
    fs::remove(program);
    {
        std::ofstream script(program, std::ios::binary);
        script << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '"
               << record.string() << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
}

} // namespace mv::test
