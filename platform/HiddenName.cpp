#include "platform/FileSystem.h"

#include <cstdio>
#include <random>

namespace mv::platform {

std::filesystem::path HiddenNameBeside(const std::filesystem::path& finalPath)
{
    static std::mt19937_64 generator{std::random_device{}()};
    // A hidden name that still says what it will become; cut so it stays within NAME_MAX.
    const std::string stem = finalPath.filename().string().substr(0, 200);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.part",
                  static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    const std::filesystem::path directory =
        finalPath.has_parent_path() ? finalPath.parent_path() : std::filesystem::path(".");
    return directory / ("." + stem + suffix);
}

} // namespace mv::platform
