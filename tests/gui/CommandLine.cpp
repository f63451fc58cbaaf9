// `morvane` in a subprocess: --help and --version answer on the terminal and exit, with or without
// a display; without one, a container argument gets one line and status 1, not the toolkit's abort.
#include "gui/CommandLine.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

namespace mv::test {
namespace {

// The program with no display at all: none named, no platform chosen.
TCommandResult WithoutDisplay(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"env",
                                        "-u",
                                        "DISPLAY",
                                        "-u",
                                        "WAYLAND_DISPLAY",
                                        "-u",
                                        "QT_QPA_PLATFORM",
                                        MORVANE_WINDOW_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command);
}

TEST(CommandLine, HelpAndVersionPrintAndExitWithOrWithoutADisplay)
{
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Output;
    } cases[] = {
        {{"--help"}, gui::UsageText()},
        {{"-h"}, gui::UsageText()},
        {{"--version"}, std::string("morvane ") + MORVANE_VERSION + "\n"},
        {{"-V"}, gui::VersionText()},
        {{"report.mvx", "--help"}, gui::UsageText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.back());
        const TCommandResult without = WithoutDisplay(c.Arguments);
        EXPECT_EQ(without.Status, 0);
        EXPECT_EQ(without.Output, c.Output);
        // The offscreen platform of the tests stands for a display: still no window.
        std::vector<std::string> command = {MORVANE_WINDOW_PROGRAM};
        command.insert(command.end(), c.Arguments.begin(), c.Arguments.end());
        const TCommandResult with = RunCommand(command, {{"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_EQ(with.Status, 0);
        EXPECT_EQ(with.Output, c.Output);
    }
    EXPECT_EQ(gui::UsageText().rfind("Usage: morvane [--encrypt | --decrypt] [FILE...]\n", 0), 0u);
    // After "--" a name that looks like an option is a file name.
    EXPECT_FALSE(gui::TerminalAnswer({"--", "--help"}).has_value());
}

TEST(CommandLine, WithoutADisplayOneLineAndStatusOne)
{
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"report.mvx"}}) {
        const TCommandResult result = WithoutDisplay(arguments);
        EXPECT_EQ(result.Status, gui::ExitNoDisplay);
        EXPECT_EQ(result.Output, gui::NoDisplayText() + "\n");
    }
    // A display that is named but cannot be opened: the toolkit's failure becomes the same line.
    const TCommandResult unreachable =
        RunCommand({"env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "DISPLAY=:97",
                    "XAUTHORITY=/nonexistent", MORVANE_WINDOW_PROGRAM, "report.mvx"});
    EXPECT_EQ(unreachable.Status, gui::ExitNoDisplay) << unreachable.Output;
    EXPECT_EQ(unreachable.Output, gui::NoDisplayText() + "\n");
}

} // namespace
} // namespace mv::test
