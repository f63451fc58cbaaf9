// Where a file holds a container, found from its bytes and never from its name: from the first
// byte (a container), or before the trailer of a self-decrypting file, whichever system's module
// it carries. The Decrypt page hands the range to the decrypt job, and a dropped file that holds
// one goes to the Decrypt page.
#pragma once

#include "engine/Work.h"

#include <filesystem>
#include <optional>

namespace mv::app {

// The container's bytes in file; nothing when the file holds none that the mark confirms, or
// cannot be read.
std::optional<engine::TContainerRange> FindContainer(const std::filesystem::path& file);

// The range the decrypt job is given for input: the container FindContainer finds, otherwise the
// whole file, so that the job refuses it with its own message.
engine::TContainerRange DecryptRange(const std::filesystem::path& input);

} // namespace mv::app
