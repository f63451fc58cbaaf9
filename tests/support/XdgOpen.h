// xdg-open as it runs on a desktop without a desktop environment (openbox, i3, LXDE): none of the
// variables by which it recognises one, a display named so that it opens files at all, and the
// XDG homes given, so that it reads only the desktop entries and MIME data a test put there.
#pragma once

#include "tests/support/Command.h"

#include <filesystem>
#include <string>

namespace mv::test {

struct TXdgHomes
{
    std::filesystem::path DataHome;   // XDG_DATA_HOME: applications/, mime/
    std::filesystem::path ConfigHome; // XDG_CONFIG_HOME: mimeapps.list
    std::filesystem::path Home;       // HOME
};

// Whether xdg-open and the tools its generic path needs (mimetype, to know a file's type from the
// MIME database) are installed; otherwise the reason, naming the Debian packages.
std::string XdgOpenMissing();

// Runs `xdg-open file` with only homes' data and the system's shared MIME database.
TCommandResult XdgOpenWithoutDesktop(const std::filesystem::path& file, const TXdgHomes& homes);

// Writes an executable shell script at program that writes each of its arguments on a line of
// record and exits 0: a stand-in for the window, so that what an opener starts can be read back.
void WriteArgumentRecorder(const std::filesystem::path& program,
                           const std::filesystem::path& record);

} // namespace mv::test
