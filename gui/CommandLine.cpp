#include "gui/CommandLine.h"

#include "app/ProgramHelp.h"

#include <cstdlib>

namespace mv::gui {

namespace {

const char* const LastParagraph =
    "The window needs a display. From a terminal or a script, morvane-cli does the\n"
    "same jobs (morvane-cli --help); man morvane describes the window.\n";

} // namespace

std::string UsageText()
{
    return app::WindowUsageText(LastParagraph);
}

std::string VersionText()
{
    return app::WindowVersionText();
}

std::optional<std::string> TerminalAnswer(const std::vector<std::string>& arguments)
{
    return app::WindowTerminalAnswer(arguments, LastParagraph);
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
