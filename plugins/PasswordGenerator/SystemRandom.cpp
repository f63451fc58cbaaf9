// The kernel's random generator, for the password generator on Linux.
#include "PasswordGenerator/PasswordRules.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace mv::plugins {

void SystemRandomBytes(uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("the system's random generator is not available");
        }
        bytes += got;
        count -= static_cast<size_t>(got);
    }
}

} // namespace mv::plugins
