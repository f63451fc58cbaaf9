// Kept apart from the password's reading, which the self-decrypting module links too: the
// estimate needs the app's library and zxcvbn, which the module does without.
#include "cli/WeakPassword.h"

#include "app/PasswordStrength.h"

namespace mv::cli {

std::string WeakPasswordWarning(const std::string& password, int algorithmIndex)
{
    const app::TStrengthEstimate estimate = app::EstimateStrength(password, algorithmIndex);
    if (estimate.Level >= app::TStrengthLevel::Fair)
        return {};
    return "warning: weak password: " + app::StrengthText(estimate, 0) +
           " by an attacker with graphics cards (this format's key is one SHA-1 of the "
           "password; a longer password or a passphrase of several words is far stronger)";
}

} // namespace mv::cli
