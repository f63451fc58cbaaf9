// The system a self-decrypting file is made to run on. Each has its own SFX module beside the
// program; the container and the trailer after the module are the same for both, so every reader
// of self-decrypting files reads either kind.
#pragma once

#include <cstdint>

namespace mv::engine {

enum class TSfxTarget : uint8_t
{
    Windows, // a console program for 64-bit Windows, built by mingw-w64
    Linux    // a static Linux program
};

inline constexpr const char* WindowsSfxModuleName = "extractor-win64.dat";
inline constexpr const char* LinuxSfxModuleName = "extractor.dat";

// The module's file name for target.
constexpr const char* SfxModuleName(TSfxTarget target)
{
    return target == TSfxTarget::Linux ? LinuxSfxModuleName : WindowsSfxModuleName;
}

} // namespace mv::engine
