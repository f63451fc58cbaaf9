#include "app/ProgramHelp.h"

namespace mv::app {

std::string WindowUsageText(const std::string& lastParagraph)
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
           "\n" +
           lastParagraph;
}

std::string WindowVersionText()
{
    return std::string("morvane ") + MORVANE_VERSION + "\n";
}

std::optional<std::string> WindowTerminalAnswer(const std::vector<std::string>& arguments,
                                                const std::string& lastParagraph)
{
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return WindowUsageText(lastParagraph);
        if (argument == "--version" || argument == "-V")
            return WindowVersionText();
    }
    return std::nullopt;
}

} // namespace mv::app
