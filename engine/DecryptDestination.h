// Where a decryption writes, which the decryption's run and its salvage both need.
#pragma once

#include "platform/FileSystem.h"

#include <filesystem>
#include <string>

namespace mv::engine {

// Where a decryption writes: the stored name inside a directory, or a path the user named.
struct TDecryptDestination
{
    std::filesystem::path Directory;
    std::filesystem::path Named; // when not empty, the output itself (/dev/stdout included)

    std::filesystem::path OutputFor(const std::string& safeName) const
    {
        return Named.empty() ? platform::JoinUtf8(Directory, safeName) : Named;
    }
};

} // namespace mv::engine
