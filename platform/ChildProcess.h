// Other programs started and waited for: found on PATH, their standard output read through a pipe
// into the caller's buffer (so that a secret read from a dialog never passes through memory the
// caller cannot wipe), or given the caller's own standard streams.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

// The first executable regular file called name in the directories of PATH. Only absolute
// directories count: an empty or relative entry would run whatever lies in the current
// directory. Nothing when PATH is unset or holds no such file.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

// The exit status of a program run to its end; nothing when it could not be started or a signal
// ended it.
using TProgramStatus = std::optional<int>;

// Runs arguments[0] (a path) with arguments, its standard input /dev/null and its standard error
// dropped, and waits for it. Its standard output is read into buffer, at most capacity bytes
// (the rest is read and dropped, so the program never blocks on a full pipe); length is the
// count kept. The environment is this program's own.
TProgramStatus RunProgramReading(const std::vector<std::string>& arguments, char* buffer,
                                 size_t capacity, size_t& length);

// Runs arguments[0] with this program's standard streams and waits for it.
TProgramStatus RunProgram(const std::vector<std::string>& arguments);

// The same with extra "NAME=value" entries added to this program's environment.
TProgramStatus RunProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment);

} // namespace mv::platform
