#include "app/PasswordStrength.h"

#include "cipher/BitOps.h"

#ifdef MORVANE_ZXCVBN
#include <zxcvbn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace mv::app {

namespace {

// One guess against a container is SHA-1 of the password, the cipher's key schedule, the
// encryption of the zero block that gives the first chaining value, and the decryption of the
// check value: TMV_blockcipher::SetPassword and a block. What was timed is SetPassword alone
// (the one block more is small beside it, and leaving it out errs on the user's side):
// nanoseconds per call on one core, the median CPU time of three runs of
//   build/bin/cipher_bench --benchmark_filter='SetPassword|PasswordDigest'
//     --benchmark_min_time=1 --benchmark_repetitions=3
// on the development machine (an AMD EPYC virtual machine, Release build), in cipher order.
// clang-format off
constexpr double SetPasswordNanoseconds[] = {
    6704,  // Twofish: the key-dependent S-boxes are built in full
    370,   // Rijndael
    384,   // RC2
    193,   // GOST
    449,   // CAST-128
    29461, // Blowfish: 521 encryptions fill its P-array and S-boxes
};
// clang-format on
// SHA-1 of a short password alone, measured the same way (PasswordDigest/Sha1).
constexpr double Sha1Nanoseconds = 64.6;
// A graphics card against unsalted SHA-1: about 40 billion digests a second for a high-end card
// of the RTX 4090 class, the figure given at
// https://web443.com/how-to-securely-store-user-passwords-hashing-salting-and-peppering/why-speed-kills-password-security
// (an approximate figure, not a benchmark run here). One such card then does the work of
// 40e9 * 64.6e-9 = about 2,600 of the cores measured above. The attacker owns eight of them,
// the size of the cracking machines in the published comparisons, and the key schedules are
// taken to gain on a card what SHA-1 gains (for Blowfish's large, memory-bound S-boxes that
// flatters the attacker; the estimate errs on the user's side).
constexpr double CardSha1PerSecond = 40e9;
constexpr double AttackerCards = 8;
constexpr double CardFactor = AttackerCards * CardSha1PerSecond * Sha1Nanoseconds * 1e-9;

constexpr double Minute = 60, Hour = 3600, Day = 86400, Year = 365.25 * Day;
constexpr double Century = 100 * Year;

#ifdef MORVANE_ZXCVBN
// The zxcvbn library counts a letter with a diacritic as two unusual bytes and so rates
// "parolă1" far above "parola1", while an attacker who tries the plain word tries its accented
// forms as well. Such a password is rated as its plain form with one bit more for each letter
// that had a mark (which of the two forms it is).
struct TFold
{
    char32_t From;
    char To;
};
// clang-format off
constexpr TFold Folds[] = {
    {U'à','a'},{U'á','a'},{U'â','a'},{U'ã','a'},{U'ä','a'},{U'å','a'},{U'ă','a'},{U'ą','a'},
    {U'À','A'},{U'Á','A'},{U'Â','A'},{U'Ã','A'},{U'Ä','A'},{U'Å','A'},{U'Ă','A'},{U'Ą','A'},
    {U'ç','c'},{U'ć','c'},{U'č','c'},{U'Ç','C'},{U'Ć','C'},{U'Č','C'},{U'ď','d'},{U'Ď','D'},
    {U'è','e'},{U'é','e'},{U'ê','e'},{U'ë','e'},{U'ě','e'},{U'ę','e'},
    {U'È','E'},{U'É','E'},{U'Ê','E'},{U'Ë','E'},{U'Ě','E'},{U'Ę','E'},
    {U'ì','i'},{U'í','i'},{U'î','i'},{U'ï','i'},{U'Ì','I'},{U'Í','I'},{U'Î','I'},{U'Ï','I'},
    {U'ł','l'},{U'Ł','L'},{U'ñ','n'},{U'ń','n'},{U'ň','n'},{U'Ñ','N'},{U'Ń','N'},{U'Ň','N'},
    {U'ò','o'},{U'ó','o'},{U'ô','o'},{U'õ','o'},{U'ö','o'},{U'ő','o'},{U'ø','o'},
    {U'Ò','O'},{U'Ó','O'},{U'Ô','O'},{U'Õ','O'},{U'Ö','O'},{U'Ő','O'},{U'Ø','O'},
    {U'ř','r'},{U'Ř','R'},{U'ś','s'},{U'š','s'},{U'ș','s'},{U'ş','s'},
    {U'Ś','S'},{U'Š','S'},{U'Ș','S'},{U'Ş','S'},{U'ť','t'},{U'ț','t'},{U'ţ','t'},
    {U'Ť','T'},{U'Ț','T'},{U'Ţ','T'},
    {U'ù','u'},{U'ú','u'},{U'û','u'},{U'ü','u'},{U'ů','u'},{U'ű','u'},
    {U'Ù','U'},{U'Ú','U'},{U'Û','U'},{U'Ü','U'},{U'Ů','U'},{U'Ű','U'},
    {U'ý','y'},{U'ÿ','y'},{U'Ý','Y'},{U'ź','z'},{U'ż','z'},{U'ž','z'},{U'Ź','Z'},{U'Ż','Z'},
    {U'Ž','Z'},
};
// clang-format on

// The next code point of UTF-8 text at position (advanced past it); a malformed byte is taken
// alone, as itself.
char32_t NextCodePoint(std::string_view text, size_t& position)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(position);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length <= 1 || position + length > text.size()) {
        ++position;
        return lead;
    }
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(position + i) & 0xC0) != 0x80) {
            ++position;
            return lead;
        }
        code = (code << 6) | (byte(position + i) & 0x3F);
    }
    position += length;
    return code;
}

