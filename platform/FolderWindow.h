// A folder shown in the system's file manager, for a program with no window of its own (the
// Windows self-decrypting module, which offers to show where it restored a file).
#pragma once

#include <filesystem>

namespace mv::platform {

// Starts the file manager on folder without waiting for it. False where there is none to start
// (the Linux module says where the file went instead: its dialogs name the folder).
bool ShowFolder(const std::filesystem::path& folder);

} // namespace mv::platform
