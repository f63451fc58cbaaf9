// Windows gives a console program a console of its own even when it is started by a double
// click, so the module there never looks for dialog programs or a terminal emulator to ask
// through: none is looked for, and none is run.
#include "platform/ChildProcess.h"

namespace mv::platform {

std::optional<std::filesystem::path> FindProgram(const std::string&)
{
    return std::nullopt;
}

TProgramStatus RunProgramReading(const std::vector<std::string>&, char*, size_t, size_t& length)
{
    length = 0;
    return std::nullopt;
}

TProgramStatus RunProgram(const std::vector<std::string>&)
{
    return std::nullopt;
}

TProgramStatus RunProgram(const std::vector<std::string>&, const std::vector<std::string>&)
{
    return std::nullopt;
}

} // namespace mv::platform