// A std::string whose bytes are overwritten before it is freed.
struct TScratch
{
    std::string Text;
    ~TScratch()
    {
        if (!Text.empty())
            cipher::SecureFill(Text.data(), Text.size(), 0);
    }
};

// Overwrites the stack below the caller, where the library's matching left its working copies of
// the password's parts.
[[gnu::noinline]] void ScrubStack()
{
    volatile unsigned char area[32 * 1024];
    cipher::SecureFill(const_cast<unsigned char*>(area), sizeof area, 0);
}

// zxcvbn's estimate in bits (log2 of the guesses) of a NUL-terminated copy of text.
double ZxcvbnBits(const std::string& text)
{
    const double bits = ZxcvbnMatch(text.c_str(), nullptr, nullptr);
    ScrubStack();
    return std::max(0.0, bits);
}

#endif

std::string Number(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

// Romanian puts "de" between a number and its noun from 20 on (and for round hundreds).
std::string RomanianCount(long long n, const char* one, const char* few)
{
    if (n == 1)
        return one;
    const long long rest = n % 100;
    return std::to_string(n) + (rest == 0 || rest >= 20 ? " de " : " ") + few;
}

} // namespace

double GuessesPerSecond(int algorithmIndex)
{
    const double nanoseconds = algorithmIndex >= 0 && algorithmIndex < 6
                                   ? SetPasswordNanoseconds[algorithmIndex]
                                   : *std::min_element(std::begin(SetPasswordNanoseconds),
                                                       std::end(SetPasswordNanoseconds));
    return CardFactor * 1e9 / nanoseconds;
}

TStrengthEstimate EstimateFromGuesses(double log10Guesses, int algorithmIndex)
{
    TStrengthEstimate estimate;
    estimate.Log10Guesses = std::max(0.0, log10Guesses);
    estimate.Seconds = std::pow(10.0, estimate.Log10Guesses) / GuessesPerSecond(algorithmIndex);
    estimate.Level = estimate.Seconds < Hour      ? TStrengthLevel::VeryWeak
                     : estimate.Seconds < Year    ? TStrengthLevel::Weak
                     : estimate.Seconds < Century ? TStrengthLevel::Fair
                                                  : TStrengthLevel::Strong;
    return estimate;
}

bool StrengthEstimateBuilt()
{
#ifdef MORVANE_ZXCVBN
    return true;
#else
    return false;
#endif
}

std::string StrengthLine(std::string_view password, int algorithmIndex, uint8_t language)
{
#ifdef MORVANE_ZXCVBN
    if (!password.empty())
        return StrengthText(EstimateStrength(password, algorithmIndex), language);
#else
    (void)password;
    (void)algorithmIndex;
    (void)language;
#endif
    return {};
}

#ifdef MORVANE_ZXCVBN
TStrengthEstimate EstimateStrength(std::string_view password, int algorithmIndex)
{
    TScratch given, folded;
    given.Text.reserve(password.size() + 1);
    given.Text.assign(password);
    folded.Text.reserve(password.size() + 1);
    int marks = 0;
    for (size_t position = 0; position < password.size();) {
        const size_t start = position;
        const char32_t code = NextCodePoint(password, position);
        const auto fold = std::find_if(std::begin(Folds), std::end(Folds),
                                       [&](const TFold& f) { return f.From == code; });
        if (fold != std::end(Folds)) {
            folded.Text += fold->To;
            ++marks;
        } else {
            folded.Text.append(password.substr(start, position - start));
        }
    }
    double bits = ZxcvbnBits(given.Text);
    if (marks > 0)
        bits = std::min(bits, ZxcvbnBits(folded.Text) + marks);
    return EstimateFromGuesses(bits * std::log10(2.0), algorithmIndex);
}
#endif

std::string LevelText(TStrengthLevel level, uint8_t language)
{
    const bool ro = language == 1;
    switch (level) {
    case TStrengthLevel::VeryWeak:
        return ro ? "Foarte slaba" : "Very weak";
    case TStrengthLevel::Weak:
        return ro ? "Slaba" : "Weak";
    case TStrengthLevel::Fair:
        return ro ? "Acceptabila" : "Fair";
    case TStrengthLevel::Strong:
        break;
    }
    return ro ? "Puternica" : "Strong";
}

std::string GuessTimeText(double seconds, uint8_t language)
{
    const bool ro = language == 1;
    if (seconds >= Century)
        return ro ? "secole si mai mult" : "centuries and more";
    if (seconds < 1)
        return ro ? "mai putin de o secunda" : "less than a second";
    struct TUnit
    {
        double Seconds;
        const char* English;
        const char* RomanianOne;
        const char* RomanianMany;
    };
    static constexpr TUnit Units[] = {{Year, "year", "un an", "ani"},
                                      {Day, "day", "o zi", "zile"},
                                      {Hour, "hour", "o ora", "ore"},
                                      {Minute, "minute", "un minut", "minute"},
                                      {1, "second", "o secunda", "secunde"}};
    for (const TUnit& unit : Units) {
        if (seconds < unit.Seconds)
            continue;
        const auto count = static_cast<long long>(std::llround(seconds / unit.Seconds));
        if (ro)
            return "aproximativ " + RomanianCount(count, unit.RomanianOne, unit.RomanianMany);
        return "about " + Number(static_cast<double>(count)) + " " + unit.English +
               (count == 1 ? "" : "s");
    }
    return {};
}

std::string StrengthText(const TStrengthEstimate& estimate, uint8_t language)
{
    const bool ro = language == 1;
    const std::string time = GuessTimeText(estimate.Seconds, language);
    if (estimate.Seconds >= Century)
        return LevelText(estimate.Level, language) + " \u2014 " + time;
    return LevelText(estimate.Level, language) + " \u2014 " + (ro ? "ghicita in " : "guessed in ") +
           time;
}

} // namespace mv::app
