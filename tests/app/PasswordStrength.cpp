#include "app/PasswordStrength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace mv::app {
namespace {

constexpr int Twofish = 0, Rijndael = 1, Gost = 3, Blowfish = 5;

struct TCase
{
    const char* Password;
    bool BelowFair; // else Strong
};

// Against the fastest key setup (GOST) every weak one must stay below "Fair", and against the
// slowest (Blowfish) every strong one must be "Strong".
TEST(PasswordStrength, KnownPasswordsFallOnTheirSide)
{
    const TCase cases[] = {
        {"password", true},
        {"summer2024", true},
        {"qwertyuiop", true}, // keyboard walk
        {"asdfgh", true},
        {"1987", true}, // a year
        {"2024", true},
        {"dragon123", true},
        {"iloveyou", true},
        {"parolă1", true}, // a word with its diacritic is tried as readily as without
        {"Parolă1!", true},
        {"xK9#mQ2$vL7pZ4wR", false},             // long random
        {"correct horse battery staple", false}, // passphrase
        {"ceva lung cu multe cuvinte si cifre 91", false},
        {"măr pară prună caisă verde", false}, // passphrase with diacritics
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Password);
        for (const int cipher : {Gost, Blowfish}) {
            const TStrengthEstimate e = EstimateStrength(c.Password, cipher);
            if (c.BelowFair)
                EXPECT_LT(e.Level, TStrengthLevel::Fair) << "cipher " << cipher;
            else
                EXPECT_EQ(e.Level, TStrengthLevel::Strong) << "cipher " << cipher;
        }
    }
}

TEST(PasswordStrength, EmptyPasswordIsVeryWeak)
{
    const TStrengthEstimate e = EstimateStrength("", Twofish);
    EXPECT_EQ(e.Level, TStrengthLevel::VeryWeak);
    EXPECT_LT(e.Seconds, 1.0);
}

// Unicode: valid text in other scripts, and bytes that are not UTF-8, give a finite estimate.
TEST(PasswordStrength, UnicodeAndMalformedTextAreHandled)
{
    for (const char* text : {"пароль", "密码密码密码", "ŝĝĥĵ€ŭ", "\xff\xfe\xc3", "a\xc3(b"}) {
        SCOPED_TRACE(text);
        const TStrengthEstimate e = EstimateStrength(text, Twofish);
        EXPECT_TRUE(std::isfinite(e.Log10Guesses));
        EXPECT_GT(e.Log10Guesses, 0.0);
    }
    // The accented form counts for at most one bit per mark above the plain one.
    const double plain = EstimateStrength("parola1", Twofish).Log10Guesses;
    const double marked = EstimateStrength("parolă1", Twofish).Log10Guesses;
    EXPECT_GE(marked, plain);
    EXPECT_LE(marked, plain + std::log10(2.0) + 1e-9);
}

TEST(PasswordStrength, TimeGrowsWithGuessesAndFollowsTheCipherRate)
{
    double previous = -1;
    TStrengthLevel previousLevel = TStrengthLevel::VeryWeak;
    for (double log10 = 0; log10 <= 30; log10 += 0.5) {
        const TStrengthEstimate e = EstimateFromGuesses(log10, Rijndael);
        EXPECT_GT(e.Seconds, previous);
        EXPECT_GE(e.Level, previousLevel);
        previous = e.Seconds;
        previousLevel = e.Level;
    }
    EXPECT_EQ(previousLevel, TStrengthLevel::Strong);
    // The time is the guesses over the measured rate of the cipher's key setup.
    for (int cipher = 0; cipher < 6; ++cipher) {
        const TStrengthEstimate e = EstimateFromGuesses(12, cipher);
        EXPECT_NEAR(e.Seconds * GuessesPerSecond(cipher), 1e12, 1e12 * 1e-9);
    }
    // Blowfish's key schedule is the slowest, GOST's the fastest of the six.
    for (int cipher = 0; cipher < 6; ++cipher) {
        EXPECT_LE(GuessesPerSecond(Blowfish), GuessesPerSecond(cipher));
        EXPECT_GE(GuessesPerSecond(Gost), GuessesPerSecond(cipher));
    }
    EXPECT_LT(GuessesPerSecond(Twofish), GuessesPerSecond(Rijndael));
    // An index out of range counts as the fastest setup (the estimate errs on the safe side).
    EXPECT_EQ(GuessesPerSecond(-1), GuessesPerSecond(Gost));
    EXPECT_EQ(GuessesPerSecond(6), GuessesPerSecond(Gost));
}

TEST(PasswordStrength, LevelBoundaries)
{
    const double rate = GuessesPerSecond(Twofish);
    const struct
    {
        double Seconds;
        TStrengthLevel Level;
    } cases[] = {
        {1, TStrengthLevel::VeryWeak},
        {3599, TStrengthLevel::VeryWeak},
        {3601, TStrengthLevel::Weak},
        {364 * 86400.0, TStrengthLevel::Weak},
        {367 * 86400.0, TStrengthLevel::Fair},
        {99 * 365.25 * 86400, TStrengthLevel::Fair},
        {101 * 365.25 * 86400, TStrengthLevel::Strong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Seconds);
        EXPECT_EQ(EstimateFromGuesses(std::log10(c.Seconds * rate), Twofish).Level, c.Level);
    }
}

TEST(PasswordStrength, TextsInBothLanguages)
{
    const struct
    {
        double Seconds;
        const char* English;
        const char* Romanian;
    } cases[] = {
        {0.2, "less than a second", "mai putin de o secunda"},
        {1, "about 1 second", "aproximativ o secunda"},
        {45, "about 45 seconds", "aproximativ 45 de secunde"},
        {3 * 3600.0, "about 3 hours", "aproximativ 3 ore"},
        {86400, "about 1 day", "aproximativ o zi"},
        {19 * 365.25 * 86400, "about 19 years", "aproximativ 19 ani"},
        {40 * 365.25 * 86400, "about 40 years", "aproximativ 40 de ani"},
        {1e12, "centuries and more", "secole si mai mult"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuessTimeText(c.Seconds, 0), c.English);
        EXPECT_EQ(GuessTimeText(c.Seconds, 1), c.Romanian);
    }
    const TStrengthEstimate weak = EstimateStrength("summer2024", Twofish);
    EXPECT_EQ(StrengthText(weak, 0).rfind(LevelText(weak.Level, 0) + " \u2014 guessed in ", 0), 0u);
    EXPECT_EQ(StrengthText(weak, 1).rfind(LevelText(weak.Level, 1) + " \u2014 ghicita in ", 0), 0u);
    const TStrengthEstimate strong = EstimateStrength("correct horse battery staple", Twofish);
    EXPECT_EQ(StrengthText(strong, 0), "Strong \u2014 centuries and more");
    EXPECT_EQ(StrengthText(strong, 1), "Puternica \u2014 secole si mai mult");
}

} // namespace
} // namespace mv::app
