#include "engine/DecryptPassword.h"

#include "engine/ContainerHeader.h"
#include "engine/JobFrame.h"

#include <algorithm>

namespace mv::engine {

namespace {

// The tries a typed password gets at a container with a check value.
constexpr int MaxPasswordTries = 3;

} // namespace

bool TPasswordChoice::Read()
{
    const TTypedPassword typed(host);
    Candidates = PasswordCandidates(typed.Text(), options.PasswordReading);
    return !Candidates.empty();
}

bool TPasswordChoice::TryReadings()
{
    for (size_t i = 0; i < Candidates.size(); ++i) {
        auto keyed = CreateJobCipherById(host, CurrentHeader.CipherId, CurrentHeader.ModeIndex,
                                         Candidates[i].Bytes);
        std::array<uint8_t, 8> check = storedCheck;
        keyed->DecryptBuffer(check.data(), check.data(), 8);
        if (std::equal(check.begin(), check.begin() + 4, check.begin() + 4)) {
            CurrentHeader.SetCheckBytes(check);
            Cipher = std::move(keyed);
            Chosen = i;
            return true;
        }
        if (i == 0)
            CurrentHeader.SetCheckBytes(check);
    }
    return false;
}

void TPasswordChoice::Choose(bool alwaysChecked)
{
    Checked = alwaysChecked || CurrentHeader.HasPasswordCheck;
    storedCheck = CurrentHeader.CheckBytes();
    if (!Checked)
        return;
    Refused = !TryReadings();
    // A typed password gets more tries: the check value tells a wrong one before anything is
    // created, so another costs nothing but the key setups.
    for (int triesLeft = MaxPasswordTries - 1;
         Refused && triesLeft > 0 && host.AskPasswordAgain(triesLeft); --triesLeft) {
        if (!Read() || host.StopRequested())
            break;
        CurrentHeader.SetCheckBytes(storedCheck);
        Refused = !TryReadings();
    }
}

} // namespace mv::engine
