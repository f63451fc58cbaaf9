#include "gui/CommandLine.h"

#include <cstdlib>

namespace mv::gui {

std::string UsageText()
{
    return "Usage: morvane [--encrypt | --decrypt] [FILE...]\n"
           "Opens the Morvane window to encrypt and decrypt files with a password. A container\n"
           "(or self-decrypting file) opens on the Decrypt page with that file filled in, any\n"
           "other file or a folder on the Encrypt page; several files make one batch, done\n"
           "with one password.\n"
           "\n"
           "  --encrypt      put every FILE on the Encrypt page, whatever it holds\n"
           "  --decrypt      put every FILE on the Decrypt page\n"
           "  -h, --help     print this help and exit\n"
           "  -V, --version  print the version and exit\n"
           "\n"
           "The window needs a display. From a terminal or a script, morvane-cli does the\n"
           "same jobs (morvane-cli --help); man morvane describes the window.\n";
}

std::string VersionText()
{
    return std::string("morvane ") + MORVANE_VERSION + "\n";
}

std::optional<std::string> TerminalAnswer(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return UsageText();
        if (argument == "--version" || argument == "-V")
            return VersionText();
    }
    return std::nullopt;
}

std::string NoDisplayText()
{
    return "morvane: no display to open the window on; morvane-cli does the same jobs in a "
           "terminal";
}

bool NoDisplayNamed()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM");
}

} // namespace mv::gui
