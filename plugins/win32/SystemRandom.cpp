// The system's preferred random generator, for the password generator on Windows.
#include "PasswordGenerator/PasswordRules.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

namespace mv::plugins {

void SystemRandomBytes(uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const auto part = static_cast<ULONG>(std::min<size_t>(count, 1u << 30));
        if (BCryptGenRandom(nullptr, bytes, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            throw std::runtime_error("the system's random generator is not available");
        bytes += part;
        count -= part;
    }
}

} // namespace mv::plugins
