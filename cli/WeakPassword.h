// The warning morvane-cli gives before an encryption under a weak password.
#pragma once

#include <string>

namespace mv::cli {

// For an encryption: the warning line about a password that an attacker with graphics cards
// guesses within the century against the key setup of the cipher at algorithmIndex, empty for a
// stronger one. A warning, never a refusal: a weak password may be needed to match an old
// container.
std::string WeakPasswordWarning(const std::string& password, int algorithmIndex);

} // namespace mv::cli
