// What `morvane` does with its command line before any window exists: --help and --version are
// answered on the terminal, and a missing display is said in one line instead of the toolkit's
// abort.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mv::gui {

inline constexpr int ExitNoDisplay = 1;

// The text --help prints.
std::string UsageText();
// "morvane <version>\n".
std::string VersionText();

// What the arguments after the program's name ask, when it is not the window: the text to print
// on standard output (help or version). The options count only before a "--".
std::optional<std::string> TerminalAnswer(const std::vector<std::string>& arguments);

// The one line said when no display can be opened (without its newline).
std::string NoDisplayText();

// Whether the environment names no display at all: neither DISPLAY nor WAYLAND_DISPLAY is set
// and no platform was chosen through QT_QPA_PLATFORM.
bool NoDisplayNamed();

} // namespace mv::gui
