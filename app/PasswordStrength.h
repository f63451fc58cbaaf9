// What a password is worth against this format. The key is one SHA-1 of the password, without
// salt or iterations, and the check value lets anyone test a guess offline with one key setup:
// the password is the whole protection. The estimate takes zxcvbn's count of the guesses an
// attacker who tries likely passwords first would need, and the rate at which an attacker with
// graphics cards makes guesses against the chosen cipher's key setup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mv::app {

enum class TStrengthLevel
{
    VeryWeak, // guessed within the hour
    Weak,     // within the year
    Fair,     // within a century
    Strong    // a century and more
};

struct TStrengthEstimate
{
    double Log10Guesses = 0; // zxcvbn's guesses, as a power of ten
    double Seconds = 0;      // at GuessesPerSecond of the cipher
    TStrengthLevel Level = TStrengthLevel::VeryWeak;
};

// Guesses per second of the attacker the estimate assumes, against the key setup of the cipher at
// algorithmIndex (0 Twofish ... 5 Blowfish; anything else counts as the fastest of them).
double GuessesPerSecond(int algorithmIndex);

// Whether this build has the estimate: the Windows build has no zxcvbn library, so it has none,
// and EstimateStrength is not there.
bool StrengthEstimateBuilt();

// The strength line for a typed password in the language: StrengthText of its estimate; empty for
// an empty password and in a build without the estimate.
std::string StrengthLine(std::string_view password, int algorithmIndex, uint8_t language);

#ifdef MORVANE_ZXCVBN
// The estimate for a typed password (UTF-8). The password is copied only into buffers that are
// overwritten before they are freed, and nothing of it is kept or written anywhere.
TStrengthEstimate EstimateStrength(std::string_view password, int algorithmIndex);
#endif
// The same from a count of guesses (as a power of ten): the time and the level alone.
TStrengthEstimate EstimateFromGuesses(double log10Guesses, int algorithmIndex);

// "Weak — guessed in about 3 days" in the language (1 Romanian, otherwise English).
std::string StrengthText(const TStrengthEstimate& estimate, uint8_t language);
// The level alone ("Weak") and the time alone ("about 3 days", "centuries and more").
std::string LevelText(TStrengthLevel level, uint8_t language);
std::string GuessTimeText(double seconds, uint8_t language);

} // namespace mv::app
