// What the window program answers to --help and --version before any window exists, on either
// system: the usage text up to the system's own last paragraph, and the version line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mv::app {

// The text --help prints, ending in lastParagraph (where else the same jobs are done, and where
// the manual is).
std::string WindowUsageText(const std::string& lastParagraph);
// "morvane <version>\n".
std::string WindowVersionText();
// What the arguments after the program's name ask, when it is not the window: the usage or the
// version text. The options count only before a "--".
std::optional<std::string> WindowTerminalAnswer(const std::vector<std::string>& arguments,
                                                const std::string& lastParagraph);

} // namespace mv::app
